/*
 * Turns the host's launch settings into location settings, working out from the service URLs
 * whether loopback hosts may be reached.
 */
#include "root/launch_places.h"

#include <QHostAddress>
#include <QUrl>

namespace velaro::app {
namespace {

const QString kApplicationId = QStringLiteral("chat.sorvani.desktop");

// Compares text only and resolves no names: "localhost" or a literal loopback IP passes, while an
// empty URL or any other host name does not.
bool namesLoopbackHost(const QString& url) {
  const QString host = QUrl(url).host();
  return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

}  // namespace

LocationSettings placeSettingsOfLaunch(const LaunchSettings& launch) {
  LocationSettings places;
  places.tileUrlTemplate = launch.mapTiles;
  places.searchServiceBaseUrl = launch.placeSearch;
  places.reverseGeocoderBaseUrl = launch.reverseGeocoder;
  places.webMapPageOrigin = launch.webMapPage;
  places.webMapSearchOrigin = launch.webMapSearch;
  places.applicationId = kApplicationId;
  // One loopback service is enough to set the flag for all; the two web map origins are not
  // considered.
  places.allowLoopback = namesLoopbackHost(launch.mapTiles) || namesLoopbackHost(launch.placeSearch) ||
                         namesLoopbackHost(launch.reverseGeocoder);
  return places;
}

}  // namespace velaro::app
