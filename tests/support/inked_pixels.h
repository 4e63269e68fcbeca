#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QRectF>
#include <cstdlib>
#include <utility>

#include "support/quick_find.h"

namespace velaro::testing {

// How many pixels of the window's area are drawn in about that ink.
inline int inkedPixels(const QImage& window, const QRect& area, const QColor& ink) {
  const QImage part = window.copy(area);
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

// Of an item's area in the window: a drawn icon's strokes, and far more of
// them when it is filled.
inline int inkedPixels(const QImage& window, const QQuickItem& item, const QColor& ink) {
  return inkedPixels(window, item.mapRectToScene(QRectF(0, 0, item.width(), item.height())).toAlignedRect(), ink);
}

// How many pixels of a part of the item's box in the window stand out from
// the ground at the box's corner: a thin stroke too, which is mostly
// blended. The part is given on the drawings' grid of 24 by 24 over the box
// as it lies in the window, whatever the item's rotation: where a turned
// arrow's ends are.
inline int markedPixelsIn(const QImage& window, const QQuickItem& item, const QRectF& onGrid) {
  const QRectF box = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
  const QColor ground = window.pixelColor(box.topLeft().toPoint());
  const QRect part = QRectF(box.x() + onGrid.x() * box.width() / 24, box.y() + onGrid.y() * box.height() / 24,
                            onGrid.width() * box.width() / 24, onGrid.height() * box.height() / 24)
                         .toAlignedRect();
  int marked = 0;
  for (int y = part.top(); y <= part.bottom(); ++y) {
    for (int x = part.left(); x <= part.right(); ++x) {
      marked += std::abs(window.pixelColor(x, y).lightness() - ground.lightness()) > 48;
    }
  }
  return marked;
}

// The marked pixels of the left and the right half of the top third of an
// arrow's box: a chevron pointing right has its ends on the left, one
// pointing down is even.
inline std::pair<int, int> topHalvesMarked(const QImage& window, const QQuickItem& arrow) {
  return {markedPixelsIn(window, arrow, QRectF(0, 0, 12, 8)), markedPixelsIn(window, arrow, QRectF(12, 0, 12, 8))};
}

// A DrawnIcon shown with a drawing, its ink standing out from what lies at
// its corner, and at least that many pixels in its ink.
inline ::testing::AssertionResult drawnIcon(const QImage& window, const QQuickItem* icon, int atLeast) {
  if (!icon) return ::testing::AssertionFailure() << "no such icon";
  if (!icon->isVisible()) return ::testing::AssertionFailure() << "the icon is hidden";
  if (!icon->property("drawn").toBool()) return ::testing::AssertionFailure() << "no drawing of that name";
  const QColor ink = icon->property("color").value<QColor>();
  const QColor ground = window.pixelColor(icon->mapToScene({0, 0}).toPoint());
  if (std::abs(ground.lightness() - ink.lightness()) < 40 && std::abs(ground.hue() - ink.hue()) < 30) {
    return ::testing::AssertionFailure() << "its ink " << ink.name().toStdString() << " is lost on "
                                         << ground.name().toStdString();
  }
  const int inked = inkedPixels(window, *icon, ink);
  if (inked < atLeast) return ::testing::AssertionFailure() << "only " << inked << " pixels inked";
  return ::testing::AssertionSuccess();
}

// The glyph (ThemeGlyph) inside an item shown as that drawing, drawn as
// drawnIcon asks.
inline ::testing::AssertionResult drawnGlyph(const QImage& window, QQuickItem* within, const QString& drawing,
                                             int atLeast) {
  if (!within) return ::testing::AssertionFailure() << "no such item";
  const QQuickItem* icon = findItem(within, QStringLiteral("theme-glyph-shape"));
  if (!icon) return ::testing::AssertionFailure() << "no drawn glyph in it";
  if (icon->property("name").toString() != drawing) {
    return ::testing::AssertionFailure() << "drawn as " << icon->property("name").toString().toStdString();
  }
  return drawnIcon(window, icon, atLeast);
}

}  // namespace velaro::testing
