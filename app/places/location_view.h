#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include "bindings/messaging_records.h"
#include "places/location_settings.h"

// What every view of a received place shows and shares of it.
namespace velaro::app {

// The span the view's map opens on and returns to.
constexpr double kLocationViewMeters = 800;

// The place's name, or "位置" without one.
QString locationTitle(const LocationInfo& location);
// The coordinates and, for a known accuracy, " · 精确到 N 米".
QString locationDetailsLine(const LocationInfo& location);
// The name and the address, those there are.
QStringList locationNameLines(const LocationInfo& location);
// Those lines and the web map link, one a line.
QString locationShareText(const LocationInfo& location, const LocationSettings& settings);
// Linux has no share sheet: a shared text goes to the user's mail program
// as the body of a new mail ("mailto:?body=…").
QUrl textShareUrl(const QString& text);

}  // namespace velaro::app
