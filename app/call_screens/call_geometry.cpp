/*
 * Computes bubble positions and tile sizes from the sizes passed in, keeping no state between
 * calls. Positions are top-left corners, and each one returned has gone through a clamp, the
 * starting places included, so a small window cannot push a bubble past its left or top limit. The
 * phone bubble reuses the picture-in-picture functions with its insets folded into the area and
 * the top limit, while the desktop bubble has its own clamp.
 */
#include "call_screens/call_geometry.h"

#include <algorithm>

namespace velaro::app::calls {
namespace {

constexpr qreal kDesktopBubbleInset = 12;
constexpr qreal kCallBubbleInset = 8;
constexpr qreal kGridGap = 10;
// Both sides together, 24 px each.
constexpr qreal kGridSideMargins = 48;

}  // namespace

QPointF clampPip(QPointF at, QSizeF size, QSizeF area, qreal minTop, qreal margin) {
  // std::clamp needs its upper bound to be no lower than its lower one. With an area 80 wide, a
  // picture 76 wide and a margin of 8, the bound would be -4; max() lifts it to 8 and pins the
  // picture there.
  const qreal maxLeft = std::max(margin, area.width() - size.width() - margin);
  const qreal maxTop = std::max(minTop, area.height() - size.height() - margin);
  return {std::clamp(at.x(), margin, maxLeft), std::clamp(at.y(), minTop, maxTop)};
}

QPointF snapPip(QPointF at, QSizeF size, QSizeF area, qreal minTop, qreal margin) {
  const QPointF clamped = clampPip(at, size, area, minTop, margin);
  // Clamping first means the side is chosen from where the picture can really be. In an area 400
  // wide, a picture 100 wide at x 150 has its centre at 200, which is not less than 200, so it
  // goes right.
  const bool left = clamped.x() + size.width() / 2 < area.width() / 2;
  const qreal right = std::max(margin, area.width() - size.width() - margin);
  return {left ? margin : right, clamped.y()};
}

QPointF callBubbleStart(QSizeF screen, qreal topInset, qreal bottomInset) {
  // A screen of 360 by 800 without insets gives x 360 - 76 - 8 = 276 and y 240.
  return clampCallBubble({screen.width() - kCallBubbleSize.width() - kCallBubbleInset, 0.3 * screen.height()}, screen,
                         topInset, bottomInset);
}

// The bubble moves like a picture-in-picture over the screen without its
// bottom inset, below its top inset.
QPointF clampCallBubble(QPointF at, QSizeF screen, qreal topInset, qreal bottomInset) {
  // For a height of 800 with insets of 24 and 48, the top ranges from 32 to 752 - 80 - 8 = 664.
  return clampPip(at, kCallBubbleSize, {screen.width(), screen.height() - bottomInset}, topInset + kCallBubbleInset,
                  kCallBubbleInset);
}

QPointF snapCallBubble(QPointF at, QSizeF screen, qreal topInset, qreal bottomInset) {
  return snapPip(at, kCallBubbleSize, {screen.width(), screen.height() - bottomInset}, topInset + kCallBubbleInset,
                 kCallBubbleInset);
}

QPointF desktopBubbleStart(QSizeF window) {
  return clampDesktopBubble({window.width() - kDesktopBubbleSize.width() - 20, 14}, window);
}

QPointF clampDesktopBubble(QPointF at, QSizeF window) {
  const qreal maxLeft = std::max(kDesktopBubbleInset, window.width() - kDesktopBubbleSize.width() - kDesktopBubbleInset);
  const qreal maxTop =
      std::max(kDesktopBubbleInset, window.height() - kDesktopBubbleSize.height() - kDesktopBubbleInset);
  return {std::clamp(at.x(), kDesktopBubbleInset, maxLeft), std::clamp(at.y(), kDesktopBubbleInset, maxTop)};
}

CallGrid callGrid(int tiles, QSizeF area) {
  CallGrid grid;
  grid.columns = tiles <= 1 ? 1 : tiles <= 4 ? 2 : tiles <= 9 ? 3 : 4;
  // Rounds up so that a part-filled row counts: 5 tiles in 3 columns give (5 + 2) / 3 = 2 rows.
  grid.rows = tiles <= 0 ? 0 : (tiles + grid.columns - 1) / grid.columns;
  const qreal width = (area.width() - kGridSideMargins - (grid.columns - 1) * kGridGap) / grid.columns;
  // Without tiles there are 0 rows, which would divide by zero below.
  const int rows = std::max(grid.rows, 1);
  // The width at which the rows fill the height at 16:9. For 5 tiles in 1048 by 600, the columns
  // allow about 326.7 and the height 295 * 16 / 9, about 524.4, so the columns decide and a tile
  // is 183.75 high.
  const qreal widest = (area.height() - (rows - 1) * kGridGap) / rows * 16 / 9;
  // An area smaller than its margins and gaps gives negative widths; both bounds stop at 0.
  grid.tileWidth = std::clamp(width, qreal(0), std::max(qreal(0), widest));
  grid.tileHeight = grid.tileWidth * 9 / 16;
  return grid;
}

int squareGridColumns(int tiles) { return tiles <= 1 ? 1 : tiles <= 4 ? 2 : 3; }

}  // namespace velaro::app::calls
