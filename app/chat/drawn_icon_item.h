#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QQuickPaintedItem>

namespace velaro::app {

// A drawn icon (QML "DrawnIcon"): the drawing of its name (drawn_icon_paths.h)
// in one colour, as an outline or filled; a name without a drawing draws
// nothing and says so, for the glyph that stands instead.
class DrawnIconItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(DrawnIcon)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  Q_PROPERTY(bool filled READ filled WRITE setFilled NOTIFY changed)
  // False: nothing is drawn.
  Q_PROPERTY(bool drawn READ isDrawn NOTIFY changed)

 public:
  explicit DrawnIconItem(QQuickItem* parent = nullptr);

  bool isDrawn() const;
  QString name() const { return name_; }
  void setName(const QString& name);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  bool filled() const { return filled_; }
  void setFilled(bool filled);
  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  QString name_;
  QColor color_ = Qt::black;
  bool filled_ = false;
};

}  // namespace velaro::app
