#pragma once

#include <optional>

#include "l10n/lang.h"
#include "preferences/change_counter.h"
#include "preferences/preference_folder.h"

namespace velaro::app {

// The language the user chose in the settings, kept in the preference file
// "lang"; none means following the system's locale. Once chosen, the file
// always holds a name: there is no way back to following the system.
// UI thread only.
class LanguagePreference {
 public:
  explicit LanguagePreference(const PreferenceFolder& folder) : folder_(folder) {}

  // Reads the file once at start-up; a missing or unreadable file, or one that
  // names no language, leaves the choice as it is.
  void load();
  // Makes the language the chosen one: listeners hear of it at once, then the
  // file is written (a failed write keeps the choice for this run).
  void set(Lang lang);

  std::optional<Lang> chosenLang() const { return chosen_; }
  // The locale the application asks for: the chosen language's, or none.
  std::optional<QLocale> chosenLocale() const;
  const ChangeCounter& langChanged() const { return changed_; }

 private:
  const PreferenceFolder& folder_;
  std::optional<Lang> chosen_;
  ChangeCounter changed_;
};

}  // namespace velaro::app
