#pragma once

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace velaro::app {

// Where the call pages' floating pieces go (QML singleton "CallLayoutKit").
class CallLayoutKit : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Off on a screen that nobody watches (the offscreen platform) and where
  // the window is drawn on the processor (the software renderer, OpenGL
  // without a graphics processor): the call visuals then show their still
  // pictures.
  Q_PROPERTY(bool animate READ animate CONSTANT)

 public:
  using QObject::QObject;

  static bool animate();

  Q_INVOKABLE static QPointF clampPip(QPointF at, QSizeF size, QSizeF area, qreal minTop, qreal margin);
  Q_INVOKABLE static QPointF snapPip(QPointF at, QSizeF size, QSizeF area, qreal minTop, qreal margin);
  // The phone's bubble, within the screen's system insets.
  Q_INVOKABLE static QPointF mobileBubbleStart(QSizeF screen, qreal topInset, qreal bottomInset);
  Q_INVOKABLE static QPointF clampMobileBubble(QPointF at, QSizeF screen, qreal topInset, qreal bottomInset);
  Q_INVOKABLE static QPointF snapMobileBubble(QPointF at, QSizeF screen, qreal topInset, qreal bottomInset);
  Q_INVOKABLE static QPointF bubbleStart(QSizeF window);
  Q_INVOKABLE static QPointF clampBubble(QPointF at, QSizeF window);
  // columns, rows, tileWidth, tileHeight
  Q_INVOKABLE static QVariantMap grid(int tiles, QSizeF area);
  // The phone's grid of square tiles.
  Q_INVOKABLE static int squareColumns(int tiles);
};

}  // namespace velaro::app
