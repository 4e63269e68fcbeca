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
// Anything else is ignored.
app::LaunchSettings parseLaunchOptions(const QStringList& arguments);

// The data folder the settings name, or the platform's when they name none.
QString effectiveDataFolder(const app::LaunchSettings& settings);

}  // namespace velaro::host
