/*
 * Pins the pure layout arithmetic of the call screens with worked numbers: where a dragged picture
 * or bubble may rest, and how tiles share an area. The clamp functions hold a position inside its
 * limits, while the snap functions also move it to the left or right side.
 */
#include "call_screens/call_geometry.h"

#include <gtest/gtest.h>

namespace velaro::app::calls {
namespace VELARO_FILE_SCOPE {

// In kArea the picture's left edge may run from 12 to 390 - 100 - 12 = 278, and its top from 8 to
// 844 - 140 - 12 = 692.
constexpr QSizeF kPip{100, 140};
constexpr QSizeF kArea{390, 844};
constexpr qreal kMinTop = 8;
constexpr qreal kMargin = 12;

TEST(ClampPip, KeepsThePictureInsideTheMarginsAndBelowItsTop) {
  struct Case {
    const char* name;
    QPointF at;
    QSizeF area;
    QPointF kept;
  };
  // When the area is too small the upper limit falls below the lower one, and the lower wins: a
  // width of 110 gives 110 - 100 - 12 = -2, so the left edge stays at 12.
  const Case cases[] = {
      {"inside", {100, 300}, kArea, {100, 300}},
      {"past the left", {-50, 300}, kArea, {12, 300}},
      {"past the right", {500, 300}, kArea, {278, 300}},
      {"above its top", {100, 0}, kArea, {100, 8}},
      {"below the bottom", {100, 900}, kArea, {100, 692}},
      {"an area too narrow pins it left", {60, 300}, {110, 844}, {12, 300}},
      {"an area too low keeps the top", {100, 60}, {390, 100}, {100, 8}},
  };
  for (const Case& c : cases) EXPECT_EQ(clampPip(c.at, kPip, c.area, kMinTop, kMargin), c.kept) << c.name;
}

TEST(SnapPip, ALetGoPictureGoesToTheNearerSide) {
  struct Case {
    const char* name;
    QPointF at;
    QPointF rest;
  };
  // The picture's centre decides, not its edge: 145 + 50 = 195 is exactly half of 390 and goes
  // right, 144.5 goes left. The height is clamped as in clampPip.
  const Case cases[] = {
      {"left half", {90, 300}, {12, 300}},
      {"right half", {200, 300}, {278, 300}},
      {"centre exactly in the middle goes right", {145, 300}, {278, 300}},
      {"just left of the middle", {144.5, 300}, {12, 300}},
      {"dragged below the bottom", {20, 2000}, {12, 692}},
  };
  for (const Case& c : cases) EXPECT_EQ(snapPip(c.at, kPip, kArea, kMinTop, kMargin), c.rest) << c.name;
}

TEST(DesktopBubble, StartsTopRightAndStaysTwelvePixelsInside) {
  const QSizeF window{1000, 700};
  EXPECT_EQ(desktopBubbleStart(window), QPointF(784, 14));
  struct Case {
    const char* name;
    QPointF at;
    QPointF kept;
  };
  // The far corner 792, 648 fits a bubble of 196 by 40 kept 12 px inside 1000 by 700. The start at
  // 784 leaves 20 px on the right, so it already lies within the limits.
  const Case cases[] = {
      {"inside", {300, 300}, {300, 300}},
      {"past the left and the top", {-40, -40}, {12, 12}},
      {"past the right and the bottom", {2000, 2000}, {792, 648}},
  };
  for (const Case& c : cases) EXPECT_EQ(clampDesktopBubble(c.at, window), c.kept) << c.name;
  EXPECT_EQ(clampDesktopBubble({784, 14}, {800, 560}), QPointF(592, 14)) << "a shrinking window pulls it back";
}

TEST(CallGrid, ColumnsByCountAndSixteenByNineTilesThatFitTheHeight) {
  struct Case {
    int tiles;
    QSizeF area;
    CallGrid grid;
  };
  // The widths lose 48 px of margins and 10 px between columns: three columns in 1058 get (1058 -
  // 48 - 20) / 3 = 330. In the low area two rows get (370 - 10) / 2 = 180, and the width follows
  // as 180 * 16 / 9 = 320.
  const Case cases[] = {
      {1, {1048, 2000}, {1, 1, 1000, 562.5}},
      {3, {1058, 2000}, {2, 2, 500, 281.25}},
      {5, {1058, 2000}, {3, 2, 330, 185.625}},
      {10, {1078, 2000}, {4, 3, 250, 140.625}},
      // Too low for the width: the rows' height decides.
      {4, {1058, 370}, {2, 2, 320, 180}},
  };
  for (const Case& c : cases) {
    const CallGrid grid = callGrid(c.tiles, c.area);
    EXPECT_EQ(grid.columns, c.grid.columns) << c.tiles;
    EXPECT_EQ(grid.rows, c.grid.rows) << c.tiles;
    EXPECT_DOUBLE_EQ(grid.tileWidth, c.grid.tileWidth) << c.tiles;
    EXPECT_DOUBLE_EQ(grid.tileHeight, c.grid.tileHeight) << c.tiles;
  }
  EXPECT_EQ(callGrid(2, {20, 400}).tileWidth, 0) << "a window narrower than its margins gives no tiles";
}

TEST(SquareGrid, OneTwoOrThreeColumnsByCount) {
  const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {9, 3}, {12, 3}};
  for (const auto& [tiles, columns] : cases) EXPECT_EQ(squareGridColumns(tiles), columns) << tiles;
}

TEST(CallBubble, StartsRightAtAThirdAndKeepsInsideTheScreenAndItsInsets) {
  constexpr qreal top = 47;
  constexpr qreal bottom = 34;
  // The top is 0.3 of the whole height, 253.2, with no inset taken off first.
  EXPECT_EQ(callBubbleStart(kArea, top, bottom), QPointF(306, 0.3 * 844));
  struct Case {
    const char* name;
    QPointF at;
    QPointF kept;
    QPointF rest;
  };
  // The sides are 8 and 306, which fits a bubble 76 px wide. At 120 its centre is 158, left of the
  // middle at 195; at 200 it is 238, to the right.
  const Case cases[] = {
      {"dragged to the left half", {120, 300}, {120, 300}, {8, 300}},
      {"dragged to the right half", {200, 300}, {200, 300}, {306, 300}},
      {"past the bottom stays 8 px above the inset", {200, 900}, {200, 844 - 34 - 80 - 8}, {306, 844 - 34 - 80 - 8}},
      {"past the top stays 8 px below the inset", {-40, 0}, {8, 55}, {8, 55}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clampCallBubble(c.at, kArea, top, bottom), c.kept) << c.name;
    EXPECT_EQ(snapCallBubble(c.at, kArea, top, bottom), c.rest) << c.name;
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::calls
