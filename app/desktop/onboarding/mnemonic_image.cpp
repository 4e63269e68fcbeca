/*
 * Draws numbered words into an image in memory and returns it encoded as PNG. The size is worked
 * out first from the word count and the constants below, then the heading and the cells are
 * painted with the same constants, so a changed measure moves both together.
 */
#include "desktop/onboarding/mnemonic_image.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace velaro::app {
namespace {

constexpr int kColumns = 4;
constexpr int kCellWidth = 200;
constexpr int kCellHeight = 56;
constexpr int kGap = 12;
constexpr int kMargin = 32;
constexpr int kTitleHeight = 72;

}  // namespace

QByteArray renderMnemonicImage(const QList<QString>& words, const QString& note) {
  // Rounds up to whole rows: 24 words give 27 / 4 = 6, and 13 words give 16 / 4 = 4.
  const int rows = (static_cast<int>(words.size()) + kColumns - 1) / kColumns;
  const int width = 2 * kMargin + kColumns * kCellWidth + (kColumns - 1) * kGap;
  // 24 words make 64 + 72 + 336 + 60 = 532 pixels, at a width of 900. max() keeps an empty list
  // from subtracting a gap.
  const int height = 2 * kMargin + kTitleHeight + rows * kCellHeight + std::max(0, rows - 1) * kGap;
  QImage image(width, height, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so it is filled before painting.
  image.fill(Qt::white);

  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont title = painter.font();
  title.setPixelSize(24);
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(QColor(0x1B, 0x1B, 0x1F));
  const QString heading = note.isEmpty() ? QStringLiteral("Sorvani Chat") : QStringLiteral("Sorvani Chat · ") + note;
  painter.drawText(QRect(kMargin, kMargin, width - 2 * kMargin, kTitleHeight - kGap),
                   Qt::AlignLeft | Qt::AlignVCenter, heading);

  QFont numberFont = painter.font();
  numberFont.setPixelSize(14);
  numberFont.setBold(false);
  QFont wordFont = numberFont;
  wordFont.setPixelSize(20);
  for (int i = 0; i < words.size(); ++i) {
    // Cells run left to right, then down: i = 5 lands in column 1 of row 1, at x = 244 and y =
    // 172.
    const QRect cell(kMargin + (i % kColumns) * (kCellWidth + kGap),
                     kMargin + kTitleHeight + (i / kColumns) * (kCellHeight + kGap), kCellWidth, kCellHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF0, 0xF2, 0xF5));
    painter.drawRoundedRect(cell, 8, 8);
    painter.setPen(QColor(0x74, 0x77, 0x7F));
    painter.setFont(numberFont);
    painter.drawText(cell.adjusted(12, 0, 0, 0).left(), cell.top(), 32, cell.height(), Qt::AlignVCenter,
                     QString::number(i + 1));
    painter.setPen(QColor(0x1B, 0x1B, 0x1F));
    painter.setFont(wordFont);
    // Starts at 48, past the number's box, which spans 12 to 44.
    painter.drawText(cell.adjusted(48, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, words[i]);
  }
  // The painter must let go of the image before it is saved.
  painter.end();

  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

}  // namespace velaro::app
