/*
 * Draws the map pin from a single outline that serves for both the shadow and the red body, then
 * puts a white dot in its head. The sizes derive from the box, so the pin scales with the item.
 */
#include "screens/location/map_pin_item.h"

#include <QPainter>
#include <QPainterPath>

namespace velaro::app {
namespace {

const QColor kPinRed(0xE5, 0x39, 0x35);

// A round head over a point, within box; the tip at the bottom centre.
QPainterPath pinShape(const QRectF& box) {
  // In a box 40 wide and 50 high, the radius is 12, the head's centre lies 4 + 12 = 16 below the
  // top, and the tip lies at 50.
  const double radius = box.width() * 0.3;
  const QPointF head(box.center().x(), box.top() + box.height() * 0.08 + radius);
  const QPointF tip(box.center().x(), box.bottom());
  QPainterPath path;
  path.moveTo(tip);
  path.cubicTo(QPointF(head.x() - radius * 0.35, tip.y() - radius * 0.9), QPointF(head.x() - radius, head.y() + radius * 0.8),
               QPointF(head.x() - radius, head.y()));
  // Starts at the head's left edge, where the first curve ended; the negative sweep runs clockwise
  // over the top to the right edge.
  path.arcTo(QRectF(head.x() - radius, head.y() - radius, 2 * radius, 2 * radius), 180, -180);
  path.cubicTo(QPointF(head.x() + radius, head.y() + radius * 0.8), QPointF(head.x() + radius * 0.35, tip.y() - radius * 0.9),
               tip);
  return path;
}

}  // namespace

void paintMapPin(QPainter& painter, const QRectF& box) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // A blur of 4 at 38 % black, offset by one pixel down, in a few rings.
  const QPainterPath shape = pinShape(box);
  // Widest and faintest first: ring 3 has a stroke of 4.5 at alpha 24, ring 2 has 3 at 32, ring 1
  // has 1.5 at 48. The layers overlap, so the shadow darkens towards the pin.
  for (int ring = 3; ring >= 1; --ring) {
    painter.setBrush(QColor(0, 0, 0, 97 / (ring + 1)));
    QPainterPathStroker stroker;
    stroker.setWidth(ring * 1.5);
    painter.drawPath((shape + stroker.createStroke(shape)).translated(0, 1));
  }
  painter.setBrush(kPinRed);
  painter.drawPath(shape);
  const double radius = box.width() * 0.3;
  // Must match the head in pinShape, or the white dot leaves the middle of the head.
  const QPointF head(box.center().x(), box.top() + box.height() * 0.08 + radius);
  painter.setBrush(Qt::white);
  painter.drawEllipse(head, radius * 0.38, radius * 0.38);
  painter.restore();
}

MapPinItem::MapPinItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void MapPinItem::paint(QPainter* painter) { paintMapPin(*painter, boundingRect()); }

}  // namespace velaro::app

#include "moc_map_pin_item.cpp"
