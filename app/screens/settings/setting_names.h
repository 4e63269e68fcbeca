#pragma once

#include <QString>
#include <array>

#include "preferences/display_preferences.h"

namespace velaro::app {

// The text sizes in their order, as the size slider's stops run.
inline constexpr std::array kTextSizes{TextSize::small, TextSize::standard, TextSize::large, TextSize::extraLarge};
inline constexpr std::array kThemeModes{ThemeMode::system, ThemeMode::light, ThemeMode::dark};
inline constexpr std::array kHomeStyles{HomeStyle::classic, HomeStyle::accountBar};

// The keys of the switches both the privacy page and the phone's list show.
inline constexpr QLatin1String kPreventScreenshotKey{"prevent-screenshot"};
inline constexpr QLatin1String kAutoAcceptKey{"identity-auto-accept"};

// "小", "标准", "大" or "特大", localised.
QString textSizeName(TextSize size);
// "跟随系统", "浅色" or "深色", localised.
QString themeModeName(ThemeMode mode);
// "经典" or "标签页", localised.
QString homeStyleName(HomeStyle style);
// The line under "防止截屏": what it does, or that this platform refused it.
QString preventScreenshotNote(bool refused);

}  // namespace velaro::app
