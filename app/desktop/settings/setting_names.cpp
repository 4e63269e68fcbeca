/*
 * Maps display settings to their labels. The text is looked up on each call, so a caller that asks
 * again after a language change gets the new wording.
 */
#include "desktop/settings/setting_names.h"

#include "l10n/localisation.h"

namespace velaro::app {

QString textSizeName(TextSize size) {
  switch (size) {
    case TextSize::small: return t(QStringLiteral("小"));
    case TextSize::standard: return t(QStringLiteral("标准"));
    case TextSize::large: return t(QStringLiteral("大"));
    case TextSize::extraLarge: return t(QStringLiteral("特大"));
  }
  // Reached only by a value outside the enum.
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

}  // namespace velaro::app
