/*
 * Draws a list of emoji into one grid picture, keeps it as a PNG in a cache folder, and can make
 * one ahead of need. emojiSheet loads the kept file or draws and saves a new one.
 * prepareEmojiSheet runs that on a pool thread and leaves the result in a single slot behind a
 * mutex, where preparedEmojiSheet finds it if asked for the same glyphs and side.
 */
#include "chat/emoji_sheet.h"

#include <QCryptographicHash>
#include <QDir>
#include <QMutex>
#include <QPainter>
#include <QRawFont>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

#include "chat/emoji_font.h"

namespace velaro::app {
namespace {

constexpr qreal kEmojiSheetGlyphShare = 28.0 / 36.0;

QFont emojiSheetFont(int side) {
  QFont font(EmojiFont::family);
  font.setStyleStrategy(QFont::NoFontMerging);
  font.setPixelSize(qRound(side * kEmojiSheetGlyphShare));
  return font;
}

QSize emojiSheetSize(qsizetype count, int side) {
  // Rounds up, so one emoji beyond a full row opens another. An empty list still gets one row
  // below, which keeps the picture from having no height.
  const auto rows = static_cast<int>((count + kEmojiSheetColumns - 1) / kEmojiSheetColumns);
  return {kEmojiSheetColumns * side, std::max(1, rows) * side};
}

// Names the picture by what it shows and by the font's header (its version
// and date), so an updated font is drawn afresh.
QString emojiSheetFileName(const QStringList& glyphs, int side, const QFont& font) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(QByteArray::number(side));
  hash.addData(QRawFont::fromFont(font).fontTable("head"));
  // The line break ends each entry, so "ab", "c" and "a", "bc" hash differently. Order counts too,
  // since it decides the cells.
  for (const QString& glyph : glyphs) hash.addData(glyph.toUtf8() + '\n');
  return QString::fromLatin1(hash.result().toHex().left(32)) + QStringLiteral(".png");
}

QImage drawEmojiSheet(const QStringList& glyphs, int side, const QFont& font) {
  QImage sheet(emojiSheetSize(glyphs.size(), side), QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::transparent);
  QPainter painter(&sheet);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setFont(font);
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    painter.drawText(emojiSheetCell(i, side), Qt::AlignCenter, glyphs[i]);
  }
  return sheet;
}

// The one picture made ahead, shared with the pool thread that makes it.
struct PreparedEmojiSheet {
  QMutex mutex;
  QStringList glyphs;
  int side = 0;
  QImage sheet;
};

PreparedEmojiSheet& preparedEmojiSheetStore() {
  static PreparedEmojiSheet store;
  return store;
}

}  // namespace

QRect emojiSheetCell(qsizetype index, int side) {
  const auto column = static_cast<int>(index % kEmojiSheetColumns);
  const auto row = static_cast<int>(index / kEmojiSheetColumns);
  return {column * side, row * side, side, side};
}

QImage emojiSheet(const QStringList& glyphs, int side, const QString& cacheFolder) {
  const QFont font = emojiSheetFont(side);
  const QString path =
      cacheFolder.isEmpty() ? QString() : QDir(cacheFolder).filePath(emojiSheetFileName(glyphs, side, font));
  if (!path.isEmpty()) {
    QImage kept(path);
    // A missing or unreadable file loads as a null image of size 0 x 0, which fails this test and
    // leads to drawing.
    if (kept.size() == emojiSheetSize(glyphs.size(), side)) {
      return kept.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
  }
  QImage sheet = drawEmojiSheet(glyphs, side, font);
  // A picture that cannot be kept is drawn again next time.
  if (!path.isEmpty() && QDir().mkpath(cacheFolder)) {
    // QSaveFile replaces the target only on commit, so a failed write leaves no half-written
    // picture under this name.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && sheet.save(&file, "PNG")) file.commit();
  }
  return sheet;
}

QString emojiSheetCacheFolder() {
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("emoji"));
}

// Rounds up to whole device pixels: 30 at a ratio of 1.25 is 37.5 and gives 38.
int emojiSheetSide(int size, qreal pixelRatio) { return static_cast<int>(std::ceil(size * pixelRatio)); }

void prepareEmojiSheet(const QStringList& glyphs, int side, const QString& cacheFolder) {
  PreparedEmojiSheet& store = preparedEmojiSheetStore();
  {
    const QMutexLocker lock(&store.mutex);
    if (store.glyphs == glyphs && store.side == side) return;  // made or being made
    // The request is recorded before the work starts, so a repeated call returns above instead of
    // queuing it twice.
    store.glyphs = glyphs;
    store.side = side;
    store.sheet = QImage();
  }
  QThreadPool::globalInstance()->start([glyphs, side, cacheFolder] {
    QImage sheet = emojiSheet(glyphs, side, cacheFolder);
    PreparedEmojiSheet& kept = preparedEmojiSheetStore();
    const QMutexLocker lock(&kept.mutex);
    // The sheet was made without the lock, and another request may have taken the slot meanwhile;
    // its result must not be overwritten by this older one.
    if (kept.glyphs == glyphs && kept.side == side) kept.sheet = std::move(sheet);
  });
}

QImage preparedEmojiSheet(const QStringList& glyphs, int side) {
  PreparedEmojiSheet& store = preparedEmojiSheetStore();
  const QMutexLocker lock(&store.mutex);
  // Null also while the matching sheet is still being made.
  return store.glyphs == glyphs && store.side == side ? store.sheet : QImage();
}

}  // namespace velaro::app
