#pragma once

#include <QObject>
#include <QString>

#include "screens/settings/choice_pane_list_model.h"
#include "screens/settings/settings_preferences.h"
#include "screens/settings/switch_pane_list_model.h"
#include "state/app_state.h"

namespace velaro::app {

// The language page: the languages in picker order by their own names, the
// chosen language (else the one in force) checked.
ChoicePaneListModel* newLanguagePane(SettingsPreferences preferences, QObject* parent = nullptr);
// The appearance page: follow the system, light, dark.
ChoicePaneListModel* newThemePane(SettingsPreferences preferences, QObject* parent = nullptr);
// The home layout page: classic, the account bar.
ChoicePaneListModel* newHomeStylePane(SettingsPreferences preferences, QObject* parent = nullptr);
// The identity's three notification tones.
SwitchPaneListModel* newNotifyPane(AppState& state, MasterPtr identity, QObject* parent = nullptr);
// The phone's page of them: the tones, the ringtone and the vibration.
SwitchPaneListModel* newIdentityNotifyPane(AppState& state, MasterPtr identity, QObject* parent = nullptr);
// The screen protection and, with an identity, accepting friend requests at once.
SwitchPaneListModel* newPrivacyPane(AppState& state, SettingsPreferences preferences, MasterPtr identity,
                                QObject* parent = nullptr);

// The page of the settings pane key ("settings", name) that the settings
// build themselves: "lang", "theme", "home-style", "notify" and
// "identity-notifications" (both need an identity) and "privacy-settings";
// none for any other name.
QObject* newSettingsPage(AppState& state, SettingsPreferences preferences, const QString& name,
                         QObject* parent = nullptr);

}  // namespace velaro::app
