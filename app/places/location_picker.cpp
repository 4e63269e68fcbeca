/*
 * Holds the state behind a page that picks a location and signals the page when it should redraw
 * or move its map. Locating ends in a failure or a fix; a fix becomes the centre and loads the
 * places around it, and a map move reported through mapIdle loads them after a delay. Lookups run
 * as detached coroutines, which check after each wait that the picker still exists and that no
 * newer request has taken their turn.
 */
#include "places/location_picker.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

#include "l10n/localisation.h"
#include "places/geodesic.h"
#include "runtime/detached.h"

namespace velaro::app {
namespace {

constexpr qint64 kPickerIdleDelayMs = 600;
constexpr qint64 kPickerQueryDelayMs = 500;
constexpr double kPickerMovedAwayMeters = 20;

QString pickerFailureMessage(LocationFailure failure) {
  switch (failure) {
    case LocationFailure::servicesOff: return t(QStringLiteral("定位服务已关闭，请在系统设置中打开"));
    case LocationFailure::denied: return t(QStringLiteral("没有位置权限，无法显示你的当前位置"));
    case LocationFailure::deniedForever:
      return t(QStringLiteral("没有位置权限，请到系统设置中允许 Sorvani Chat 使用位置"));
    case LocationFailure::timeout: return t(QStringLiteral("无法获取当前位置，可以拖动地图选择位置"));
  }
  return {};
}

QString pickerFiveDecimals(double value) { return QString::number(value, 'f', 5); }

}  // namespace

LocationPicker::LocationPicker(LocationSource& source, PlacesService& places, Clock& clock, QObject* parent)
    : QObject(parent), source_(source), places_(places), clock_(clock) {}

void LocationPicker::open() { startDetached(locate(), QStringLiteral("locate")); }

// An accuracy of 30 m gives 90, raised to 500; 1000 m gives 3000; 10000 m gives 30000, cut to
// 20000.
double LocationPicker::metersForFix(const LocationFix& fix) { return std::clamp(fix.accuracy * 3, 500.0, 20'000.0); }

bool LocationPicker::movedAway() const {
  if (!fix_) return true;
  // Rounded to whole metres first, so 20.4 m still counts as at the fix and 20.6 m does not.
  const double distance = std::round(vincentyDistance(fix_->lat, fix_->lng, lat_, lng_));
  return std::isfinite(distance) && distance > kPickerMovedAwayMeters;
}

QCoro::Task<void> LocationPicker::locate() {
  QPointer<LocationPicker> self(this);
  locating_ = true;
  // The old failure goes at once, and its bar with it. An earlier fix stays, so the first row does
  // not fall back to the locating state.
  failure_.reset();
  emit changed();
  std::optional<LocationFailure> failed;
  std::optional<LocationFix> got;
  try {
    got = co_await source_.current();
  } catch (const LocationFailed& refusal) {
    failed = refusal.failure();
  } catch (...) {
    // No facility, or its own error: the map still serves.
    failed = LocationFailure::timeout;
  }
  // Until here the outcome sits in locals, since the picker may have been destroyed during the
  // wait and its members gone.
  if (!self) co_return;
  locating_ = false;
  if (failed) {
    // An earlier fix and the map centre are left as they were.
    failure_ = failed;
    emit changed();
    co_return;
  }
  fix_ = got;
  // The centre is set before the map is asked to move, so when the map reports idle at this point
  // mapIdle sees no change and starts no second load.
  lat_ = got->lat;
  lng_ = got->lng;
  centrePlace_.reset();
  emit changed();
  emit mapMoveRequested(got->lat, got->lng, metersForFix(*got));
  // Slots of the signals have run by now and may have deleted the picker.
  if (self) co_await loadAround(got->lat, got->lng);
}

void LocationPicker::mapIdle(double lat, double lng) {
  // 1e-7 degrees is about a centimetre of latitude; smaller differences are rounding in the map,
  // not a move.
  if (std::abs(lat - lat_) < 1e-7 && std::abs(lng - lng_) < 1e-7) return;
  // Lets the first row send the centre even when there is no fix.
  centreMoved_ = true;
  lat_ = lat;
  lng_ = lng;
  // The old address belongs to the previous centre and must not be sent with the new one.
  centrePlace_.reset();
  emit changed();
  idleTimer_ = clock_.startTimer(kPickerIdleDelayMs, [this, lat, lng] {
    startDetached(loadAround(lat, lng), QStringLiteral("places around the centre"));
  });
}

QCoro::Task<void> LocationPicker::loadAround(double lat, double lng) {
  QPointer<LocationPicker> self(this);
  // Each call takes a number and gives up once a newer call has raised the counter: if call 2
  // starts while call 1 waits, call 1 finds 2 instead of 1 and drops its answer.
  const int turn = ++aroundCounter_;
  loadingNearby_ = true;
  emit changed();
  PlacesService& places = places_;
  QList<Place> found = co_await places.nearby(lat, lng);
  // The pointer is tested first, as the counter is a member. A superseded call leaves
  // loadingNearby_ set for the newer one to clear.
  if (!self || aroundCounter_ != turn) co_return;
  nearby_ = std::move(found);
  loadingNearby_ = false;
  // The list is shown before the address look-up, so it need not wait for it.
  emit changed();
  // The fix's own position gets no reverse look-up.
  if (!movedAway()) co_return;
  std::optional<Place> centre = co_await places.reverse(lat, lng);
  if (!self || aroundCounter_ != turn) co_return;
  centrePlace_ = std::move(centre);
  emit changed();
}

void LocationPicker::toggleSearch() {
  searching_ = !searching_;
  queryTimer_.cancel();
  // Makes a search still under way drop its answer. Opening and closing both start with no text
  // and no results.
  ++queryCounter_;
  query_.clear();
  results_.reset();
  emit changed();
}

void LocationPicker::setQuery(const QString& text) {
  queryTimer_.cancel();
  // Text of spaces alone counts as empty and clears the results without a request. For other text
  // the old results stay until the new ones arrive.
  query_ = text.trimmed();
  if (query_.isEmpty()) {
    results_.reset();
    emit changed();
    return;
  }
  queryTimer_ = clock_.startTimer(kPickerQueryDelayMs, [this] {
    startDetached(runSearch(query_), QStringLiteral("place search"));
  });
}

QCoro::Task<void> LocationPicker::runSearch(QString query) {
  QPointer<LocationPicker> self(this);
  const int turn = ++queryCounter_;
  // The map centre goes along as the point to search around, read when the delay has passed and
  // not when the text was typed.
  QList<Place> found = co_await places_.search(std::move(query), lat_, lng_);
  if (!self || !searching_ || queryCounter_ != turn) co_return;
  // An empty list means nothing was found; no value means there is no answer yet.
  results_ = std::move(found);
  emit changed();
}

// The result none tells runBarAction to locate again. That suits a plain denial, where
// DeviceLocationSource asks for permission anew, while a permanent one can only be changed in the
// settings.
LocationPicker::SettingsPage LocationPicker::barSettingsPage() const {
  if (!failure_) return SettingsPage::app;  // the approximate fix's bar
  switch (*failure_) {
    case LocationFailure::servicesOff: return SettingsPage::location;
    case LocationFailure::deniedForever: return SettingsPage::app;
    case LocationFailure::denied:
    case LocationFailure::timeout: return SettingsPage::none;
  }
  return SettingsPage::none;
}

void LocationPicker::runBarAction() {
  // Needed because barSettingsPage also answers app when there is neither a failure nor an
  // approximate fix.
  if (!barShown()) return;
  const SettingsPage page = barSettingsPage();
  if (page == SettingsPage::none) {
    startDetached(locate(), QStringLiteral("locate"));
    return;
  }
  openSettings(page);
}

void LocationPicker::openSettings(SettingsPage page) {
  // Remembered so that resumed() locates again when the user comes back, perhaps with changed
  // settings.
  settingsOpened_ = true;
  try {
    if (page == SettingsPage::location) {
      source_.openLocationSettings();
    } else {
      source_.openAppSettings();
    }
  } catch (...) {
    // Nothing shows when the settings do not open.
  }
}

void LocationPicker::resumed() {
  // While locating, the flag stays set, so a later return to the app can still trigger the new
  // attempt.
  if (!settingsOpened_ || locating_) return;
  settingsOpened_ = false;
  startDetached(locate(), QStringLiteral("locate"));
}

void LocationPicker::locateButton() {
  if (!fix_) {
    startDetached(locate(), QStringLiteral("locate"));
    return;
  }
  // Takes no new fix, only returns the map to the known one; the centre follows when the map
  // reports idle.
  emit mapMoveRequested(fix_->lat, fix_->lng, metersForFix(*fix_));
}

QString LocationPicker::barMessage() const {
  if (failure_) return pickerFailureMessage(*failure_);
  if (fix_ && fix_->approximate)
    return t(QStringLiteral("只允许了大致位置，发出去的位置可能不准。可以在系统设置中打开「精确位置」"));
  return {};
}

QString LocationPicker::barButton() const {
  if (!barShown()) return {};
  if (failure_ == LocationFailure::denied) return t(QStringLiteral("允许"));
  if (failure_ == LocationFailure::timeout) return t(QStringLiteral("重试"));
  // Services off, permanent denial and an approximate fix remain, the cases for which
  // barSettingsPage names a page.
  return t(QStringLiteral("去设置"));
}

LocationPicker::FirstRow LocationPicker::firstRow() const {
  // Only the wait for a first fix shows as locating.
  if (locating_ && !fix_) return FirstRow::locating;
  if (fix_ && !movedAway()) return FirstRow::current;
  return FirstRow::selected;
}

QString LocationPicker::firstRowTitle() const {
  switch (firstRow()) {
    case FirstRow::locating: return t(QStringLiteral("正在获取当前位置…"));
    case FirstRow::current: return t(QStringLiteral("发送你的当前位置"));
    case FirstRow::selected: return t(QStringLiteral("发送选中的位置"));
  }
  return {};
}

QString LocationPicker::firstRowSubtitle() const {
  switch (firstRow()) {
    case FirstRow::locating: return {};
    case FirstRow::current: {
      const QString metres = t(QStringLiteral("精确到 {p0} 米"),
                               {{QStringLiteral("p0"), QString::number(std::llround(fix_->accuracy))}});
      return fix_->approximate ? t(QStringLiteral("大致位置（{p0}）"), {{QStringLiteral("p0"), metres}}) : metres;
    }
    case FirstRow::selected:
      // The starting centre is a mere default, so it is not offered until a fix or a map move
      // makes it a real choice.
      if (!firstRowEnabled()) return t(QStringLiteral("拖动地图选择位置"));
      if (centrePlace_) return centrePlace_->address;
      return pickerFiveDecimals(lat_) + QStringLiteral(", ") + pickerFiveDecimals(lng_);
  }
  return {};
}

bool LocationPicker::firstRowEnabled() const {
  switch (firstRow()) {
    case FirstRow::locating: return false;
    case FirstRow::current: return true;
    case FirstRow::selected: return fix_.has_value() || centreMoved_;
  }
  return false;
}

std::optional<LocationInfo> LocationPicker::firstRowChoice() const {
  if (!firstRowEnabled()) return std::nullopt;
  LocationInfo chosen;
  // Sends the fix's own coordinates, not the centre, which may lie up to 20 m off. Accuracy goes
  // along only here, as a point chosen on the map has none.
  if (firstRow() == FirstRow::current) {
    chosen.lat = fix_->lat;
    chosen.lng = fix_->lng;
    chosen.accuracy = fix_->accuracy;
    return chosen;
  }
  chosen.lat = lat_;
  chosen.lng = lng_;
  if (centrePlace_) chosen.addr = centrePlace_->address;
  return chosen;
}

LocationInfo LocationPicker::placeChoice(const Place& place) {
  LocationInfo chosen;
  chosen.lat = place.lat;
  chosen.lng = place.lng;
  chosen.name = place.name;
  chosen.addr = place.address;
  return chosen;
}

QString LocationPicker::placeTitle(const Place& place) { return place.name.isEmpty() ? place.address : place.name; }

// Without a name the address is already the title, so it is not repeated.
QString LocationPicker::placeSubtitle(const Place& place) { return place.name.isEmpty() ? QString() : place.address; }

}  // namespace velaro::app

#include "moc_location_picker.cpp"
