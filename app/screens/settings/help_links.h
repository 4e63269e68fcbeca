#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include "places/location_links.h"
#include "runtime/clock.h"

namespace velaro::app {

// The help and agreement pages the settings open, and the support address.
// The welcome page's agreement links are the same two addresses.
struct HelpLinks {
  QString tutorial;
  QString userAgreement;
  QString privacyPolicy;
  QString supportEmail;
};

// This application's own addresses.
HelpLinks sorvaniHelpLinks();

// Opens the page in three tries at most, 300 ms before the second and
// 600 ms before the third; an address that does not parse counts as a failed
// try. Shows nothing when all three fail; never throws.
QCoro::Task<void> openInAppUrl(UrlLauncher& browser, Clock& clock, QString address);

}  // namespace velaro::app
