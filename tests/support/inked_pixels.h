#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QRectF>
#include <cstdlib>

namespace velaro::testing {

// How many pixels of an item's area in the window are drawn in about that
// ink: a drawn icon's strokes, and far more of them when it is filled.
inline int inkedPixels(const QImage& window, const QQuickItem& item, const QColor& ink) {
  const QImage part = window.copy(item.mapRectToScene(QRectF(0, 0, item.width(), item.height())).toAlignedRect());
  int inked = 0;
  for (int y = 0; y < part.height(); ++y) {
    for (int x = 0; x < part.width(); ++x) {
      const QColor pixel = part.pixelColor(x, y);
      inked += std::abs(pixel.red() - ink.red()) < 40 && std::abs(pixel.green() - ink.green()) < 40 &&
               std::abs(pixel.blue() - ink.blue()) < 40;
    }
  }
  return inked;
}

}  // namespace velaro::testing
