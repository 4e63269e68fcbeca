#pragma once

#include <QString>
#include <array>

#include "preferences/display_preferences.h"

namespace velaro::app {

// The text sizes in their order, as the size slider's stops run.
inline constexpr std::array kTextSizes{TextSize::small, TextSize::standard, TextSize::large, TextSize::extraLarge};
inline constexpr std::array kThemeModes{ThemeMode::system, ThemeMode::light, ThemeMode::dark};

// "小", "标准", "大" or "特大", localised.
QString textSizeName(TextSize size);
// "跟随系统", "浅色" or "深色", localised.
QString themeModeName(ThemeMode mode);

}  // namespace velaro::app
