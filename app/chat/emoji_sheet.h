#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

namespace velaro::app {

// The emoji of a page drawn into one picture: square cells of `side` px,
// kEmojiSheetColumns to a row, each emoji in the colour font at the share of
// its cell that a 28 px glyph takes of a 36 px one. Drawing a page from the
// font's colour bitmaps takes about a second and tens of megabytes, so the
// picture is kept in cacheFolder and read from there afterwards (drawn again
// when the file is missing, unreadable or of another font). Empty folder:
// nothing is kept. Safe to call off the GUI thread.
inline constexpr int kEmojiSheetColumns = 16;
QImage emojiSheet(const QStringList& glyphs, int side, const QString& cacheFolder);
// Where the index-th emoji's cell lies in that picture.
QRect emojiSheetCell(qsizetype index, int side);
// The app's folder for such pictures.
QString emojiSheetCacheFolder();

}  // namespace velaro::app
