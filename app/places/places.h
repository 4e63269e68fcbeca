#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <optional>

#include "places/location_settings.h"
#include "relay_client/one_shot.h"
#include "web/web_fetch.h"

// Place data for the location picker: the address of a point, the places
// around it and the places that match a query near it, from a Nominatim-type
// reverse geocoder and a Photon-type search service.
namespace velaro::app {

struct Place {
  QString name;
  QString address;
  double lat = 0;
  double lng = 0;
  bool operator==(const Place&) const = default;
};

class PlacesService {
 public:
  virtual ~PlacesService() = default;
  // None or an empty list for every failure; nothing is thrown.
  virtual QCoro::Task<std::optional<Place>> reverse(double lat, double lng) = 0;
  virtual QCoro::Task<QList<Place>> nearby(double lat, double lng) = 0;
  virtual QCoro::Task<QList<Place>> search(QString query, double lat, double lng) = 0;
};

// Spaces the starts of reverse look-ups at least 1.1 s apart, in call order,
// for every PlacesService that shares it (one per process, owned by
// AppState). The clock outlives it.
class ReverseGeocodeTurns {
 public:
  explicit ReverseGeocodeTurns(Clock& clock);
  // Completes when the caller may start its request.
  QCoro::Task<void> take();

 private:
  Clock& clock_;
  OneShot<bool> tail_;
  Timer spacing_;
};

// Owned by the screen that asks; the tools and turns outlive it. A look-up
// still running when it is destroyed ends on its own copy of the settings.
class OsmPlaces final : public PlacesService {
 public:
  OsmPlaces(WebTools tools, ReverseGeocodeTurns& turns, const LocationSettings& settings);

  QCoro::Task<std::optional<Place>> reverse(double lat, double lng) override;
  QCoro::Task<QList<Place>> nearby(double lat, double lng) override;
  QCoro::Task<QList<Place>> search(QString query, double lat, double lng) override;

  static std::optional<Place> parseNominatim(const QString& text);
  static QList<Place> parsePhoton(const QString& text);

  // "SorvaniChat/2.12.21 (" + the application identifier + ")".
  QString userAgent() const;

 private:
  WebTools tools_;
  ReverseGeocodeTurns& turns_;
  const LocationSettings& settings_;
};

}  // namespace velaro::app
