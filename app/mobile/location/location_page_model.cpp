/*
 * Backs a page that shows one place and acts on it. Construction starts a detached lookup of the
 * user's position, which fills in later if it succeeds. The map buttons move the shared map
 * controller, while the sheet either launches one of the given map applications or copies the
 * coordinates.
 */
#include "mobile/location/location_page_model.h"

#include <QPointer>

#include "l10n/localisation.h"
#include "places/location_view.h"
#include "runtime/detached.h"
#include "screens/location/place_opener_launch.h"
#include "ui/feedback.h"

namespace velaro::app {

LocationPageModel::LocationPageModel(LocationInfo location, QList<MapOpener> openers, QString shareText,
                                     Services services, QObject* parent)
    : DialogModel(parent),
      location_(std::move(location)),
      openers_(std::move(openers)),
      shareText_(std::move(shareText)),
      services_(services) {
  startDetached(lookUpMe(), QStringLiteral("own position for a place"));
}

QCoro::Task<void> LocationPageModel::lookUpMe() {
  // The page may close during the lookup; the result is then dropped.
  QPointer<LocationPageModel> self(this);
  std::optional<LocationFix> fix;
  try {
    fix = co_await services_.source.peek();
  } catch (...) {
    // Without a facility or permission the page shows the place alone.
  }
  if (!self || !fix) co_return;
  me_ = fix;
  emit changed();
}

QString LocationPageModel::title() const { return locationTitle(location_); }

QString LocationPageModel::details() const { return locationDetailsLine(location_); }

int LocationPageModel::mapSpanMeters() { return static_cast<int>(kLocationViewMeters); }

QString LocationPageModel::backTooltip() { return t(QStringLiteral("返回")); }

QString LocationPageModel::placeTooltip() { return t(QStringLiteral("回到这个位置")); }

QString LocationPageModel::meTooltip() { return t(QStringLiteral("我的位置")); }

QString LocationPageModel::openLabel() { return t(QStringLiteral("在地图中打开")); }

QString LocationPageModel::shareLabel() { return t(QStringLiteral("分享")); }

// The order must match chooseSheetRow(), which takes the row after the last opener as the copy
// row.
QStringList LocationPageModel::sheetRows() const {
  QStringList rows;
  for (const MapOpener& opener : openers_) rows << opener.label;
  rows << t(QStringLiteral("复制坐标"));
  return rows;
}

void LocationPageModel::showPlace() { map_.moveTo(location_.lat, location_.lng, kLocationViewMeters); }

void LocationPageModel::showMe() {
  // Does nothing until the position is known.
  if (me_) map_.moveTo(me_->lat, me_->lng);
}

void LocationPageModel::openSheet() {
  sheetShown_ = true;
  emit changed();
}

void LocationPageModel::closeSheet() {
  if (!sheetShown_) return;
  sheetShown_ = false;
  emit changed();
}

void LocationPageModel::chooseSheetRow(int index) {
  // An index equal to the opener count is valid. With two openers, 0 and 1 launch, 2 copies and 3
  // is ignored.
  if (index < 0 || index > openers_.size()) return;
  closeSheet();
  if (index < openers_.size()) {
    launchPlaceOpener(openers_[index], services_.ui);
    return;
  }
  services_.clipboard.setText(coordinatesText(location_));
  showSnack(services_.ui, QStringLiteral("已复制"));
}

// The lambda takes the launcher and link as parameters, not captures: the lambda object is gone
// after this statement, while parameters live in the coroutine. The launcher is a reference and
// must outlive the call.
void LocationPageModel::share() {
  // A launch that fails has nothing to say: sharing is a convenience.
  startDetached(
      [](UrlLauncher& launcher, QUrl url) -> QCoro::Task<void> { co_await launcher.openExternal(std::move(url)); }(
          services_.launcher, textShareUrl(shareText_)),
      QStringLiteral("share a place"));
}

}  // namespace velaro::app

#include "moc_location_page_model.cpp"
