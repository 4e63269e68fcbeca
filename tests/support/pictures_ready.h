#pragma once

#include <QQuickItem>

#include "run_until.h"

namespace velaro::testing {

// Whether no shown picture under the item is still being decoded. Pictures
// from data addresses (the glyph outlines) are decoded off the GUI thread, so
// a window grabbed in the turn that made them shows them blank.
inline bool picturesReady(QQuickItem* from) {
  if (!from || !from->isVisible()) return true;
  constexpr int kLoading = 2;  // Image.Loading
  if (from->inherits("QQuickImageBase") && from->property("status").toInt() == kLoading) return false;
  for (QQuickItem* child : from->childItems())
    if (!picturesReady(child)) return false;
  return true;
}

// Runs the event loop until the window's pictures are drawn; false if some
// never came.
inline bool waitForPictures(QQuickItem* root) {
  return runUntil([root] { return picturesReady(root); });
}

}  // namespace velaro::testing
