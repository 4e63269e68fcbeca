#pragma once

#include <QColor>
#include <QString>

// The letter icon that stands for a site without a known icon, and the
// colour of addresses.
namespace velaro::app::chat {

// The first character of the site name, upper-cased; "?" without one.
QString siteLetter(const QString& address);
// One of eight colours, the same for every address of a site.
QColor siteLetterColor(const QString& address);
QColor linkColor(bool dark);

}  // namespace velaro::app::chat
