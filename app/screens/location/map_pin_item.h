#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace velaro::app {

// The red map pin whose tip is the bottom centre of box, with a soft shadow.
void paintMapPin(QPainter& painter, const QRectF& box);

// The pin as an item of its own (QML "MapPin"), as large as the item.
class MapPinItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(MapPin)

 public:
  explicit MapPinItem(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
};

}  // namespace velaro::app
