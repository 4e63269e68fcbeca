#include "screens/calls/call_layout_kit.h"

#include <QGuiApplication>

#include "call_screens/call_geometry.h"

namespace velaro::app {

bool CallLayoutKit::animate() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

QPointF CallLayoutKit::clampPip(QPointF at, QSizeF size, QSizeF area, qreal minTop, qreal margin) {
  return calls::clampPip(at, size, area, minTop, margin);
}

QPointF CallLayoutKit::snapPip(QPointF at, QSizeF size, QSizeF area, qreal minTop, qreal margin) {
  return calls::snapPip(at, size, area, minTop, margin);
}

QPointF CallLayoutKit::mobileBubbleStart(QSizeF screen, qreal topInset, qreal bottomInset) {
  return calls::callBubbleStart(screen, topInset, bottomInset);
}

QPointF CallLayoutKit::clampMobileBubble(QPointF at, QSizeF screen, qreal topInset, qreal bottomInset) {
  return calls::clampCallBubble(at, screen, topInset, bottomInset);
}

QPointF CallLayoutKit::snapMobileBubble(QPointF at, QSizeF screen, qreal topInset, qreal bottomInset) {
  return calls::snapCallBubble(at, screen, topInset, bottomInset);
}

QPointF CallLayoutKit::bubbleStart(QSizeF window) { return calls::desktopBubbleStart(window); }

QPointF CallLayoutKit::clampBubble(QPointF at, QSizeF window) { return calls::clampDesktopBubble(at, window); }

QVariantMap CallLayoutKit::grid(int tiles, QSizeF area) {
  const calls::CallGrid grid = calls::callGrid(tiles, area);
  return {{QStringLiteral("columns"), grid.columns},
          {QStringLiteral("rows"), grid.rows},
          {QStringLiteral("tileWidth"), grid.tileWidth},
          {QStringLiteral("tileHeight"), grid.tileHeight}};
}

int CallLayoutKit::squareColumns(int tiles) { return calls::squareGridColumns(tiles); }

}  // namespace velaro::app

#include "moc_call_layout_kit.cpp"
