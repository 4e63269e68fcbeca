/*
 * Checks that the chosen language is kept in a file named lang in the preference folder. Loading
 * reads it, setting writes it and notifies listeners, and no valid choice means that the system's
 * language is followed.
 */
#include "l10n/language_preference.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/preferences/preference_files.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::readFile;
using velaro::testing::writeFile;

TEST(LanguagePreference, ReadsTheChosenLanguageOrFollowsTheSystem) {
  // Surrounding white space is ignored. An unknown name or an empty file counts as no choice and
  // is not an error.
  const std::pair<QByteArray, std::optional<Lang>> cases[] = {
      {" hant\n", Lang::hant}, {"en", Lang::en}, {"klingon", std::nullopt}, {"", std::nullopt}};
  for (const auto& [content, expected] : cases) {
    QTemporaryDir dir;
    writeFile(dir.filePath("lang"), content);
    PreferenceFolder folder(dir.path());
    LanguagePreference preference(folder);
    preference.load();
    EXPECT_EQ(preference.chosenLang(), expected) << content.toStdString();
  }
  // Here the file itself is missing, which has the same result as an empty one.
  QTemporaryDir empty;
  PreferenceFolder folder(empty.path());
  LanguagePreference preference(folder);
  preference.load();
  EXPECT_EQ(preference.chosenLang(), std::nullopt);
  EXPECT_EQ(preference.chosenLocale(), std::nullopt);
}

TEST(LanguagePreference, AChoiceNotifiesAndLastsIntoTheNextStart) {
  QTemporaryDir dir;
  // The support folder does not exist yet on a first start.
  PreferenceFolder folder(dir.filePath("support/app"));
  LanguagePreference preference(folder);
  std::vector<int> heard;
  QObject::connect(&preference.langChanged(), &ChangeCounter::changed, [&](int value) {
    heard.push_back(value);
    // Checked inside the handler because listeners read the preference when they are notified: the
    // new value has to be in place before the signal goes out.
    EXPECT_EQ(preference.chosenLang(), Lang::ja);
  });
  preference.set(Lang::ja);
  EXPECT_EQ(heard, std::vector<int>{1});
  // Writing has created both missing folder levels, and the file holds the bare name without a
  // line end.
  EXPECT_EQ(readFile(dir.filePath("support/app/lang")), "ja");
  EXPECT_EQ(preference.chosenLocale()->language(), QLocale::Japanese);

  // A second object on the same folder shares no memory with the first, so its value can come only
  // from the file.
  LanguagePreference nextStart(folder);
  nextStart.load();
  EXPECT_EQ(nextStart.chosenLang(), Lang::ja);
}

}  // namespace
}  // namespace velaro::app
