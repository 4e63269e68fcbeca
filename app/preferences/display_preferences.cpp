/*
 * Binds three display choices to their preference files and turns a text size into a scale factor.
 * Each choice starts at its default until load() reads its file.
 */
#include "preferences/display_preferences.h"

namespace velaro::app {

double scaleFactor(TextSize size) {
  switch (size) {
    case TextSize::small:
      return 0.875;
    case TextSize::standard:
      return 1.0;
    case TextSize::large:
      return 1.15;
    case TextSize::extraLarge:
      return 1.3;
  }
  // Reached only by a value outside the enumeration.
  return 1.0;
}

// The quoted names are what the files store, so renaming one makes a saved choice read as the
// default. The folder is held by reference and must outlive this object.
DisplayPreferences::DisplayPreferences(const PreferenceFolder& folder)
    : textSize_(folder, QStringLiteral("text_size"),
                {{{TextSize::small, "small"},
                  {TextSize::standard, "standard"},
                  {TextSize::large, "large"},
                  {TextSize::extraLarge, "extraLarge"}}},
                TextSize::standard),
      homeStyle_(folder, QStringLiteral("home_style"),
                 {{{HomeStyle::classic, "classic"}, {HomeStyle::accountBar, "accountBar"}}}, HomeStyle::classic),
      themeMode_(folder, QStringLiteral("theme_mode"),
                 {{{ThemeMode::system, "system"}, {ThemeMode::light, "light"}, {ThemeMode::dark, "dark"}}},
                 ThemeMode::system) {}

void DisplayPreferences::load() {
  textSize_.load();
  homeStyle_.load();
  themeMode_.load();
}

}  // namespace velaro::app
