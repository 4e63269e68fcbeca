#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace velaro::app {

// The dashed outline of an "add" square: a rounded rectangle (radius 12)
// stroked 1 px wide in dashes 4 long every 7, from the contour's start.
class DashedBorderItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(DashedBorder)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

 public:
  static constexpr qreal kDash = 4;
  static constexpr qreal kEvery = 7;
  static constexpr qreal kRadius = 12;

  explicit DashedBorderItem(QQuickItem* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  void paint(QPainter* painter) override;

  // Where the dashes of a contour that long start.
  static QList<qreal> dashStarts(qreal length);

 signals:
  void colorChanged();

 private:
  QColor color_;
};

}  // namespace velaro::app
