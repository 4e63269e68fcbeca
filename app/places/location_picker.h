#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

#include "bindings/messaging_records.h"
#include "places/location_source.h"
#include "places/places.h"
#include "runtime/clock.h"

namespace velaro::app {

// What the page that picks a location to send knows and decides, for every
// form of that page: the device's fix or why there is none, the point under
// the map centre and its address, the places around it and a text search.
// The page draws from it and moves its map when asked. The source, places
// and clock outlive it; answers that come after it is gone are dropped.
class LocationPicker : public QObject {
  Q_OBJECT

 public:
  enum class FirstRow { locating, current, selected };
  // The system page a bar's button opens.
  enum class SettingsPage { none, app, location };

  LocationPicker(LocationSource& source, PlacesService& places, Clock& clock, QObject* parent = nullptr);

  // Starts locating; once, when the page opens.
  void open();
  // A move of the map came to rest, by the user or by the program.
  void mapIdle(double lat, double lng);
  void toggleSearch();
  void setQuery(const QString& text);
  // The button of the bar, and the round button on the map.
  void runBarAction();
  void locateButton();
  // The app came back to the foreground.
  void resumed();

  // The choices; none where the row does not send.
  std::optional<LocationInfo> firstRowChoice() const;
  static LocationInfo placeChoice(const Place& place);

  bool locating() const { return locating_; }
  const std::optional<LocationFix>& fix() const { return fix_; }
  const std::optional<LocationFailure>& failure() const { return failure_; }
  double centreLat() const { return lat_; }
  double centreLng() const { return lng_; }
  bool searching() const { return searching_; }
  const QList<Place>& nearby() const { return nearby_; }
  bool loadingNearby() const { return loadingNearby_; }
  const std::optional<QList<Place>>& results() const { return results_; }

  // The bar over the map: the failure's, else the approximate fix's.
  bool barShown() const { return failure_ || (fix_ && fix_->approximate); }
  bool barIsFailure() const { return failure_.has_value(); }
  QString barMessage() const;
  QString barButton() const;

  FirstRow firstRow() const;
  QString firstRowTitle() const;
  QString firstRowSubtitle() const;
  bool firstRowEnabled() const;
  bool nearbyTitleShown() const { return !nearby_.isEmpty() || loadingNearby_; }

  // The map's span for a fix: three times its accuracy, within 500 m and 20 km.
  static double metersForFix(const LocationFix& fix);
  // No fix, or the centre more than 20 m from it.
  bool movedAway() const;

  // A place row: its name, else its address; the address below a name.
  static QString placeTitle(const Place& place);
  static QString placeSubtitle(const Place& place);

 signals:
  void changed();
  // The map is to show this point at this span, then report it idle.
  void mapMoveRequested(double lat, double lng, double meters);

 private:
  QCoro::Task<void> locate();
  QCoro::Task<void> loadAround(double lat, double lng);
  QCoro::Task<void> runSearch(QString query);
  void openSettings(SettingsPage page);
  SettingsPage barSettingsPage() const;

  LocationSource& source_;
  PlacesService& places_;
  Clock& clock_;
  std::optional<LocationFix> fix_;
  std::optional<LocationFailure> failure_;
  bool locating_ = true;
  double lat_ = 20.0;
  double lng_ = 0.0;
  bool centreMoved_ = false;
  std::optional<Place> centrePlace_;
  QList<Place> nearby_;
  bool loadingNearby_ = false;
  bool searching_ = false;
  std::optional<QList<Place>> results_;
  QString query_;
  Timer queryTimer_;
  Timer idleTimer_;
  int aroundCounter_ = 0;
  int queryCounter_ = 0;
  bool settingsOpened_ = false;
};

}  // namespace velaro::app
