#include "screens/settings/settings_preferences.h"

#include "l10n/localisation.h"

namespace velaro::app {

Lang SettingsPreferences::shownLang() const { return language.chosenLang().value_or(currentLang()); }

void SettingsPreferences::setLang(Lang lang) const {
  // Texts looked up while the listeners rebuild come out in the new language.
  setCurrentLang(lang);
  language.set(lang);
}

}  // namespace velaro::app
