#pragma once

#include "l10n/lang.h"
#include "l10n/language_preference.h"
#include "preferences/display_preferences.h"
#include "preferences/secure_screen.h"

namespace velaro::app {

// The device-wide preferences the settings show and change: the language,
// the text size and theme mode, and the screen protection. The three objects
// belong to the application and outlive every page. UI thread only.
struct SettingsPreferences {
  LanguagePreference& language;
  DisplayPreferences& display;
  SecureScreen& screen;

  // The chosen language, else the one in force.
  Lang shownLang() const;
  // Stores the language and switches the interface to it at once.
  void setLang(Lang lang) const;
};

}  // namespace velaro::app
