#pragma once

#include "preferences/choice_preference.h"

namespace velaro::app {

enum class TextSize { small, standard, large, extraLarge };
enum class HomeStyle { classic, accountBar };
enum class ThemeMode { system, light, dark };

// The factor by which a text size multiplies the system's text scale.
double scaleFactor(TextSize size);

// The text size, home style and theme mode, each in its preference file
// ("text_size", "home_style", "theme_mode"). Read once before the first
// screen, changed by the settings screens. Owned by the application object;
// UI thread only.
class DisplayPreferences {
 public:
  explicit DisplayPreferences(const PreferenceFolder& folder);

  // Reads text size, home style and theme mode, in this order.
  void load();

  TextSize textSize() const { return textSize_.value(); }
  HomeStyle homeStyle() const { return homeStyle_.value(); }
  ThemeMode themeMode() const { return themeMode_.value(); }
  void setTextSize(TextSize size) { textSize_.set(size); }
  void setHomeStyle(HomeStyle style) { homeStyle_.set(style); }
  void setThemeMode(ThemeMode mode) { themeMode_.set(mode); }

  const ChangeCounter& textSizeChanged() const { return textSize_.changed(); }
  const ChangeCounter& homeStyleChanged() const { return homeStyle_.changed(); }
  const ChangeCounter& themeModeChanged() const { return themeMode_.changed(); }

  // The text scale to use: the system's (1 when it sets none) times the
  // chosen size's factor.
  double scaledTextScale(double systemScale) const { return systemScale * scaleFactor(textSize()); }

 private:
  ChoicePreference<TextSize, 4> textSize_;
  ChoicePreference<HomeStyle, 2> homeStyle_;
  ChoicePreference<ThemeMode, 3> themeMode_;
};

}  // namespace velaro::app
