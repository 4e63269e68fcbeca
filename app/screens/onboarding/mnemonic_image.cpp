/*
 * Draws the recovery words as a PNG in memory: title, optional note, a numbered grid of words and
 * a warning below. mnemonicImageLayout() works out all positions from the word count alone, apart
 * from the note, and renderMnemonicImage() paints at those positions. The width is fixed and the
 * height grows with the rows.
 */
#include "screens/onboarding/mnemonic_image.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "l10n/localisation.h"

namespace velaro::app {
namespace {

constexpr int kImageWidth = 1080;
constexpr double kMargin = 64;
constexpr double kTextWidth = kImageWidth - 2 * kMargin;
constexpr int kColumns = 3;
constexpr double kGap = 16;
// The text width less two gaps, split in three: (952 - 32) / 3, about 306.7.
constexpr double kTileWidth = (kTextWidth - (kColumns - 1) * kGap) / kColumns;
constexpr double kTileHeight = 96;
constexpr double kGridTop = 244;
constexpr double kTileRadius = 20;
constexpr double kWordInset = 78;
// With the word starting 78 into the tile, this leaves 12 free at its right edge.
constexpr double kWordMaxWidth = kTileWidth - 90;

const QColor kInk(0x1F, 0x23, 0x29);
const QColor kNoteInk(0x64, 0x6A, 0x73);
const QColor kNumberInk(0x8F, 0x95, 0x9E);
const QColor kTileFill(0xEE, 0xEF, 0xF1);
const QColor kWarningInk(0xD5, 0x49, 0x41);

void drawMnemonicText(QPainter& painter, QPointF at, double maxWidth, const QString& text, int pixelSize,
                      QFont::Weight weight, const QColor& colour) {
  QFont font = painter.font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  painter.setFont(font);
  painter.setPen(colour);
  // The point is the top left corner of the text. The rectangle's height is just generous room;
  // the width is what makes lines wrap.
  painter.drawText(QRectF(at, QSizeF(maxWidth, 4 * kTileHeight)), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   text);
}

}  // namespace

MnemonicImageLayout mnemonicImageLayout(qsizetype wordCount, bool hasNote) {
  // Rounds up, so a partly filled row counts: 24 words give 8 rows, 25 give 9.
  const auto rows = static_cast<int>((wordCount + kColumns - 1) / kColumns);
  // For 24 words: 244 + 8 * 96 + 7 * 16 = 1124. max() keeps zero words from giving a negative gap.
  const double gridBottom = kGridTop + rows * kTileHeight + std::max(0, rows - 1) * kGap;
  MnemonicImageLayout layout;
  layout.width = kImageWidth;
  // Room below the grid for the warning and the bottom margin; 24 words give 1124 + 214 = 1338.
  layout.height = static_cast<int>(std::ceil(gridBottom + 150 + 64));
  layout.title = {kMargin, 64};
  // The grid's top is fixed, so without a note its place stays blank and nothing moves up.
  if (hasNote) layout.note = QPointF(kMargin, 148);
  // Fills row by row: index 4 is column 1, row 1, with its left edge at about 386.7 and its top at
  // 356.
  for (qsizetype i = 0; i < wordCount; ++i) {
    const double left = kMargin + static_cast<double>(i % kColumns) * (kTileWidth + kGap);
    const double top = kGridTop + static_cast<double>(i / kColumns) * (kTileHeight + kGap);
    layout.tiles.append({.box = QRectF(left, top, kTileWidth, kTileHeight),
                         .number = QPointF(left + 24, top + 30),
                         .word = QPointF(left + kWordInset, top + 24)});
  }
  layout.warning = {kMargin, gridBottom + 40};
  return layout;
}

QByteArray renderMnemonicImage(const QList<QString>& words, const QString& note) {
  const MnemonicImageLayout layout = mnemonicImageLayout(words.size(), !note.isEmpty());
  QImage image(layout.width, layout.height, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so it must be filled before painting.
  image.fill(Qt::white);

  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  drawMnemonicText(painter, layout.title, kTextWidth, t(QStringLiteral("Sorvani Chat 身份助记词")), 52, QFont::Bold,
                   kInk);
  if (layout.note) drawMnemonicText(painter, *layout.note, kTextWidth, note, 36, QFont::Normal, kNoteInk);
  for (qsizetype i = 0; i < words.size(); ++i) {
    const MnemonicImageLayout::Tile& tile = layout.tiles[i];
    // Reset for each tile, because drawing text sets a pen and the next tile would get an outline
    // in that colour.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kTileFill);
    painter.drawRoundedRect(tile.box, kTileRadius, kTileRadius);
    drawMnemonicText(painter, tile.number, kTextWidth, QString::number(i + 1), 30, QFont::Normal, kNumberInk);
    drawMnemonicText(painter, tile.word, kWordMaxWidth, words[i], 40, QFont::Normal, kInk);
  }
  drawMnemonicText(painter, layout.warning, kTextWidth,
                   t(QStringLiteral("任何人拿到这 24 个词就等于拿到了你的身份，请妥善保管，不要发给别人。")), 32,
                   QFont::Normal, kWarningInk);
  // Painting ends before the image is read for encoding.
  painter.end();

  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

}  // namespace velaro::app
