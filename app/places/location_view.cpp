/*
 * Builds the lines a view of a received place shows and the text and mail address that share it.
 */
#include "places/location_view.h"

#include <cmath>

#include "l10n/localisation.h"
#include "places/location_links.h"

namespace velaro::app {

QString locationTitle(const LocationInfo& location) {
  return location.name.isEmpty() ? t(QStringLiteral("位置")) : location.name;
}

QString locationDetailsLine(const LocationInfo& location) {
  QString line = coordinatesText(location);
  // Zero means the accuracy is unknown; 12.6 shows as 13.
  if (location.accuracy > 0) {
    line += QStringLiteral(" · ") + t(QStringLiteral("精确到 {p0} 米"),
                                      {{QStringLiteral("p0"), QString::number(std::llround(location.accuracy))}});
  }
  return line;
}

QStringList locationNameLines(const LocationInfo& location) {
  QStringList lines;
  if (!location.name.isEmpty()) lines << location.name;
  if (!location.addr.isEmpty()) lines << location.addr;
  return lines;
}

QString locationShareText(const LocationInfo& location, const LocationSettings& settings) {
  QStringList lines = locationNameLines(location);
  // The link comes last, and is the only line for a place without name and address.
  lines << locationFallbackUrl(location, settings);
  return lines.join(QLatin1Char('\n'));
}

QUrl textShareUrl(const QString& text) {
  // Encoding keeps '&', '#' and line breaks inside the body: "a&b" becomes "a%26b" and does not
  // start a new mail field.
  return QUrl::fromEncoded("mailto:?body=" + QUrl::toPercentEncoding(text), QUrl::StrictMode);
}

}  // namespace velaro::app
