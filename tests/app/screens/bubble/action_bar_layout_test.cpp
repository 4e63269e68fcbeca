// The phone's floating bar of a held message: its grid, its size and where
// it goes beside the bubble.
#include <gtest/gtest.h>

#include "screens/bubble/action_bar_layout.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Feeds actionBarLayout a bubble rectangle, counts of actions and reactions and a window size, and
// compares the grid, size and place it returns. The first test holds the bubble and window still
// and varies the counts. The second keeps eight actions and six reactions and moves the bubble or
// shortens the window, and the last narrows the window.
const QSizeF kPhone(390, 844);
// A bubble in the middle of the window, room above it.
const QRectF kMiddle(100, 500, 200, 60);

// Four columns measure 243.1 and one 64.9, so each further column adds 59.4. Two columns would
// need 124.3, but six reactions need 209, and the wider wins. A second row adds 49.5 to 60.5, and
// the reaction row 51.7.
TEST(ActionBarLayout, TheGridTakesUpToFourARowAndTheReactionsWidenIt) {
  struct Case {
    const char* name;
    int actions;
    int reactions;
    int columns;
    int rows;
    double width;
    double height;
  };
  const Case cases[] = {
      {"one action", 1, 0, 1, 1, 64.9, 60.5},
      {"five actions", 5, 0, 4, 2, 243.1, 110},
      {"eight actions and six reactions", 8, 6, 4, 2, 243.1, 161.7},
      {"two actions and six reactions", 2, 6, 2, 1, 209, 112.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ActionBarLayout bar = actionBarLayout(kMiddle, c.actions, c.reactions, kPhone);
    EXPECT_EQ(bar.columns, c.columns);
    EXPECT_EQ(bar.rows, c.rows);
    EXPECT_NEAR(bar.width, c.width, 1e-9);
    EXPECT_NEAR(bar.height, c.height, 1e-9);
  }
}

TEST(ActionBarLayout, TheBarSitsAboveTheBubbleOrBelowItInsideTheWindow) {
  struct Case {
    const char* name;
    QRectF anchor;
    QSizeF window;
    double left;
    double top;
    bool above;
  };
  // Above the bubble at 120 the bar would start at 120 - 8 - 161.7, outside the window, so it
  // moves to 120 + 60 + 8 = 188.
  const double height = 161.7;  // eight actions, six reactions
  const Case cases[] = {
      {"room above", kMiddle, kPhone, 200 - 243.1 / 2, 500 - 8 - height, true},
      {"near the top: 8 below", QRectF(100, 120, 200, 60), kPhone, 200 - 243.1 / 2, 188, false},
      {"tall bubble near the top: up to 12 above the bottom", QRectF(100, 100, 200, 700), kPhone, 200 - 243.1 / 2,
       844 - 12 - height, false},
      {"at the left edge", QRectF(0, 500, 40, 60), kPhone, 12, 500 - 8 - height, true},
      {"at the right edge", QRectF(350, 500, 40, 60), kPhone, 390 - 12 - 243.1, 500 - 8 - height, true},
      {"a window too short keeps it under the page bar", QRectF(0, 70, 40, 20), QSizeF(390, 200), 12, 64, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ActionBarLayout bar = actionBarLayout(c.anchor, 8, 6, c.window);
    EXPECT_NEAR(bar.left, c.left, 1e-9);
    EXPECT_NEAR(bar.top, c.top, 1e-9);
    EXPECT_EQ(bar.above, c.above);
  }
}

TEST(ActionBarLayout, ANarrowWindowShrinksTheBarTo12FromEitherEdge) {
  const ActionBarLayout bar = actionBarLayout(kMiddle, 8, 6, QSizeF(200, 844));
  EXPECT_EQ(bar.width, 176);
  EXPECT_EQ(bar.left, 12);
  EXPECT_NEAR(bar.reactionWidth, 209, 1e-9) << "the reaction row keeps its own width, drawn smaller";
}

}  // namespace
}  // namespace velaro::app::testing
