#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>

namespace velaro::app {

// The drawn icon of a message action (QML "ActionIcon"): one path in one
// colour for "edit", "copy", "reply", "favorite", "pin", "recall" and
// "delete"; the others keep their glyphs.
class ActionIconItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(ActionIcon)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  // False: nothing is drawn, the glyph stands instead.
  Q_PROPERTY(bool drawn READ isDrawn NOTIFY changed)

 public:
  explicit ActionIconItem(QQuickItem* parent = nullptr);

  // Whether the action of that id has a drawn icon.
  static bool drawn(const QString& id);
  // Its path on a 24 x 24 grid, drawn with a pen of 1.8; empty for none.
  static QPainterPath path(const QString& id);

  bool isDrawn() const { return drawn(name_); }
  QString name() const { return name_; }
  void setName(const QString& name);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  QString name_;
  QColor color_ = Qt::black;
};

}  // namespace velaro::app
