#pragma once

#include <QStringList>

#include "ui/host_handover.h"

namespace velaro::host {

// The command line of SorvaniChat:
//   --data-dir DIR   the app's data folder (default: the platform's)
//   --relay HOST     the relay host with ":port" (default: localhost:8443)
//   --relay-ca FILE  the only CA trusted for that relay (default: the local
//                    relay's CA that scripts/run makes, when it exists)
//   --mobile         the mobile presentation in a phone-sized window
// and the map and place services, each an http(s) address:
//   --map-tiles URL-TEMPLATE   a tile server's ".../{z}/{x}/{y}.png"
//   --place-search URL         a Photon-type search service
//   --reverse-geocoder URL     a Nominatim-type reverse geocoder
//   --web-map-page URL         an OpenStreetMap-type web map: a marked point
//   --web-map-search URL       the same kind of map: a place's text form
// Each service is, in this order of precedence, the option, the line of the
// data folder's settings file (settings_file.h) of the same name, or the
// public OpenStreetMap service; an empty value turns it off, and a value
// that is no such address is refused with a warning. Anything else is
// ignored.
app::LaunchSettings parseLaunchOptions(const QStringList& arguments);

// The data folder the settings name, or the platform's when they name none.
QString effectiveDataFolder(const app::LaunchSettings& settings);

}  // namespace velaro::host
