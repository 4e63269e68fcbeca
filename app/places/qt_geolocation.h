#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "places/location_source.h"

class QGeoPositionInfoSource;

namespace velaro::app {

// The device's position through Qt Positioning (GeoClue 2 on Linux desktops).
// Without any position source every call fails with GeolocationUnavailable;
// a source that offers no positioning method counts as location services
// switched off. Qt here has no permission prompt: GeoClue's agent decides
// when a position is asked for, and a refusal shows as an access error on
// the request. So the permission reads as denied until a request got a
// position (a peek asks for none before that), and again after a refusal.
// Main thread only.
class QtGeolocationFacility final : public GeolocationFacility {
 public:
  // The system's default source, or the named source of Qt Positioning
  // with the plugin's parameters; either is made at the first call (none
  // when no plugin offers it).
  QtGeolocationFacility();
  explicit QtGeolocationFacility(const QString& sourceName, QVariantMap parameters = {});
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
  QVariantMap parameters_;
  bool made_ = false;
  std::unique_ptr<QGeoPositionInfoSource> source_;
  bool granted_ = false;  // the last answer was a position, not an access error
};

}  // namespace velaro::app
