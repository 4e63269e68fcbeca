#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

#include "bindings/messaging_records.h"
#include "places/location_settings.h"

// The text forms and outside links of a shared location.
namespace velaro::app {

// Opens addresses in the user's browser or another outside application.
class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // Whether the address could be opened; never throws.
  virtual QCoro::Task<bool> openExternal(QUrl url) = 0;
};

// Through QDesktopServices.
class DesktopUrlLauncher final : public UrlLauncher {
 public:
  QCoro::Task<bool> openExternal(QUrl url) override;
};

struct MapOpener {
  QString label;
  std::function<QCoro::Task<bool>()> open;
};

// The name cut to 100 code points and the address to 200, nothing appended.
LocationInfo clipLocation(const LocationInfo& location);
// The plain text form of a location: the web map's search of the point,
// origin + "/search?query=" + lat,lng with 6 decimals, a link that opens an
// OpenStreetMap-type map there; without a web map, the coordinates text.
QString locationFallbackUrl(const LocationInfo& location, const LocationSettings& settings);
// "lat, lng" with 6 decimals, as copied to the clipboard.
QString coordinatesText(const LocationInfo& location);
// The map applications that can show the location: here only the browser.
// The launcher outlives the openers.
QList<MapOpener> mapOpeners(const LocationInfo& location, const LocationSettings& settings, UrlLauncher& launcher);

}  // namespace velaro::app
