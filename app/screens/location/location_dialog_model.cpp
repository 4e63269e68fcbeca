/*
 * Backs a dialog that shows one received place. Labels and heading are worked out on each read
 * from the stored location and the current texts, so nothing here has to be kept in step. Two
 * actions leave the dialog: one passes a map opener to the launcher, the other fills the clipboard
 * and confirms with a snack.
 */
#include "screens/location/location_dialog_model.h"

#include "l10n/localisation.h"
#include "places/location_view.h"
#include "screens/location/place_opener_launch.h"
#include "ui/feedback.h"

namespace velaro::app {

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

QString LocationDialogModel::copyText(const LocationInfo& location) {
  QStringList lines = locationNameLines(location);
  lines << coordinatesText(location);
  return lines.join(QLatin1Char('\n'));
}

void LocationDialogModel::openWith(int index) {
  // The index counts along openers(), which keeps the order of openers_; with two entries, 0 and 1
  // launch and -1 or 2 do nothing.
  if (index < 0 || index >= openers_.size()) return;
  launchPlaceOpener(openers_[index], ui_);
}

void LocationDialogModel::copy() {
  clipboard_.setText(copyText(location_));
  showSnack(ui_, QStringLiteral("已复制"));
}

}  // namespace velaro::app

#include "moc_location_dialog_model.cpp"
