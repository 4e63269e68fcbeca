/*
 * Paints a named icon in one colour, scaled to the item. The setters ignore an unchanged value,
 * otherwise they schedule a repaint and emit the shared signal. The drawing is looked up again by
 * name at each paint.
 */
#include "chat/drawn_icon_item.h"

#include <QPainter>
#include <QPen>

#include "chat/drawn_icon_paths.h"

namespace velaro::app {

DrawnIconItem::DrawnIconItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setImplicitSize(24, 24);
}

bool DrawnIconItem::isDrawn() const { return !iconDrawing(name_).empty(); }

void DrawnIconItem::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  update();
  emit changed();
}

void DrawnIconItem::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
  emit changed();
}

void DrawnIconItem::setFilled(bool filled) {
  if (filled == filled_) return;
  filled_ = filled;
  update();
  emit changed();
}

void DrawnIconItem::paint(QPainter* painter) {
  const IconDrawing drawing = iconDrawing(name_);
  if (drawing.empty() || width() <= 0 || height() <= 0) return;
  painter->setRenderHint(QPainter::Antialiasing);
  // Scales the pen along with the path, and each axis on its own, so an item that is not square
  // stretches the icon.
  painter->scale(width() / kIconGrid, height() / kIconGrid);
  QPen pen(color_, kIconPen);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  // Only closed parts are filled, because filling an open line would close it with a straight
  // edge.
  if (filled_) painter->fillPath(closedParts(drawing.lines), color_);
  painter->strokePath(drawing.lines, pen);
  painter->setPen(pen);
  // The item's picture starts clear, so clearing shows what lies below.
  if (filled_) painter->setCompositionMode(QPainter::CompositionMode_Clear);
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(drawing.marks);
  painter->setPen(Qt::NoPen);
  painter->setBrush(color_);
  // In a filled icon the clear mode still applies, so the spots become holes whatever the brush
  // colour; in an outline they are painted.
  painter->drawPath(drawing.spots);
}

}  // namespace velaro::app
