/*
 * Received chat files go through classification, opening, saving and naming here, against real
 * files in temporary folders. Opening leads from raw bytes, through a question for risky files, to
 * a copy on disk, which a fake hand-off receives in place of the system; its answer decides the
 * fallback and whether the copy stays. Saving runs a decrypt step, a target picker and a copy, and
 * the decrypted folder goes whatever the outcome. The other tests check that a received name
 * cannot pick its own folder, and where pictures, documents and videos land.
 */
#include <gtest/gtest.h>
#include <sys/time.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "media/chat_file_opener.h"
#include "media/chat_file_saving.h"
#include "media/gallery_saver.h"
#include "media/save_proposal.h"
#include "test_image.h"
#include "runtime/virtual_clock.h"
#include "store/file_error.h"
#include "support/qt_await.h"

namespace velaro::app::media {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

MediaInfo fileNamed(const char* name, const char* mime = "") {
  MediaInfo media;
  media.name = QString::fromUtf8(name);
  media.mime = QString::fromUtf8(mime);
  return media;
}

// Either the MIME type or the suffix can settle a kind: "notes" is text by its type, "subs.SRT" by
// its suffix despite the capitals. In these rows the opener gets a MIME type only where the name
// has no suffix and the type says more than application/octet-stream, so "scan" passes
// application/pdf on and "photo.jpg" passes nothing.
TEST(ChatFileKinds, TextPdfExecutableAndTheOpenersMimeType) {
  struct Case {
    const char* name;
    const char* mime;
    bool text;
    bool pdf;
    bool executable;
    std::optional<QString> openerMime;
  };
  const Case cases[] = {
      {"notes", "text/plain", true, false, false, QStringLiteral("text/plain")},
      {"report.pdf", "application/octet-stream", false, true, false, std::nullopt},
      {"scan", "application/pdf", false, true, false, QStringLiteral("application/pdf")},
      {"subs.SRT", "", true, false, false, std::nullopt},
      {"setup.exe", "application/octet-stream", false, false, true, std::nullopt},
      {"launch.desktop", "", false, false, true, std::nullopt},
      {"run-me", "application/x-shellscript", false, false, true, QStringLiteral("application/x-shellscript")},
      {"blob", "application/octet-stream", false, false, false, std::nullopt},
      {"photo.jpg", "image/jpeg", false, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const MediaInfo media = fileNamed(c.name, c.mime);
    EXPECT_EQ(isTextFile(media), c.text) << c.name;
    EXPECT_EQ(isPdfFile(media), c.pdf) << c.name;
    EXPECT_EQ(isExecutableFile(media), c.executable) << c.name;
    EXPECT_EQ(openerMimeType(media), c.openerMime) << c.name;
  }
}

// The opener's callbacks capture this and use temp, answer and the recording fields. The opener is
// declared last so that it is built after those members and destroyed before them.
class ChatFileOpenerTest : public ::testing::Test {
 protected:
  // The virtual clock starts at the real time because the ages of copies are measured against
  // timestamps from the file system, which know nothing of a clock that starts elsewhere.
  ChatFileOpenerTest()
      : clock(QDateTime::currentMSecsSinceEpoch()),
        opener(
            clock, [this]() -> QCoro::Task<QString> { co_return temp.path(); },
            [this](QString path, std::optional<QString> mime) -> QCoro::Task<OpenResult> {
              handed.push_back({path, mime});
              QFile file(path);
              // Permissions and bytes are read during the hand-off, as the copy may be gone once
              // openBytes returns, for instance after a noApp answer.
              seenPermissions = QFileInfo(path).permissions();
              folderPermissions = QFileInfo(QFileInfo(path).absolutePath()).permissions();
              if (file.open(QIODevice::ReadOnly)) seenBytes = file.readAll();
              co_return OpenResult{answer, {}};
            }) {}

  QString openFolder() const { return temp.path() + "/file_open"; }
  // Counts folders, not files, since each copy gets a folder of its own. A missing open folder
  // gives an empty list too.
  QStringList copies() const { return QDir(openFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

  QTemporaryDir temp;
  VirtualClock clock;
  // Read at each hand-off, so a test sets it before calling openBytes.
  OpenResult::Kind answer = OpenResult::Kind::done;
  std::vector<std::pair<QString, std::optional<QString>>> handed;
  QByteArray seenBytes;
  QFileDevice::Permissions seenPermissions;
  QFileDevice::Permissions folderPermissions;
  ChatFileOpener opener;
};

// Masking with these bits drops the owner's permissions, so a result of zero means that neither
// the group nor others have access.
constexpr auto kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

TEST_F(ChatFileOpenerTest, ACopyOnlyTheUserCanReadIsHandedOnUnderItsSafeName) {
  EXPECT_EQ(await(opener.openBytes("%PDF", fileNamed("../re:port.pdf", "application/pdf"), {})), OpenFallback::none);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_TRUE(handed[0].first.startsWith(openFolder() + "/"));
  // The slash and the colon each become an underscore while the dots stay, so "../re:port.pdf"
  // turns into one plain file name that cannot climb out of its folder.
  EXPECT_EQ(QFileInfo(handed[0].first).fileName(), ".._re_port.pdf");
  EXPECT_EQ(QFileInfo(QFileInfo(handed[0].first).absolutePath()).absolutePath(), openFolder())
      << "the copy lies in a folder of its own directly below the open folder";
  // The name keeps its .pdf suffix, so no type is passed even though application/pdf was declared.
  EXPECT_EQ(handed[0].second, std::nullopt);
  EXPECT_EQ(seenBytes, "%PDF");
  EXPECT_EQ(seenPermissions & kOthers, QFileDevice::Permissions());
  EXPECT_EQ(folderPermissions & kOthers, QFileDevice::Permissions());
  EXPECT_EQ(QFileInfo(openFolder()).permissions() & kOthers, QFileDevice::Permissions());
  EXPECT_TRUE(QFile::exists(handed[0].first)) << "the other application reads it later";
}

TEST_F(ChatFileOpenerTest, WhatTheSystemCannotOpenFallsBackAndLeavesNoCopy) {
  answer = OpenResult::Kind::noApp;
  const std::pair<MediaInfo, OpenFallback> cases[] = {
      {fileNamed("notes", "text/plain"), OpenFallback::textViewer},
      {fileNamed("report.pdf"), OpenFallback::pdfViewer},
      {fileNamed("archive.7z"), OpenFallback::saveOffer},
  };
  for (const auto& [media, fallback] : cases) {
    EXPECT_EQ(await(opener.openBytes("x", media, {})), fallback) << media.name.toStdString();
  }
  // The first hand-off belongs to "notes", which has no suffix, so its declared type travels
  // along.
  EXPECT_EQ(handed[0].second, "text/plain");
  EXPECT_TRUE(copies().isEmpty());
}

TEST_F(ChatFileOpenerTest, ExecutablesAndUnplayableVoiceNeedTheUsersYes) {
  std::vector<OpenRisk> asked;
  bool yes = false;
  // The answer is captured by reference, so setting yes later changes what this same callback
  // returns.
  ConfirmOpen confirm = [&](OpenRisk risk) -> QCoro::Task<bool> {
    asked.push_back(risk);
    co_return yes;
  };
  EXPECT_EQ(await(opener.openBytes("MZ", fileNamed("invoice.exe"), confirm)), OpenFallback::declined);
  EXPECT_EQ(await(opener.openBytes("MZ", fileNamed("invoice.exe"), {})), OpenFallback::declined)
      << "without a way to ask, the answer is no";
  EXPECT_EQ(await(opener.openBytes("RIFF", fileNamed("voice_1.wav"), confirm, true)), OpenFallback::declined);
  EXPECT_TRUE(handed.empty());
  EXPECT_TRUE(copies().isEmpty()) << "no copy is written for a declined open";

  yes = true;
  EXPECT_EQ(await(opener.openBytes("MZ", fileNamed("invoice.exe"), confirm)), OpenFallback::none);
  // Four opens lead to three questions: the one with an empty callback is declined without asking,
  // and so leaves no entry.
  EXPECT_EQ(asked, (std::vector<OpenRisk>{OpenRisk::executable, OpenRisk::unplayableVoice, OpenRisk::executable}));
  EXPECT_EQ(handed.size(), 1u);
}

TEST_F(ChatFileOpenerTest, CopiesOlderThanTenMinutesGoAtTheNextOpen) {
  ASSERT_TRUE(QDir().mkpath(openFolder() + "/young"));
  // The inner folder makes "old" non-empty, so the cleanup has to delete recursively. Both folders
  // must exist in full before they are aged, because creating an entry inside renews the parent's
  // modification time.
  ASSERT_TRUE(QDir().mkpath(openFolder() + "/old/inner"));
  const auto age = [&](const char* name, qint64 ageMs) {
    const qint64 at = clock.nowMs() - ageMs;
    // Splits milliseconds into seconds and microseconds: 1'234'567 ms becomes 1'234 s and 567'000
    // µs. The same value serves as access and modification time.
    const timeval times[2] = {{at / 1'000, (at % 1'000) * 1'000}, {at / 1'000, (at % 1'000) * 1'000}};
    ASSERT_EQ(::utimes(QFile::encodeName(openFolder() + "/" + name).constData(), times), 0);
  };
  // One second either side of the limit of 600'000 ms.
  age("young", 599'000);
  age("old", 601'000);
  await(opener.openBytes("x", fileNamed("a.txt"), {}));
  QStringList left = copies();
  EXPECT_TRUE(left.contains("young"));
  EXPECT_FALSE(left.contains("old"));
  // What remains is "young" and the folder of the copy just opened.
  EXPECT_EQ(left.size(), 2);
}

TEST(ChatFileSaving, SaveAsCopiesOrCancelsAndTheDownloadIsAlwaysRemoved) {
  QTemporaryDir root;
  const QString decrypted = root.filePath("dl_1/report.pdf");
  const auto decrypt = [&]() -> QCoro::Task<QString> {
    QDir().mkpath(root.filePath("dl_1"));
    // The file is a local of the coroutine, so it is flushed and closed before the caller resumes
    // with the path. The folder is made anew on each call because every download removes it.
    QFile file(decrypted);
    file.open(QIODevice::WriteOnly);
    file.write("new");
    co_return decrypted;
  };
  const QString target = root.filePath("saved.pdf");
  // The target exists beforehand with other content, so the later save has to replace it;
  // QFile::copy alone refuses an existing target.
  QFile old(target);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();

  SaveTargetPicker cancel = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
  EXPECT_FALSE(await(downloadChatMedia(decrypt, "report.pdf", cancel)));
  EXPECT_FALSE(QFile::exists(root.filePath("dl_1")));

  QString proposed;
  SaveTargetPicker choose = [&](QString name) -> QCoro::Task<std::optional<QString>> {
    proposed = name;
    co_return target;
  };
  EXPECT_TRUE(await(downloadChatMedia(decrypt, "report.pdf", choose)));
  EXPECT_EQ(proposed, "report.pdf");
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "new");
  old.close();
  EXPECT_FALSE(QFile::exists(root.filePath("dl_1")));

  // The parent folder of this target does not exist, so the copy fails after the decrypted file
  // has already been written.
  SaveTargetPicker nowhere = [&](QString) -> QCoro::Task<std::optional<QString>> {
    co_return root.filePath("missing/folder/x.pdf");
  };
  EXPECT_THROW(await(downloadChatMedia(decrypt, "report.pdf", nowhere)), FileError);
  EXPECT_FALSE(QFile::exists(root.filePath("dl_1"))) << "removed after a failure too";
}

}  // namespace
}  // namespace velaro::app::media

namespace velaro::app::media {
namespace VELARO_FILE_SCOPE {

// Separators and the NUL character become underscores, and a bare ".." is replaced by "file". The
// filter follows the last suffix, so "notes.txt", NUL, ".png" is offered as PNG, not as text. The
// NUL is appended as a QChar because a plain C string would end there.
TEST(SaveProposal, AReceivedNameNamesAFileInTheDialogsFolderOfItsOwnType) {
  struct Case {
    QString name;
    QString file;
    QString filter;
  };
  const Case cases[] = {
      {"../../../../x", ".._.._.._.._x", ""},
      {"/etc/cron.d/job.sh", "_etc_cron.d_job.sh", "SH (*.sh)"},
      {"..", "file", ""},
      {QStringLiteral("notes.txt") + QChar(0) + ".png", "notes.txt_.png", "PNG (*.png)"},
      {"Report.PDF", "Report.PDF", "PDF (*.pdf)"},
      {"sorvani-qr.png", "sorvani-qr.png", "PNG (*.png)"},
  };
  const QString folder = QStringLiteral("/home/u/Downloads");
  for (const Case& c : cases) {
    const SaveProposal proposal = saveProposal(folder, c.name);
    EXPECT_EQ(proposal.path, folder + u'/' + c.file) << c.name.toStdString();
    // Compares the parent folder separately, so a name that added or climbed a level would show up
    // here.
    EXPECT_EQ(QFileInfo(proposal.path).absolutePath(), folder) << c.name.toStdString();
    EXPECT_EQ(proposal.filter, c.filter) << c.name.toStdString();
  }
}

// Folders are given as pictures, documents, home, and one that does not exist on disk is passed
// over. A picture tries all three in that order, while "notes" goes from the missing documents
// folder straight to home although pictures exists. A relative folder would resolve against the
// working folder.
TEST(SaveStartFolder, PicturesStartInPicturesTheRestInDocumentsElseHomeNeverTheWorkingFolder) {
  QTemporaryDir root;
  const QString pictures = root.filePath("Pictures");
  const QString documents = root.filePath("Documents");
  const QString home = root.path();
  ASSERT_TRUE(QDir().mkpath(pictures) && QDir().mkpath(documents));
  const QString missing = root.filePath("missing");
  struct Case {
    QString name;
    UserFolders folders;
    QString start;
  };
  const Case cases[] = {
      {"sorvani-qr.png", {pictures, documents, home}, pictures},
      {"sorvani-mnemonic.png", {missing, documents, home}, documents},
      {"photo.JPG", {missing, missing, home}, home},
      {"report.pdf", {pictures, documents, home}, documents},
      {"notes", {pictures, missing, home}, home},
      // What the platform names relative is never taken.
      {"report.pdf", {"Pictures", "Documents", home}, home},
      {"report.pdf", {"", "", ""}, QDir::rootPath()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(saveStartFolder(c.name, c.folders), c.start) << c.name.toStdString();
  }
}

TEST(FolderMediaSaver, KeepsWhatIsThereAndNamesByContent) {
  QTemporaryDir root;
  FolderMediaSaver saver(root.filePath("Pictures"), root.filePath("Videos"));
  const QByteArray png = testing::pngOf(4, 4);
  velaro::testing::await(saver.saveImage(png, "a/b"));
  velaro::testing::await(saver.saveImage(png, "a/b"));
  // The second save gets a number instead of overwriting the first. The numbered name is listed
  // first because a space sorts before a dot. The .png comes from the image bytes, as "a/b" has no
  // suffix.
  EXPECT_EQ(QDir(root.filePath("Pictures")).entryList(QDir::Files), (QStringList{"a_b (2).png", "a_b.png"}));

  const QString clip = root.filePath("clip.MP4");
  QFile source(clip);
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  // Three MiB of a repeated letter carry no video header to go by; the saved name keeps the
  // source's base name, with the suffix in lower case.
  source.write(QByteArray(3 << 20, 'v'));
  source.close();
  velaro::testing::await(saver.saveVideo(clip));
  QFile saved(root.filePath("Videos/clip.mp4"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.size(), 3 << 20);

  // A plain file where a parent folder is needed makes creating the folders fail even for a user
  // with full rights, which removing permissions would not.
  QFile blocker(root.filePath("not-a-folder"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  FolderMediaSaver nowhere(root.filePath("not-a-folder/Pictures"), root.filePath("not-a-folder/Videos"));
  EXPECT_THROW(velaro::testing::await(nowhere.saveImage(png, "x")), MediaSaveDenied);
}

}  // namespace
}  // namespace velaro::app::media
