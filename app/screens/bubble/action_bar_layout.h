#pragma once

#include <QRectF>
#include <QSizeF>

namespace velaro::app {

// Where the phone's floating bar of a held message goes and how its grid
// runs: up to four actions a row under the quick reactions, above the
// bubble when it fits under the bar at the top, else below it.
struct ActionBarLayout {
  int columns = 1;
  int rows = 0;
  double width = 0;
  double height = 0;         // with the reaction row and its gap
  double actionsHeight = 0;  // the grid's panel alone
  double reactionWidth = 0;  // the reaction row's own width; 0 without reactions
  double left = 0;
  double top = 0;
  bool above = true;
};

// anchor: the held bubble in window coordinates; topInset: the window's
// top safe area.
ActionBarLayout actionBarLayout(const QRectF& anchor, int actions, int reactions, const QSizeF& window,
                                double topInset = 0);

}  // namespace velaro::app
