#include "screens/calls/call_layout_kit.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

#include "call_screens/call_geometry.h"

namespace velaro::app {

namespace {

// Whether OpenGL draws on the processor (Mesa's llvmpipe, softpipe or swrast
// on a machine without a graphics processor).
bool openGlOnProcessor() {
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  if (!context.create() || !context.makeCurrent(&surface)) return false;
  const QByteArray renderer =
      QByteArray(reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER))).toLower();
  context.doneCurrent();
  return renderer.contains("llvmpipe") || renderer.contains("softpipe") || renderer.contains("swrast") ||
         renderer.contains("software");
}

}  // namespace

// The call visuals' animations run for the length of a call: drawn by the
// processor, each of their frames repaints the window on the CPU, and a call
// would cost cores. There, and where nobody watches, they show their still
// pictures.
bool CallLayoutKit::animate() {
  static const bool animated = [] {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return false;
    switch (QQuickWindow::graphicsApi()) {
      case QSGRendererInterface::Software:
        return false;
      case QSGRendererInterface::OpenGL:
        return !openGlOnProcessor();
      default:
        return true;
    }
  }();
  return animated;
}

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
