/*
 * Supplies the texts and actions of the dialog for one place. It keeps its own copies of the place
 * and the openers, and refers to a clipboard and UI host that must outlive it. Opening a map runs
 * as a detached task, while copying happens at once.
 */
#include "desktop/location/location_dialog_model.h"

#include "l10n/localisation.h"
#include "places/location_view.h"
#include "runtime/detached.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// Holds its own copy of the opener, so the launch may outlive the dialog; the
// window's UI host outlives both.
QCoro::Task<void> launchPlaceOpener(MapOpener opener, UiHost& ui) {
  bool opened = false;
  try {
    opened = co_await opener.open();
  } catch (...) {
    // An opener that throws counts like one that returns false: both lead to the one message
    // below, and the exception does not leave the detached task.
    opened = false;
  }
  if (!opened) showSnack(ui, QStringLiteral("无法打开地图"));
}

}  // namespace

LocationDialogModel::LocationDialogModel(LocationInfo location, QList<MapOpener> openers, Clipboard& clipboard,
                                         UiHost& ui, QObject* parent)
    : DialogModel(parent), location_(std::move(location)), openers_(std::move(openers)), clipboard_(clipboard), ui_(ui) {}

QString LocationDialogModel::title() { return t(QStringLiteral("位置")); }

QString LocationDialogModel::closeTooltip() { return t(QStringLiteral("关闭")); }

QString LocationDialogModel::heading() const { return locationTitle(location_); }

QStringList LocationDialogModel::openers() const {
  QStringList labels;
  for (const MapOpener& opener : openers_) labels << opener.label;
  return labels;
}

QString LocationDialogModel::copyLabel() { return t(QStringLiteral("复制")); }

// Name lines come first and the coordinates last; without name lines the text is the coordinates
// alone.
QString LocationDialogModel::copyText(const LocationInfo& location) {
  QStringList lines = locationNameLines(location);
  lines << coordinatesText(location);
  return lines.join(QLatin1Char('\n'));
}

void LocationDialogModel::openWith(int index) {
  // An index outside the list is ignored: with two openers, only 0 and 1 launch.
  if (index < 0 || index >= openers_.size()) return;
  startDetached(launchPlaceOpener(openers_[index], ui_), QStringLiteral("open place in map application"));
}

void LocationDialogModel::copy() {
  clipboard_.setText(copyText(location_));
  showSnack(ui_, QStringLiteral("已复制"));
}

}  // namespace velaro::app

#include "moc_location_dialog_model.cpp"
