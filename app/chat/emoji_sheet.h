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
// The cell side in pixels of emoji shown at `size` on a screen of that ratio.
int emojiSheetSide(int size, qreal pixelRatio);

// Makes the picture off the GUI thread ahead of its first showing and keeps
// it for preparedEmojiSheet: the panel's first page then shows its emoji in
// its first frame, rather than once its picture is read or drawn. One
// picture is kept, the last asked for.
void prepareEmojiSheet(const QStringList& glyphs, int side, const QString& cacheFolder);
// The picture prepareEmojiSheet made of these glyphs at this side; a null
// one when it was not asked for or is not made yet.
QImage preparedEmojiSheet(const QStringList& glyphs, int side);

}  // namespace velaro::app
