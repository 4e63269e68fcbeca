#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QRectF>

namespace velaro::testing {

// The share of clearly coloured pixels in an area of the window: emoji drawn
// as colour glyphs, not as outlines or empty boxes.
inline double colourfulShare(const QImage& window, const QRectF& sceneArea) {
  const QImage part = window.copy(sceneArea.toRect());
  if (part.isNull()) return 0;
  int colourful = 0;
  for (int y = 0; y < part.height(); ++y) {
    for (int x = 0; x < part.width(); ++x) {
      const QColor pixel = part.pixelColor(x, y);
      if (pixel.hsvSaturation() > 120 && pixel.value() > 80) ++colourful;
    }
  }
  return static_cast<double>(colourful) / (part.width() * part.height());
}

inline double colourfulShare(const QImage& window, const QQuickItem& item) {
  return colourfulShare(window, item.mapRectToScene(QRectF(0, 0, item.width(), item.height())));
}

}  // namespace velaro::testing
