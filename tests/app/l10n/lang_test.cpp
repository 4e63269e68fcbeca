/*
 * Checks the mapping between system locales, the app's languages and their stored names. Anything
 * without a language of its own ends up as English.
 */
#include "l10n/lang.h"

#include <gtest/gtest.h>

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

TEST(Lang, LocalesOfTheSystemMapToALanguage) {
  // For Chinese the region or script picks the traditional form, and plain "zh" is simplified.
  // "in" is the old code for Indonesian and is still understood, whereas "iw", the old code for
  // Hebrew, falls back to English.
  const std::pair<QString, Lang> cases[] = {
      {"zh-TW", Lang::hant}, {"zh_HK", Lang::hant}, {"zh-MO", Lang::hant}, {"zh-Hant", Lang::hant},
      {"zh-CN", Lang::hans}, {"zh", Lang::hans},    {"zh-SG", Lang::hans}, {"in", Lang::id},
      {"id-ID", Lang::id},   {"ja_JP", Lang::ja},   {"pt-BR", Lang::pt},   {"sv", Lang::en},
      {"iw", Lang::en},      {"C", Lang::en},
  };
  for (const auto& [name, lang] : cases) {
    EXPECT_EQ(langOf(QLocale(name)), lang) << name.toStdString();
  }
}

TEST(Lang, EachLanguageRoundTripsThroughItsNameAndLocale) {
  for (Lang lang : kAllLangs) {
    EXPECT_EQ(langNamed(langName(lang)), lang);
    // A language whose locale mapped elsewhere would turn into another one when its locale is read
    // back.
    EXPECT_EQ(langOf(langLocale(lang)), lang) << langName(lang).toStdString();
  }
  // Names are matched with their case, and an unknown or empty name gives none, not a default.
  EXPECT_EQ(langNamed("HANS"), std::nullopt);
  EXPECT_EQ(langNamed(""), std::nullopt);
  EXPECT_EQ(langLocale(Lang::hant).script(), QLocale::TraditionalChineseScript);
  EXPECT_EQ(langLocale(Lang::hans).script(), QLocale::SimplifiedChineseScript);
  EXPECT_EQ(langLocale(Lang::ar).language(), QLocale::Arabic);
}

TEST(Lang, NativeNamesAreThePickersTexts) {
  EXPECT_EQ(nativeName(Lang::hans), "简体中文");
  EXPECT_EQ(nativeName(Lang::hant), "繁體中文");
  EXPECT_EQ(nativeName(Lang::vi), "Tiếng Việt");
  EXPECT_EQ(nativeName(Lang::pl), "Polski");
}

}  // namespace
}  // namespace velaro::app
