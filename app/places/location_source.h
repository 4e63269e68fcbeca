#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <exception>
#include <optional>
#include <string>

#include "runtime/clock.h"

// The device's position for the location screens, and precisely why there
// is none.
namespace velaro::app {

struct LocationFix {
  double lat = 0;
  double lng = 0;
  double accuracy = 0;  // metres; 0 when the platform reports none
  bool approximate = false;
  bool operator==(const LocationFix&) const = default;
};

enum class LocationFailure { servicesOff, denied, deniedForever, timeout };

// "LocationFailure." + the value's name.
QString locationFailureText(LocationFailure failure);

// Carries why there is no position; what() is "LocationFailed(" + name + ")".
class LocationFailed : public std::exception {
 public:
  explicit LocationFailed(LocationFailure failure);
  LocationFailure failure() const { return failure_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  LocationFailure failure_;
  std::string text_;
};

enum class LocationPermission { denied, deniedForever, whileInUse, always, unableToDetermine };

struct RawPosition {
  double lat = 0;
  double lng = 0;
  double accuracy = 0;  // as the platform gives it: may be NaN, infinite or not positive
};

// The platform's geolocation. Every call may throw the platform's own error.
class GeolocationFacility {
 public:
  virtual ~GeolocationFacility() = default;
  virtual QCoro::Task<bool> servicesEnabled() = 0;
  virtual QCoro::Task<LocationPermission> checkPermission() = 0;
  virtual QCoro::Task<LocationPermission> requestPermission() = 0;
  virtual QCoro::Task<bool> reducedAccuracy() = 0;
  // The current position at the best accuracy; may never answer.
  virtual QCoro::Task<std::optional<RawPosition>> currentPosition() = 0;
  virtual QCoro::Task<std::optional<RawPosition>> lastKnownPosition() = 0;
  virtual void openAppSettings() = 0;
  virtual void openLocationSettings() = 0;
};

// The platform error of a desktop without any position source.
class GeolocationUnavailable : public std::exception {
 public:
  const char* what() const noexcept override { return "no geolocation on this platform"; }
};

class LocationSource {
 public:
  virtual ~LocationSource() = default;
  // Throws LocationFailed, or the facility's own error.
  virtual QCoro::Task<LocationFix> current() = 0;
  // None instead of any failure; never asks for permission.
  virtual QCoro::Task<std::optional<LocationFix>> peek() = 0;
  virtual void openAppSettings() = 0;
  virtual void openLocationSettings() = 0;
};

// Owned by the screen that made it; the facility and clock outlive it, and
// a fix still awaited when it is destroyed is taken without it.
class DeviceLocationSource final : public LocationSource {
 public:
  DeviceLocationSource(GeolocationFacility& facility, Clock& clock, qint64 timeLimitMs = 15'000)
      : facility_(facility), clock_(clock), timeLimitMs_(timeLimitMs) {}

  QCoro::Task<LocationFix> current() override;
  QCoro::Task<std::optional<LocationFix>> peek() override;
  void openAppSettings() override { facility_.openAppSettings(); }
  void openLocationSettings() override { facility_.openLocationSettings(); }

 private:
  GeolocationFacility& facility_;
  Clock& clock_;
  qint64 timeLimitMs_;
};

}  // namespace velaro::app
