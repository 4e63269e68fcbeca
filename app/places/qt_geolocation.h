#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "places/location_source.h"

class QGeoPositionInfoSource;

namespace velaro::app {

// The device's position through Qt Positioning (GeoClue 2 on Linux desktops).
// Without any position source every call fails with GeolocationUnavailable;
// a source that offers no positioning method counts as location services
// switched off. Qt here has no permission prompt: GeoClue's agent decides,
// and a refusal shows as an access error on the request, after which the
// permission reads as denied until a request gets through. Main thread only.
class QtGeolocationFacility final : public GeolocationFacility {
 public:
  // The system's default source, or the named source of Qt Positioning;
  // either is made at the first call (none when no plugin offers it).
  QtGeolocationFacility();
  explicit QtGeolocationFacility(const QString& sourceName);
  ~QtGeolocationFacility() override;
  QtGeolocationFacility(const QtGeolocationFacility&) = delete;
  QtGeolocationFacility& operator=(const QtGeolocationFacility&) = delete;

  QCoro::Task<bool> servicesEnabled() override;
  QCoro::Task<LocationPermission> checkPermission() override;
  QCoro::Task<LocationPermission> requestPermission() override;
  QCoro::Task<bool> reducedAccuracy() override;
  QCoro::Task<std::optional<RawPosition>> currentPosition() override;
  QCoro::Task<std::optional<RawPosition>> lastKnownPosition() override;
  // A Linux desktop has no settings page to open for either.
  void openAppSettings() override {}
  void openLocationSettings() override {}

 private:
  QGeoPositionInfoSource& sourceOrThrow();

  std::optional<QString> sourceName_;
  bool made_ = false;
  std::unique_ptr<QGeoPositionInfoSource> source_;
  bool refused_ = false;  // the last request met an access error
};

}  // namespace velaro::app
