#include "places/qt_geolocation.h"

#include <QGeoPositionInfoSource>
#include <limits>
#include <memory>

#include "relay_client/one_shot.h"

namespace velaro::app {
namespace {

RawPosition rawPositionOf(const QGeoPositionInfo& info) {
  const double accuracy = info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)
                              ? info.attribute(QGeoPositionInfo::HorizontalAccuracy)
                              : std::numeric_limits<double>::quiet_NaN();
  return RawPosition{info.coordinate().latitude(), info.coordinate().longitude(), accuracy};
}

}  // namespace

QtGeolocationFacility::QtGeolocationFacility() = default;

QtGeolocationFacility::QtGeolocationFacility(const QString& sourceName, QVariantMap parameters)
    : sourceName_(sourceName), parameters_(std::move(parameters)) {}

QtGeolocationFacility::~QtGeolocationFacility() = default;

// Made late: loading the plugins and reaching GeoClue cost a start that
// never asks for the position.
QGeoPositionInfoSource& QtGeolocationFacility::sourceOrThrow() {
  if (!made_) {
    made_ = true;
    source_.reset(sourceName_ ? QGeoPositionInfoSource::createSource(*sourceName_, parameters_, nullptr)
                              : QGeoPositionInfoSource::createDefaultSource(nullptr));
  }
  if (!source_) throw GeolocationUnavailable();
  return *source_;
}

QCoro::Task<bool> QtGeolocationFacility::servicesEnabled() {
  co_return sourceOrThrow().supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
}

// Known to be granted only once a position came: before that, finding out
// means a position request, which may put the question to the user.
QCoro::Task<LocationPermission> QtGeolocationFacility::checkPermission() {
  sourceOrThrow();
  co_return granted_ ? LocationPermission::whileInUse : LocationPermission::denied;
}

// Every position request puts the question to GeoClue's agent again.
QCoro::Task<LocationPermission> QtGeolocationFacility::requestPermission() {
  sourceOrThrow();
  co_return LocationPermission::whileInUse;
}

QCoro::Task<bool> QtGeolocationFacility::reducedAccuracy() {
  sourceOrThrow();
  co_return false;
}

QCoro::Task<std::optional<RawPosition>> QtGeolocationFacility::currentPosition() {
  QGeoPositionInfoSource& source = sourceOrThrow();
  source.setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
  OneShot<std::optional<RawPosition>> answer;
  auto context = std::make_unique<QObject>();
  QObject::connect(&source, &QGeoPositionInfoSource::positionUpdated, context.get(),
                   [this, answer](const QGeoPositionInfo& info) mutable {
                     if (!info.isValid()) return;
                     granted_ = true;
                     answer.set(rawPositionOf(info));
                   });
  QObject::connect(&source, &QGeoPositionInfoSource::errorOccurred, context.get(),
                   [this, answer](QGeoPositionInfoSource::Error error) mutable {
                     switch (error) {
                       case QGeoPositionInfoSource::AccessError:
                         granted_ = false;
                         answer.fail(std::make_exception_ptr(LocationFailed(LocationFailure::denied)));
                         break;
                       case QGeoPositionInfoSource::ClosedError:
                         answer.fail(std::make_exception_ptr(LocationFailed(LocationFailure::servicesOff)));
                         break;
                       case QGeoPositionInfoSource::UpdateTimeoutError:
                         answer.set(std::nullopt);
                         break;
                       case QGeoPositionInfoSource::UnknownSourceError:
                         answer.fail(std::make_exception_ptr(GeolocationUnavailable()));
                         break;
                       case QGeoPositionInfoSource::NoError:
                         break;
                     }
                   });
  source.requestUpdate();
  // The source may be deleted with the facility while this waits: the
  // context's connections go with it and the caller's time limit ends the wait.
  std::optional<RawPosition> position = co_await answer;
  co_return position;
}

QCoro::Task<std::optional<RawPosition>> QtGeolocationFacility::lastKnownPosition() {
  const QGeoPositionInfo info = sourceOrThrow().lastKnownPosition();
  if (!info.isValid()) co_return std::nullopt;
  co_return rawPositionOf(info);
}

}  // namespace velaro::app
