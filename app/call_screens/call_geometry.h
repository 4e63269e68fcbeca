#pragma once

#include <QPointF>
#include <QSizeF>

// Where the floating pieces of a call page go: the draggable picture-in-
// picture, the desktop bubble of a minimised call, and the tile grid of a
// group call.
namespace velaro::app::calls {

// A picture of the size inside an area: left within the margins (pinned to
// the left margin when the area is too narrow), top between minTop and the
// bottom margin (never above minTop).
QPointF clampPip(QPointF at, QSizeF size, QSizeF area, qreal minTop, qreal margin);
// Where a released picture rests: clamped, then at the side nearer to its
// centre (the right one when it is exactly in the middle); the top stays.
QPointF snapPip(QPointF at, QSizeF size, QSizeF area, qreal minTop, qreal margin);

// The phone's bubble of a minimised call: first at the right, 30 % down;
// kept 8 px inside the screen and its system insets, and laid against the
// nearer side when let go.
inline constexpr QSizeF kCallBubbleSize{76, 80};
QPointF callBubbleStart(QSizeF screen, qreal topInset, qreal bottomInset);
QPointF clampCallBubble(QPointF at, QSizeF screen, qreal topInset, qreal bottomInset);
QPointF snapCallBubble(QPointF at, QSizeF screen, qreal topInset, qreal bottomInset);

inline constexpr QSizeF kDesktopBubbleSize{196, 40};
// The desktop bubble's first place: 20 px from the right, 14 px from the top.
QPointF desktopBubbleStart(QSizeF window);
// Kept 12 px inside the window on every side.
QPointF clampDesktopBubble(QPointF at, QSizeF window);

// The tiles of a group call in rows of 1 to 4 columns, 16:9, 10 px apart,
// within 24 px side margins of the area.
struct CallGrid {
  int columns = 1;
  int rows = 0;
  qreal tileWidth = 0;
  qreal tileHeight = 0;
  bool operator==(const CallGrid&) const = default;
};
CallGrid callGrid(int tiles, QSizeF area);

// The phone's grid of square tiles: one column for one tile, two for two to
// four, three for more.
int squareGridColumns(int tiles);

}  // namespace velaro::app::calls
