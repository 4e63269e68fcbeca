#pragma once

#include <QList>

#include "screens/settings/settings_rows.h"

namespace velaro::app {

// The phone's settings page, card by card: the device's look (language, text
// size, home style, theme, the identity's notifications), the screen
// protection and automatic acceptance switches, the cache, help, the
// agreements, the identity's rows and the "退出身份" card. The identity's
// rows exist only with a current identity.
QList<SettingsRow> mobileSettingsRows(const SettingsRowInputs& inputs);

}  // namespace velaro::app
