/*
 * Checks that the text size, home style and theme choices survive a restart through one small file
 * each. A DisplayPreferences object reads the files in load() and writes them in its setters, so a
 * second object over the same folder plays the next start of the app. A default is kept as the
 * absence of a file, and listeners hear of changes through a counter for each preference.
 */
#include "preferences/display_preferences.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/preferences/preference_files.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::readFile;
using velaro::testing::writeFile;

TEST(DisplayPreferences, ReadsEachFileOrFallsBackToItsDefault) {
  struct Case {
    QByteArray textSize, homeStyle, themeMode;
    TextSize expectedSize;
    HomeStyle expectedStyle;
    ThemeMode expectedMode;
  };
  // The first row carries a space and a line break that must be trimmed. The last holds an unknown
  // word, a wrongly cased one and an empty file, and each must give its preference's default.
  const Case cases[] = {
      {" large\n", "accountBar", "dark", TextSize::large, HomeStyle::accountBar, ThemeMode::dark},
      {"extraLarge", "classic", "light", TextSize::extraLarge, HomeStyle::classic, ThemeMode::light},
      {"huge", "Classic", "", TextSize::standard, HomeStyle::classic, ThemeMode::system},
  };
  for (const Case& c : cases) {
    // A new folder for each row, so nothing written for the row before can be read.
    QTemporaryDir dir;
    writeFile(dir.filePath("text_size"), c.textSize);
    writeFile(dir.filePath("home_style"), c.homeStyle);
    writeFile(dir.filePath("theme_mode"), c.themeMode);
    const PreferenceFolder folder(dir.path());
    DisplayPreferences preferences(folder);
    preferences.load();
    EXPECT_EQ(preferences.textSize(), c.expectedSize) << c.textSize.toStdString();
    EXPECT_EQ(preferences.homeStyle(), c.expectedStyle) << c.homeStyle.toStdString();
    EXPECT_EQ(preferences.themeMode(), c.expectedMode) << c.themeMode.toStdString();
  }
  // With no files at all, loading must still succeed.
  QTemporaryDir empty;
  const PreferenceFolder folder(empty.path());
  DisplayPreferences preferences(folder);
  preferences.load();
  EXPECT_EQ(preferences.textSize(), TextSize::standard);
  EXPECT_EQ(preferences.homeStyle(), HomeStyle::classic);
  EXPECT_EQ(preferences.themeMode(), ThemeMode::system);
}

TEST(DisplayPreferences, AChoiceNotifiesThenWritesOrDeletesItsFile) {
  QTemporaryDir dir;
  const PreferenceFolder folder(dir.path());
  DisplayPreferences preferences(folder);
  int textSizeHeard = 0;
  int themeHeard = 0;
  // The counters belong to this object, so loading nextStart and thirdStart later does not add to
  // them.
  QObject::connect(&preferences.textSizeChanged(), &ChangeCounter::changed, [&] { ++textSizeHeard; });
  QObject::connect(&preferences.themeModeChanged(), &ChangeCounter::changed, [&] { ++themeHeard; });

  preferences.setTextSize(TextSize::small);
  // Read straight after the setter: the write has to be finished by the time it returns.
  EXPECT_EQ(readFile(dir.filePath("text_size")), "small");
  preferences.setHomeStyle(HomeStyle::accountBar);
  preferences.setThemeMode(ThemeMode::dark);
  EXPECT_EQ(readFile(dir.filePath("home_style")), "accountBar");
  EXPECT_EQ(readFile(dir.filePath("theme_mode")), "dark");

  // Shares only the folder with the first object, so its values must have come from the files.
  DisplayPreferences nextStart(folder);
  nextStart.load();
  EXPECT_EQ(nextStart.textSize(), TextSize::small);
  EXPECT_EQ(nextStart.homeStyle(), HomeStyle::accountBar);
  EXPECT_EQ(nextStart.themeMode(), ThemeMode::dark);

  // Choosing a default deletes the file, and the next start reads the default.
  preferences.setTextSize(TextSize::standard);
  preferences.setThemeMode(ThemeMode::system);
  EXPECT_EQ(readFile(dir.filePath("text_size")), "(missing)");
  EXPECT_EQ(readFile(dir.filePath("theme_mode")), "(missing)");
  DisplayPreferences thirdStart(folder);
  thirdStart.load();
  EXPECT_EQ(thirdStart.textSize(), TextSize::standard);
  EXPECT_EQ(thirdStart.themeMode(), ThemeMode::system);

  // Two choices were made for each: small then standard, dark then system. The home style was
  // chosen once.
  EXPECT_EQ(textSizeHeard, 2);
  EXPECT_EQ(themeHeard, 2);
  EXPECT_EQ(preferences.homeStyleChanged().value(), 1);
}

TEST(DisplayPreferences, AFailedWriteKeepsTheChoiceForThisRun) {
  QTemporaryDir dir;
  // A folder with the file's name makes the write fail.
  QDir(dir.path()).mkdir("text_size");
  const PreferenceFolder folder(dir.path());
  DisplayPreferences preferences(folder);
  preferences.setTextSize(TextSize::large);
  // The setter does not throw, and the value in memory and its counter move on as if the write had
  // worked.
  EXPECT_EQ(preferences.textSize(), TextSize::large);
  EXPECT_EQ(preferences.textSizeChanged().value(), 1);
}

TEST(DisplayPreferences, ScalesTheSystemsTextScaleByTheChosenSize) {
  QTemporaryDir dir;
  const PreferenceFolder folder(dir.path());
  DisplayPreferences preferences(folder);
  // Nothing has been chosen, so the standard size's factor of 1 lets the system's 1.5 through
  // unchanged.
  EXPECT_DOUBLE_EQ(preferences.scaledTextScale(1.5), 1.5);
  preferences.setTextSize(TextSize::large);
  // The two scales multiply, so a chosen size works on top of the system's setting and does not
  // replace it.
  EXPECT_DOUBLE_EQ(preferences.scaledTextScale(1.5), 1.5 * scaleFactor(TextSize::large));
  // Pins the order of the sizes and leaves their exact factors free to change.
  EXPECT_LT(scaleFactor(TextSize::small), 1.0);
  EXPECT_GT(scaleFactor(TextSize::extraLarge), scaleFactor(TextSize::large));
}

}  // namespace
}  // namespace velaro::app
