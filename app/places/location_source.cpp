/*
 * Takes a fix from the platform's geolocation or throws the reason there is none. It checks the
 * services, then the permission, then reduced accuracy, and finally races the position request
 * against a time limit, with the last known position as the fallback. The work is done in free
 * coroutines that hold the facility and clock but not the source.
 */
#include "places/location_source.h"

#include <cmath>

#include "relay_client/one_shot.h"
#include "runtime/detached.h"

namespace velaro::app {
namespace {

const char* failureName(LocationFailure failure) {
  switch (failure) {
    case LocationFailure::servicesOff: return "servicesOff";
    case LocationFailure::denied: return "denied";
    case LocationFailure::deniedForever: return "deniedForever";
    case LocationFailure::timeout: return "timeout";
  }
  return "timeout";
}

// Tells an expired limit from an answer without a position; only the first falls back to the last
// known one.
struct PositionOutcome {
  bool timedOut = false;
  std::optional<RawPosition> position;
};

// Hands the facility's answer or failure to whoever still waits for it.
QCoro::Task<void> forwardPosition(GeolocationFacility& facility, OneShot<PositionOutcome> outcome) {
  try {
    std::optional<RawPosition> position = co_await facility.currentPosition();
    PositionOutcome answered{false, position};
    outcome.set(answered);
  } catch (...) {
    // This coroutine runs detached, so the error travels through the one-shot to the code awaiting
    // it.
    outcome.fail(std::current_exception());
  }
}

// An undeterminable permission is not a grant; currentFix reports it as denied.
bool granted(LocationPermission permission) {
  return permission == LocationPermission::whileInUse || permission == LocationPermission::always;
}

// The current position, or after the time limit the last known one.
QCoro::Task<std::optional<RawPosition>> positionWithin(GeolocationFacility& facility, Clock& clock, qint64 limitMs) {
  OneShot<PositionOutcome> outcome;
  // Started before the request, so the limit is already running when the facility is asked.
  Timer limit = clock.startTimer(limitMs, [outcome]() mutable { outcome.set(PositionOutcome{true, {}}); });
  startDetached(forwardPosition(facility, outcome), QStringLiteral("location fix"));
  const PositionOutcome got = co_await outcome;
  if (!got.timedOut) co_return got.position;
  co_return co_await facility.lastKnownPosition();
}

// Reads nothing of the source, which may be gone while this waits.
QCoro::Task<LocationFix> currentFix(GeolocationFacility& facility, Clock& clock, qint64 limitMs) {
  if (!co_await facility.servicesEnabled()) throw LocationFailed(LocationFailure::servicesOff);
  LocationPermission permission = co_await facility.checkPermission();
  // Only a plain denial prompts the user; the answer then goes through the same checks as a
  // permission found at the start.
  if (permission == LocationPermission::denied) permission = co_await facility.requestPermission();
  if (permission == LocationPermission::deniedForever) throw LocationFailed(LocationFailure::deniedForever);
  if (!granted(permission)) throw LocationFailed(LocationFailure::denied);
  const bool approximate = co_await facility.reducedAccuracy();
  const std::optional<RawPosition> position = co_await positionWithin(facility, clock, limitMs);
  if (!position) throw LocationFailed(LocationFailure::timeout);
  // NaN, infinity, zero and negatives such as -1 all become 0, which LocationFix uses for an
  // unknown accuracy.
  const double accuracy = std::isfinite(position->accuracy) && position->accuracy > 0 ? position->accuracy : 0;
  co_return LocationFix{position->lat, position->lng, accuracy, approximate};
}

QCoro::Task<std::optional<LocationFix>> peekFix(GeolocationFacility& facility, Clock& clock, qint64 limitMs) {
  try {
    const LocationPermission permission = co_await facility.checkPermission();
    // Returns before currentFix, which would ask for a permission that is denied.
    if (!granted(permission)) co_return std::nullopt;
    co_return co_await currentFix(facility, clock, limitMs);
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace

// Not a coroutine itself: it passes the members on as arguments, so the returned task does not
// need this object.
QCoro::Task<LocationFix> DeviceLocationSource::current() { return currentFix(facility_, clock_, timeLimitMs_); }

QCoro::Task<std::optional<LocationFix>> DeviceLocationSource::peek() { return peekFix(facility_, clock_, timeLimitMs_); }

QString locationFailureText(LocationFailure failure) {
  return QStringLiteral("LocationFailure.") + QLatin1String(failureName(failure));
}

// The text is built here so that what() can hand out a pointer that lasts as long as the
// exception.
LocationFailed::LocationFailed(LocationFailure failure)
    : failure_(failure), text_(std::string("LocationFailed(") + failureName(failure) + ")") {}

}  // namespace velaro::app
