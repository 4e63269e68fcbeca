#pragma once

#include <QString>

namespace velaro::app {

// The outside services of location sharing, as the host hands them over (it
// defaults them to the public OpenStreetMap services). An empty origin
// leaves its service unused (no place, no list, no web map page).
struct LocationSettings {
  // The web map page that shows a marked point (an OpenStreetMap website).
  QString webMapPageOrigin;
  // An OpenStreetMap website whose search takes "latitude,longitude": the
  // plain text form of a location.
  QString webMapSearchOrigin;
  // A Nominatim-type reverse geocoder and a Photon-type search service.
  QString reverseGeocoderBaseUrl;
  QString searchServiceBaseUrl;
  // An OpenStreetMap-style tile server: its origin and "/{z}/{x}/{y}.png".
  QString tileUrlTemplate;
  // The reverse-domain identifier the user agent names.
  QString applicationId;
  // Lets the services sit on loopback, for local test servers.
  bool allowLoopback = false;
};

// "SorvaniChat/2.12.21 (" + the application identifier + ")": the user agent
// of every request to the map and place services.
QString placesUserAgent(const LocationSettings& settings);

// The shortest decimal that reads back as the same double, always with a
// fraction part: 20 gives "20.0", 116.3975 stays "116.3975".
QString shortestDecimal(double value);

}  // namespace velaro::app
