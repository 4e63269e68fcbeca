#include "chat/progress_ring_item.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

namespace velaro::app::chat {

ProgressRingItem::ProgressRingItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void ProgressRingItem::setProgress(double progress) {
  progress = std::clamp(progress, 0.0, 1.0);
  if (progress == progress_) return;
  progress_ = progress;
  update();
  emit changed();
}

void ProgressRingItem::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
  emit changed();
}

void ProgressRingItem::setStrokeWidth(double width) {
  if (width == strokeWidth_) return;
  strokeWidth_ = width;
  update();
  emit changed();
}

void ProgressRingItem::paint(QPainter* painter) {
  const double inset = strokeWidth_ / 2;
  const QRectF ring = QRectF(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset);
  if (ring.isEmpty() || progress_ <= 0) return;
  painter->setRenderHint(QPainter::Antialiasing);
  QPen pen(color_, strokeWidth_);
  pen.setCapStyle(Qt::FlatCap);
  painter->setPen(pen);
  // Qt counts sixteenths of a degree, counter-clockwise from three o'clock.
  painter->drawArc(ring, 90 * 16, -static_cast<int>(progress_ * 360 * 16));
}

}  // namespace velaro::app::chat
