/*
 * Gives the display settings their localised names and picks the note under the screenshot switch;
 * the text is translated at each call, so a caller must ask again after a language change.
 */
#include "screens/settings/setting_names.h"

#include "l10n/localisation.h"

namespace velaro::app {

// The switch has no default, so a compiler can warn when a new size lacks a name; a value outside
// the enum gives an empty string.
QString textSizeName(TextSize size) {
  switch (size) {
    case TextSize::small: return t(QStringLiteral("小"));
    case TextSize::standard: return t(QStringLiteral("标准"));
    case TextSize::large: return t(QStringLiteral("大"));
    case TextSize::extraLarge: return t(QStringLiteral("特大"));
  }
  return {};
}

QString themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::system: return t(QStringLiteral("跟随系统"));
    case ThemeMode::light: return t(QStringLiteral("浅色"));
    case ThemeMode::dark: return t(QStringLiteral("深色"));
  }
  return {};
}

QString homeStyleName(HomeStyle style) {
  switch (style) {
    case HomeStyle::classic: return t(QStringLiteral("经典"));
    case HomeStyle::accountBar: return t(QStringLiteral("标签页"));
  }
  return {};
}

QString preventScreenshotNote(bool refused) {
  return refused ? t(QStringLiteral("这台电脑的桌面不能防止截屏，截屏和录屏不受限制"))
                 : t(QStringLiteral("打开后，整个 App 不能截屏和录屏"));
}

}  // namespace velaro::app
