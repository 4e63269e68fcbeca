/*
 * Checks the store that keeps each preference as one file in a folder. Writes are verified on disk
 * with the file helpers and not through the store's own read(), so a mistake in one cannot hide a
 * mistake in the other. Failures come back as false or an empty optional.
 */
#include "preferences/preference_folder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/preferences/preference_files.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::entriesOf;
using velaro::testing::readFile;
using velaro::testing::writeFile;

TEST(PreferenceFolder, ReadsTrimmedContentAndNothingForMissingOrUnreadableFiles) {
  QTemporaryDir dir;
  writeFile(dir.filePath("text_size"), " large\n");
  QDir(dir.path()).mkdir("home_style");  // a folder where a file should be
  const PreferenceFolder folder(dir.path());
  EXPECT_EQ(folder.read("text_size"), "large");
  EXPECT_EQ(folder.read("theme_mode"), std::nullopt);
  EXPECT_EQ(folder.read("home_style"), std::nullopt);
}

TEST(PreferenceFolder, AWriteBeforeTheFolderExistsCreatesIt) {
  QTemporaryDir dir;
  // Neither support nor sorvani exists yet, so the first write has to create both levels.
  const PreferenceFolder folder(dir.filePath("support/sorvani"));
  EXPECT_TRUE(folder.write("theme_mode", "dark"));
  EXPECT_EQ(readFile(dir.filePath("support/sorvani/theme_mode")), "dark");
  EXPECT_TRUE(folder.write("theme_mode", "light"));
  EXPECT_EQ(readFile(dir.filePath("support/sorvani/theme_mode")), "light");
  // The whole file is replaced through a rename; no temporary stays behind.
  EXPECT_EQ(entriesOf(dir.filePath("support/sorvani")), QStringList{"theme_mode"});
}

TEST(PreferenceFolder, AFailedWriteReportsItAndKeepsWhatWasThere) {
  QTemporaryDir dir;
  // A plain file stands where the folder should be, so the folder cannot be created and the file
  // must be left alone.
  writeFile(dir.filePath("not-a-folder"), "x");
  EXPECT_FALSE(PreferenceFolder(dir.filePath("not-a-folder")).write("lang", "en"));
  EXPECT_EQ(readFile(dir.filePath("not-a-folder")), "x");

  // Here the folder is fine, but a subfolder already holds the name the file needs.
  QDir(dir.path()).mkdir("lang");
  EXPECT_FALSE(PreferenceFolder(dir.path()).write("lang", "en"));
  EXPECT_TRUE(QFileInfo(dir.filePath("lang")).isDir());
}

TEST(PreferenceFolder, RemovesFilesAndTellsPresence) {
  QTemporaryDir dir;
  const PreferenceFolder folder(dir.path());
  ASSERT_TRUE(folder.write("prevent_screenshot", "1"));
  EXPECT_TRUE(folder.exists("prevent_screenshot"));
  EXPECT_TRUE(folder.remove("prevent_screenshot"));
  EXPECT_FALSE(folder.exists("prevent_screenshot"));
  // Removing a file that is already gone counts as success, so callers need not look first.
  EXPECT_TRUE(folder.remove("prevent_screenshot"));
}

}  // namespace
}  // namespace velaro::app
