/*
 * Draws the icons of message actions as stroked outlines. Each helper returns a path on a common
 * square grid, path() picks one by its id, and paint() scales the grid to the item and strokes it
 * in the set colour. An unknown id gives an empty path, which drawn() reports as false and paint()
 * leaves blank.
 */
#include "chat/action_icon_item.h"

#include <QPainter>
#include <QPen>
#include <cmath>
#include <numbers>

namespace velaro::app {

namespace {

constexpr double kGrid = 24;
// In grid units, since the painter's scale applies to the pen as well: at the implicit size of
// 16.5 the factor is 0.6875 and the line about 1.24 wide.
constexpr double kPen = 1.8;

QPainterPath pencil() {
  QPainterPath path;
  path.moveTo(5, 19);
  path.lineTo(5.5, 15.5);
  path.lineTo(15.5, 5.5);
  path.lineTo(18.5, 8.5);
  path.lineTo(8.5, 18.5);
  path.closeSubpath();
  // Starts a separate open stroke; the closed outline before it is not joined to it.
  path.moveTo(13.5, 7.5);
  path.lineTo(16.5, 10.5);
  path.moveTo(4, 21.5);
  path.lineTo(20, 21.5);
  return path;
}

QPainterPath sheets() {
  QPainterPath path;
  path.addRoundedRect(QRectF(9, 9, 11, 12), 2, 2);
  // The rear sheet is an open line that stops at the front sheet's edges, x 15 on top and y 16 at
  // the left. Nothing is filled, so a full rectangle would show through the front one.
  path.moveTo(15, 9);
  path.lineTo(15, 4);
  path.lineTo(4, 4);
  path.lineTo(4, 16);
  path.lineTo(9, 16);
  return path;
}

QPainterPath backArrow() {
  QPainterPath path;
  path.moveTo(10, 5);
  path.lineTo(4, 11);
  path.lineTo(10, 17);
  path.moveTo(4, 11);
  path.lineTo(13, 11);
  path.cubicTo(17.5, 11, 20, 13.5, 20, 19);
  return path;
}

QPainterPath star() {
  QPainterPath path;
  const QPointF centre(12, 12.8);
  // Ten corners, 36 degrees apart, alternate between the outer radius 9.5 and the inner 4. The
  // angle starts at minus 90 degrees, which is up because y grows downwards, so the first tip lies
  // at (12, 3.3).
  for (int point = 0; point < 10; ++point) {
    const double radius = point % 2 == 0 ? 9.5 : 4;
    const double angle = -std::numbers::pi / 2 + point * std::numbers::pi / 5;
    const QPointF at = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    if (point == 0) {
      path.moveTo(at);
    } else {
      path.lineTo(at);
    }
  }
  path.closeSubpath();
  return path;
}

QPainterPath pushPin() {
  QPainterPath path;
  path.moveTo(8, 3);
  path.lineTo(16, 3);
  path.moveTo(9.5, 3);
  path.lineTo(9.5, 9);
  path.lineTo(6, 13.5);
  path.lineTo(18, 13.5);
  path.lineTo(14.5, 9);
  path.lineTo(14.5, 3);
  path.moveTo(12, 13.5);
  path.lineTo(12, 21);
  return path;
}

QPainterPath crossedCircle() {
  QPainterPath path;
  path.addEllipse(QPointF(12, 12), 9, 9);
  path.moveTo(9, 9);
  path.lineTo(15, 15);
  path.moveTo(15, 9);
  path.lineTo(9, 15);
  return path;
}

QPainterPath bin() {
  QPainterPath path;
  path.moveTo(4, 6.5);
  path.lineTo(20, 6.5);
  path.moveTo(9, 6.5);
  path.lineTo(9, 3.5);
  path.lineTo(15, 3.5);
  path.lineTo(15, 6.5);
  path.moveTo(6, 6.5);
  path.lineTo(7, 20.5);
  path.lineTo(17, 20.5);
  path.lineTo(18, 6.5);
  path.moveTo(10, 10.5);
  path.lineTo(10, 16.5);
  path.moveTo(14, 10.5);
  path.lineTo(14, 16.5);
  return path;
}

}  // namespace

ActionIconItem::ActionIconItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setImplicitSize(16.5, 16.5);
}

bool ActionIconItem::drawn(const QString& id) { return !path(id).isEmpty(); }

QPainterPath ActionIconItem::path(const QString& id) {
  if (id == u"edit") return pencil();
  if (id == u"copy") return sheets();
  if (id == u"reply") return backArrow();
  if (id == u"favorite") return star();
  if (id == u"pin") return pushPin();
  if (id == u"recall") return crossedCircle();
  if (id == u"delete") return bin();
  return {};
}

void ActionIconItem::setName(const QString& name) {
  // An equal name neither repaints nor signals, so bindings on changed are not run for nothing.
  if (name == name_) return;
  name_ = name;
  update();
  emit changed();
}

void ActionIconItem::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
  emit changed();
}

void ActionIconItem::paint(QPainter* painter) {
  const QPainterPath drawing = path(name_);
  // A zero width or height would make the scale below degenerate.
  if (drawing.isEmpty() || width() <= 0 || height() <= 0) return;
  painter->setRenderHint(QPainter::Antialiasing);
  // Each axis has its own factor, so an item that is not square stretches the icon.
  painter->scale(width() / kGrid, height() / kGrid);
  QPen pen(color_, kPen);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(drawing);
}

}  // namespace velaro::app
