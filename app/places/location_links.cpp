/*
 * Turns a location into clipped fields, plain text and links, and builds the opener that shows it
 * in a browser. The fallback text uses six fixed decimals, while the map page link uses the
 * shortest exact ones. An empty origin switches off the link that depends on it.
 */
#include "places/location_links.h"

#include <QDesktopServices>

#include "l10n/localisation.h"

namespace velaro::app {
namespace {

constexpr qsizetype kMaxNameCodePoints = 100;
constexpr qsizetype kMaxAddressCodePoints = 200;

// Walks UTF-16 units but counts code points, so a cut never splits a surrogate pair: with count 1,
// an emoji of two units is kept whole. A lone surrogate counts as one.
QString firstCodePoints(const QString& text, qsizetype count) {
  qsizetype units = 0;
  for (qsizetype seen = 0; units < text.size() && seen < count; ++seen) {
    units += text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate() ? 2 : 1;
  }
  return text.left(units);
}

QString sixDecimals(double value) { return QString::number(value, 'f', 6); }

// A coroutine of its own, so that nothing of the opener's closure is needed
// once it runs.
QCoro::Task<bool> openIfConfigured(UrlLauncher& launcher, QUrl page, bool configured) {
  // Without a page origin the link has no host, so the launcher is not called.
  if (!configured) co_return false;
  co_return co_await launcher.openExternal(page);
}

}  // namespace

QString shortestDecimal(double value) {
  // The 'f' format keeps small values out of exponent form; whole numbers come without a point,
  // hence the next step.
  QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
  if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text;
}

QCoro::Task<bool> DesktopUrlLauncher::openExternal(QUrl url) { co_return QDesktopServices::openUrl(url); }

LocationInfo clipLocation(const LocationInfo& location) {
  LocationInfo out = location;
  out.name = firstCodePoints(location.name, kMaxNameCodePoints);
  out.addr = firstCodePoints(location.addr, kMaxAddressCodePoints);
  return out;
}

QString locationFallbackUrl(const LocationInfo& location, const LocationSettings& settings) {
  if (settings.webMapSearchOrigin.isEmpty()) return coordinatesText(location);
  return settings.webMapSearchOrigin + QStringLiteral("/search?query=") + sixDecimals(location.lat) +
         QLatin1Char(',') + sixDecimals(location.lng);
}

QString coordinatesText(const LocationInfo& location) {
  return sixDecimals(location.lat) + QStringLiteral(", ") + sixDecimals(location.lng);
}

QList<MapOpener> mapOpeners(const LocationInfo& location, const LocationSettings& settings, UrlLauncher& launcher) {
  const QString lat = shortestDecimal(location.lat);
  const QString lng = shortestDecimal(location.lng);
  // The query places the marker and the fragment sets zoom and centre: 20 and 116.3975 give
  // "/?mlat=20.0&mlon=116.3975#map=17/20.0/116.3975".
  const QUrl page(settings.webMapPageOrigin + QStringLiteral("/?mlat=") + lat + QStringLiteral("&mlon=") + lng +
                  QStringLiteral("#map=17/") + lat + QLatin1Char('/') + lng);
  const bool configured = !settings.webMapPageOrigin.isEmpty();
  return {MapOpener{t(QStringLiteral("在浏览器中打开")),
                    [&launcher, page, configured] { return openIfConfigured(launcher, page, configured); }}};
}

}  // namespace velaro::app
