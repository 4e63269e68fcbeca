/*
 * Paints a dashed rounded outline by measuring the contour and drawing each dash as its own short
 * path. dashStarts sets the positions along the length, and paint turns them into points on the
 * contour.
 */
#include "chat/dashed_border_item.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace velaro::app {

DashedBorderItem::DashedBorderItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void DashedBorderItem::setColor(const QColor& color) {
  // Only a new colour repaints: a new label beside it does not.
  if (color == color_) return;
  color_ = color;
  emit colorChanged();
  update();
}

// A length of 20 gives 0, 7 and 14; zero or less gives none.
QList<qreal> DashedBorderItem::dashStarts(qreal length) {
  QList<qreal> starts;
  for (qreal d = 0; d < length; d += kEvery) starts.append(d);
  return starts;
}

void DashedBorderItem::paint(QPainter* painter) {
  QPainterPath outline;
  // Inset by half the pen's width, so the 1 px stroke stays inside the item.
  outline.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), kRadius, kRadius);
  const qreal length = outline.length();
  if (length <= 0) return;
  painter->setPen(QPen(color_, 1.0, Qt::SolidLine, Qt::FlatCap));
  for (const qreal start : dashStarts(length)) {
    // Cuts the last dash at the contour's end: with length 16, the dash from 14 stops at 16.
    const qreal end = std::min(start + kDash, length);
    QPainterPath dash;
    dash.moveTo(outline.pointAtPercent(outline.percentAtLength(start)));
    // Half-pixel steps let a dash bend round a corner instead of cutting across it.
    for (qreal at = start + 0.5; at < end; at += 0.5) dash.lineTo(outline.pointAtPercent(outline.percentAtLength(at)));
    dash.lineTo(outline.pointAtPercent(outline.percentAtLength(end)));
    painter->drawPath(dash);
  }
}

}  // namespace velaro::app
