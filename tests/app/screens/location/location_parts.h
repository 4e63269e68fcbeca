#pragma once

#include <QStringList>

#include "app/support/scripted_files.h"
#include "mobile/location/mobile_locations.h"
#include "runtime/virtual_clock.h"
#include "screens/kit/window_ui_host.h"
#include "screens/location/window_locations.h"

namespace velaro::app::testing {

// Opens nothing; notes the addresses it was given and answers as told.
class RecordingLauncher final : public UrlLauncher {
 public:
  QCoro::Task<bool> openExternal(QUrl url) override {
    opened << url.toString();
    co_return launches;
  }
  QStringList opened;
  bool launches = true;
};

// Gives its fix at once, or without one fails as set.
class ScriptedLocationSource final : public LocationSource {
 public:
  QCoro::Task<LocationFix> current() override {
    if (!fix) throw LocationFailed(failure);
    co_return *fix;
  }
  QCoro::Task<std::optional<LocationFix>> peek() override {
    const std::optional<LocationFix> answer = fix;
    co_return answer;
  }
  void openAppSettings() override {}
  void openLocationSettings() override {}

  std::optional<LocationFix> fix;
  LocationFailure failure = LocationFailure::servicesOff;
};

// The same places around every point; searches find the found list. The
// answers are copies: QCoro moves from a non-const lvalue given to co_return.
class ScriptedPlaces final : public PlacesService {
 public:
  QCoro::Task<std::optional<Place>> reverse(double, double) override {
    const std::optional<Place> answer = centre;
    co_return answer;
  }
  QCoro::Task<QList<Place>> nearby(double, double) override {
    const QList<Place> answer = around;
    co_return answer;
  }
  QCoro::Task<QList<Place>> search(QString, double, double) override {
    const QList<Place> answer = found;
    co_return answer;
  }

  std::optional<Place> centre;
  QList<Place> around;
  QList<Place> found;
};

// The window's place dialogs and the phone's place pages over a UI host on virtual time, a launcher
// that only notes, a clipboard in memory and scripted position and places;
// no web map is set.
struct LocationParts {
  VirtualClock clock;
  WindowUiHost ui{clock};
  LocationSettings settings;
  RecordingLauncher launcher;
  MemoryClipboard clipboard;
  ScriptedLocationSource source;
  ScriptedPlaces places;
  PlacePageServices services{.ui = ui,
                             .settings = settings,
                             .launcher = launcher,
                             .clipboard = clipboard,
                             .sources = {.location = source, .places = places},
                             .clock = &clock};
  WindowLocations locations{services};
  MobileLocations phone{services};
};

}  // namespace velaro::app::testing
