/*
 * Checks what becomes of decrypted copies handed to the share folder. Two copies, each made in a
 * temporary folder of its own, are placed one after the other. The first must move out of its
 * folder, and the second must replace it, leaving one readable file.
 */
#include "favorites/favorite_sharing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/private_temp.h"
#include "support/qt_await.h"

namespace velaro::app::favorites {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// A decrypted copy as the favorites make one: alone in a folder of its own
// below the private temporary folder.
QString decryptedCopy(const QString& folderName, const QString& name, const QByteArray& bytes) {
  const QString folder = await(appTempFolder(folderName));
  QFile file(folder + QLatin1Char('/') + name);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  // The bytes reach the disk when the file object goes out of scope and closes, before the caller
  // passes the path on.
  file.write(bytes);
  return file.fileName();
}

TEST(FavoriteSharing, TheShareFolderKeepsOnlyTheFileHandedOnLast) {
  const QString folder = appTempDirectoryPath() + QLatin1Char('/') + QLatin1String(kShareFolderName);
  const QString first = decryptedCopy(QStringLiteral("fav-a"), QStringLiteral("报告.pdf"), "report");
  const QString placed = await(placeInShareFolder(first));
  EXPECT_EQ(placed, folder + QStringLiteral("/报告.pdf"));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(first).path())) << "the copy's own folder goes";

  // The second copy has another name, so a mere overwrite would leave two files and fail the
  // listing below.
  const QString second = decryptedCopy(QStringLiteral("fav-b"), QStringLiteral("notes.txt"), "notes");
  const QString again = await(placeInShareFolder(second));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});
  QFile shared(again);
  ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
  EXPECT_EQ(shared.readAll(), "notes");
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::favorites
