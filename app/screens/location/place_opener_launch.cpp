/*
 * Runs a map opener as a detached task and reports failure in a snack.
 */
#include "screens/location/place_opener_launch.h"

#include "runtime/detached.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

QCoro::Task<void> runOpener(MapOpener opener, UiHost& ui) {
  bool opened = false;
  try {
    opened = co_await opener.open();
  } catch (...) {
    // An exception counts the same as an opener that returns false, so both lead to one message.
    opened = false;
  }
  if (!opened) showSnack(ui, QStringLiteral("无法打开地图"));
}

}  // namespace

void launchPlaceOpener(MapOpener opener, UiHost& ui) {
  startDetached(runOpener(std::move(opener), ui), QStringLiteral("open place in map application"));
}

}  // namespace velaro::app
