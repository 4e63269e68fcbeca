/*
 * Lays a message out with QTextLayout and paints it, emoji enlarged through format ranges. A new
 * text or pixel size rebuilds the layout, a new width only breaks the same layout into lines
 * again, and a new colour only repaints. The last call of layOut decides the lines that paint
 * draws.
 */
#include "chat/emoji_text_item.h"

#include <QPainter>
#include <QTextLine>
#include <algorithm>
#include <cmath>
#include <limits>

#include "chat/emoji_text.h"

namespace velaro::app::chat {

// Rebuilding here gives layout_ a value from the start; geometryChange and paint use it without a
// test.
EmojiTextItem::EmojiTextItem(QQuickItem* parent) : QQuickPaintedItem(parent) { rebuild(); }

void EmojiTextItem::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  rebuild();
  emit textChanged();
}

void EmojiTextItem::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
  emit colorChanged();
}

void EmojiTextItem::setPixelSize(double size) {
  if (size == pixelSize_) return;
  pixelSize_ = size;
  rebuild();
  emit pixelSizeChanged();
}

void EmojiTextItem::rebuild() {
  QString shown = text_;
  // QTextLayout breaks a line at a line separator, not at "\n". One character replaces one, so
  // offsets counted in text_ also fit `shown`.
  shown.replace(u'\n', QChar::LineSeparator);
  QFont font;
  // QFont takes only pixel sizes above zero.
  font.setPixelSize(std::max(1, qRound(pixelSize_)));
  layout_ = std::make_unique<QTextLayout>(shown, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout_->setTextOption(option);
  const QList<TextRun> runs = emojiRuns(text_);
  runCount_ = static_cast<int>(runs.size());
  QList<QTextLayout::FormatRange> ranges;
  // Offsets count UTF-16 units, as QString::size does: an emoji made of one surrogate pair moves
  // `start` by 2.
  int start = 0;
  for (const TextRun& run : runs) {
    if (run.emoji) {
      QTextCharFormat larger;
      larger.setProperty(QTextFormat::FontPixelSize, qRound(pixelSize_ + emojiSizeStep));
      ranges.append({start, static_cast<int>(run.text.size()), larger});
    }
    start += static_cast<int>(run.text.size());
  }
  layout_->setFormats(ranges);
  double widest = 0;
  // Laid out unbounded first, and the line widths read at once, because the second layOut below
  // replaces these lines with wrapped ones.
  const double height = layOut(-1);
  for (int i = 0; i < layout_->lineCount(); ++i) widest = std::max(widest, layout_->lineAt(i).naturalTextWidth());
  setImplicitSize(std::ceil(widest), std::ceil(width() > 0 ? layOut(width()) : height));
  update();
}

double EmojiTextItem::layOut(double width) {
  double y = 0;
  layout_->beginLayout();
  for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
    line.setLineWidth(width > 0 ? width : std::numeric_limits<int>::max() / 4.0);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout_->endLayout();
  return y;
}

void EmojiTextItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  // Setting the implicit height can change the item's height and lead back here; the unchanged
  // width then ends it.
  if (newGeometry.width() != oldGeometry.width() && newGeometry.width() > 0) {
    setImplicitHeight(std::ceil(layOut(newGeometry.width())));
    update();
  }
}

void EmojiTextItem::paint(QPainter* painter) {
  // The ranges set only a font size, so the letters take the pen's colour.
  painter->setPen(color_);
  layout_->draw(painter, QPointF(0, 0));
}

}  // namespace velaro::app::chat
