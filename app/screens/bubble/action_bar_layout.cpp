/*
 * Lays out the floating bar in steps that build on each other: grid, height, width, then the
 * position. The position is clamped last, when the bar's size is known.
 */
#include "screens/bubble/action_bar_layout.h"

#include <algorithm>

namespace velaro::app {
namespace {

constexpr double kBarRow = 49.5;
constexpr double kBarPadding = 11;
constexpr double kBarReactionRow = 38.5 + 13.2;
constexpr double kBarCell = 59.4;
constexpr double kBarReaction = 30.8;
constexpr double kBarMargin = 12;
constexpr double kBarTop = 56 + 8;  // under the page's bar
constexpr double kBarGap = 8;

}  // namespace

ActionBarLayout actionBarLayout(const QRectF& anchor, int actions, int reactions, const QSizeF& window,
                                double topInset) {
  ActionBarLayout layout;
  // Six actions give 4 columns and (6 + 3) / 4 = 2 rows. Zero actions still give one column, so
  // the division below holds, and 0 rows.
  layout.columns = actions < 1 ? 1 : std::min(actions, 4);
  layout.rows = (std::max(actions, 0) + layout.columns - 1) / layout.columns;
  layout.actionsHeight = layout.rows * kBarRow + kBarPadding;
  layout.height = layout.actionsHeight + (reactions > 0 ? kBarReactionRow : 0);
  layout.reactionWidth = reactions > 0 ? reactions * kBarReaction + 24.2 : 0;
  const double grid = layout.columns * kBarCell + 5.5;
  layout.width = std::min(std::max(grid, layout.reactionWidth), window.width() - 2 * kBarMargin);
  // The left margin wins in a narrow window. With a width of 360, four columns and no reactions,
  // the bar is 243.1 wide; an anchor centred at 330 asks for 208.45 and gets 104.9.
  layout.left = std::max(kBarMargin, std::min(anchor.center().x() - layout.width / 2,
                                           window.width() - kBarMargin - layout.width));
  const double topLimit = topInset + kBarTop;
  const double above = anchor.top() - kBarGap - layout.height;
  // Two rows without reactions are 110 high, so with no inset the bubble must start at 182 or
  // lower: 64 + 8 + 110.
  layout.above = above >= topLimit;
  // A window too short for the bar below keeps it at the top limit.
  layout.top = layout.above ? above
                            : std::max(topLimit, std::min(anchor.bottom() + kBarGap,
                                                          window.height() - layout.height - kBarMargin));
  return layout;
}

}  // namespace velaro::app
