#include "store/private_temp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/file_error.h"
#include "store/store_folders.h"
#include "store_fixture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

constexpr QFileDevice::Permissions kForOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;

// What the machine's other users may do with it.
QFileDevice::Permissions forOthers(const QString& path) { return QFileInfo(path).permissions() & kForOthers; }

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PrivateTemp, FoldersAndFilesBelowTheRuntimeFolderAreTheUsersOwn) {
  const QString top = appTempDirectoryPath();
  const QString shared = QFileInfo(top).absolutePath();
  EXPECT_EQ(QFileInfo(shared).absolutePath(),
            QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR")).absoluteFilePath());
  EXPECT_EQ(forOthers(shared), QFileDevice::Permissions());

  // A folder the umask made open is closed again, and so is a missing parent.
  const QString voice = top + "/voice";
  ASSERT_TRUE(QDir().mkpath(voice));
  QFile::setPermissions(voice,
                        QFileInfo(voice).permissions() | QFileDevice::ReadOther | QFileDevice::ExeOther);
  ASSERT_NE(forOthers(voice), QFileDevice::Permissions());
  EXPECT_EQ(await(appTempFolder("voice")), voice);
  makePrivateFolder(top + "/media/item");
  for (const QString& folder : {top, voice, top + "/media", top + "/media/item"}) {
    SCOPED_TRACE(folder.toStdString());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(forOthers(folder), QFileDevice::Permissions());
  }

  const QString clip = voice + "/a.m4a";
  writePrivateFile(clip, "clip");
  EXPECT_EQ(contents(clip), "clip");
  EXPECT_EQ(QFileInfo(clip).permissions() & (kForOthers | QFileDevice::ExeOwner), QFileDevice::Permissions());

  // A file already there is neither replaced nor removed.
  try {
    writePrivateFile(clip, "other");
    ADD_FAILURE() << "an existing file was written";
  } catch (const FileError& failure) {
    EXPECT_TRUE(QString::fromUtf8(failure.what()).contains(clip));
  }
  EXPECT_EQ(contents(clip), "clip");
  EXPECT_THROW(writePrivateFile(top + "/missing/b.bin", "x"), FileError);
  EXPECT_FALSE(QFileInfo::exists(top + "/missing"));

  // The sweep takes this process's folder and those of copies no longer
  // running, never one of a running copy (process 1 always runs).
  const QString running = shared + "/1";
  const QString ended = shared + "/2147483647";
  for (const QString& folder : {running, ended}) makePrivateFolder(folder + "/voice");
  await(sweepAppTemp());
  EXPECT_FALSE(QFileInfo::exists(top));
  EXPECT_TRUE(QFileInfo::exists(running + "/voice"));
  EXPECT_FALSE(QFileInfo::exists(ended));
  removeFolder(running);
  await(sweepAppTemp());
  EXPECT_EQ(await(appTempDirectory()), top);
  EXPECT_TRUE(QDir(top).isEmpty());
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
