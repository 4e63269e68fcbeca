/*
 * Follows attachments from a fake relay through the cache to the caller: opening in memory or as a
 * file, automatic downloads, damage, expiry and clearing. served() places an encrypted blob in
 * relayBlobs_ and returns the MediaInfo that describes it, and the tests then open it through
 * state(). They judge the result by the plaintext returned, the number of GET requests for the
 * blob's address and the cache file, which must equal the relay's ciphertext. Delays, piece sizes
 * and changes to the blob have to be set before the open, since the relay uses them when it
 * answers.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "media/auto_download.h"
#include "media/blob_errors.h"
#include "media_fixture.h"
#include "support/qt_await.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::TaskOutcome;

// Creates the missing parent folders first, since a test may place a cache file before any
// download has made the cache folder.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A missing file reads as empty, so equality with non-empty bytes also shows that the file exists.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using MediaAccessTest = MediaTest;

TEST_F(MediaAccessTest, TwoOpensOfAnUncachedImageShareOneDownloadAndLaterOpensUseTheCache) {
  const MediaInfo image = served("picture bytes");
  // The delay keeps the first download under way while the second open starts. Without it the
  // second might find the finished cache file, and the sharing would go untested.
  answerDelayMs_ = 1'000;
  TaskOutcome<QByteArray> first(state().openMedia(account_, image));
  TaskOutcome<QByteArray> second(state().openMedia(account_, image));
  runUntil([&] { return first.done() && second.done(); });
  EXPECT_EQ(first.take(), "picture bytes");
  EXPECT_EQ(second.take(), "picture bytes");
  EXPECT_EQ(downloadsOf(image.url), 1);
  EXPECT_TRUE(state().mediaDownloads().empty());

  EXPECT_TRUE(run(state().hasMedia(account_, image)));
  EXPECT_EQ(readFile(cachePath(image)), relayBlobs_[image.url]) << "only ciphertext is cached";
  EXPECT_EQ(run(state().openMedia(account_, image)), "picture bytes");
  EXPECT_EQ(downloadsOf(image.url), 1);
}

TEST_F(MediaAccessTest, AlteredCacheFileIsDownloadedAgainAndATamperedDownloadIsRefused) {
  const MediaInfo image = served("the real picture");
  // The file has the right place but the wrong content, so it must fail the check and be replaced
  // by one download.
  writeFile(cachePath(image), "altered on disk");
  EXPECT_EQ(run(state().openMedia(account_, image)), "the real picture");
  EXPECT_EQ(downloadsOf(image.url), 1);
  EXPECT_EQ(readFile(cachePath(image)), relayBlobs_[image.url]);

  writeFile(cachePath(image), "altered again");
  // Flips the lowest bit of one byte, which leaves the length as it was, so the size cannot give
  // the change away. The blob stays altered for the second open below.
  relayBlobs_[image.url][3] = static_cast<char>(relayBlobs_[image.url][3] ^ 1);
  try {
    run(state().cacheMediaFile(account_, image));
    ADD_FAILURE() << "a tampered blob passed";
  } catch (const FileTransferException& refusal) {
    EXPECT_EQ(refusal.message(), "文件校验失败，可能已被篡改");
  }
  EXPECT_FALSE(QFile::exists(cachePath(image)));
  EXPECT_THROW(run(state().openMedia(account_, image)), FileTransferException);
  EXPECT_FALSE(QFile::exists(cachePath(image))) << "nothing unchecked is cached";
}

TEST_F(MediaAccessTest, AnExpiredBlobFailsAsGoneAndCachesNothing) {
  MediaInfo image = served("gone soon");
  // The fake relay answers 404 for an address it does not hold, which is how an expired blob looks
  // to the program.
  relayBlobs_.erase(image.url);
  EXPECT_THROW(run(state().openMedia(account_, image)), BlobExpired);
  EXPECT_THROW(run(state().openMediaFile(account_, image)), BlobExpired);
  EXPECT_FALSE(QFile::exists(cachePath(image)));
  EXPECT_TRUE(QDir(mediaTempDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
      << "a failed open leaves no temporary folder";
}

TEST_F(MediaAccessTest, LargeAttachmentsGoThroughTheCacheFileNeverThroughMemory) {
  struct Case {
    qint64 ctSize;
    bool inMemory;
  };
  // The limit is 32 MiB, 32 * 1024 * 1024 = 33'554'432 bytes, and is itself still handled in
  // memory; one byte more goes through the cache file.
  for (const Case& c : {Case{33'554'432, true}, Case{33'554'433, false}}) {
    SCOPED_TRACE(c.ctSize);
    MediaInfo file = served("a long film", QStringLiteral("file"), QStringLiteral("film.bin"));
    file.ct_size = c.ctSize;  // the announced size decides the path
    answerDelayMs_ = 1'000;
    TaskOutcome<QByteArray> opening(state().openMedia(account_, file));
    // One round of events starts the request, and the delay holds its answer back. The download is
    // thus still listed when the two counts show which path it took.
    QCoreApplication::processEvents();
    EXPECT_EQ(state().mediaDownloads().size(), c.inMemory ? 1U : 0U);
    EXPECT_EQ(state().blobFetches().size(), c.inMemory ? 0U : 1U);
    runUntil([&] { return opening.done(); });
    EXPECT_EQ(opening.take(), "a long film");
    EXPECT_TRUE(QFile::exists(cachePath(file)));
    EXPECT_TRUE(QDir(mediaTempDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
  }
}

TEST_F(MediaAccessTest, AnOpenedFileLiesInAPrivateFolderUnderASafeName) {
  // The name comes with the message, so it may hold path parts; they must not lead out of the
  // temporary folder.
  const MediaInfo file = served("report text", QStringLiteral("file"), QStringLiteral("../../etc/passwd"));
  const QString path = run(state().openMediaFile(account_, file));
  EXPECT_EQ(readFile(path), "report text");
  const QFileInfo opened(path);
  EXPECT_TRUE(opened.absolutePath().startsWith(mediaTempDir() + u'/'));
  EXPECT_FALSE(opened.fileName().contains(u'/'));
  // On Unix, Qt reports the current user's rights beside the owner's. The user bits are masked
  // out, and what remains must be exactly reading and writing by the owner.
  EXPECT_EQ(opened.permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
  // The folder and every one above it up to the runtime folder are the user's own.
  const QString top = appTempDirectoryPath();
  // Climbs one folder at a time and checks the top folder too; the loop ends at its parent, whose
  // path no longer starts with top.
  for (QString folder = opened.absolutePath(); folder.startsWith(top); folder = QFileInfo(folder).path()) {
    SCOPED_TRACE(folder.toStdString());
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup | QFile::ExeOther | QFile::ExeGroup),
              0);
  }
  EXPECT_EQ(readFile(cachePath(file)), relayBlobs_[file.url]);
}

// A download decrypts into the opened file while it arrives; an open that
// joins it decrypts the cached copy afterwards.
TEST_F(MediaAccessTest, FilesOpenWhileTheyDownloadInPieces) {
  QByteArray plain(200'000, '\0');
  // The second term shifts the pattern, so it does not repeat every 256 bytes: byte 0 is 0, while
  // byte 256 is 1792 + 1, which is 1 modulo 256. Pieces that were swapped or written twice would
  // show.
  for (qsizetype i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 7 + i / 251);
  const MediaInfo file = served(plain, QStringLiteral("file"), QStringLiteral("data.bin"));
  // An uneven piece size makes the pieces end in the middle of encrypted chunks, so the decryption
  // has to carry remainders over.
  answerChunkBytes_ = 7'001;
  TaskOutcome<QString> first(state().openMediaFile(account_, file));
  TaskOutcome<QString> second(state().openMediaFile(account_, file));
  runUntil([&] { return first.done() && second.done(); });
  const QString firstPath = first.take();
  const QString secondPath = second.take();
  EXPECT_NE(firstPath, secondPath);
  EXPECT_EQ(readFile(firstPath), plain);
  EXPECT_EQ(readFile(secondPath), plain);
  EXPECT_EQ(downloadsOf(file.url), 1);
  EXPECT_EQ(readFile(cachePath(file)), relayBlobs_[file.url]);
  // Hidden files are counted as well, so a partial file left beside the opened one would be
  // noticed.
  EXPECT_EQ(QDir(QFileInfo(firstPath).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// What the relay serves goes through the same checks: a changed byte, a cut
// or an extra byte is the tamper text after a second download, and leaves
// neither a cached copy nor a temporary folder.
TEST_F(MediaAccessTest, ADamagedDownloadOpensNothing) {
  // The ciphertext has 16 bytes in front and chunks of 65'552 bytes, so the second chunk starts at
  // 65'568. The changed byte 70'000 lies in it, after a first chunk that decrypts correctly. The
  // cut ends exactly between the two, where the remaining chunk is whole and only the missing end
  // can betray it.
  const struct {
    const char* what;
    std::function<void(QByteArray&)> damage;
  } cases[] = {
      {"a changed byte", [](QByteArray& ct) { ct[70'000] = static_cast<char>(ct[70'000] ^ 1); }},
      {"cut after a whole chunk", [](QByteArray& ct) { ct.truncate(16 + 65'552); }},
      {"a byte after the end", [](QByteArray& ct) { ct.append('\0'); }},
  };
  answerChunkBytes_ = 30'000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MediaInfo file = served(QByteArray(100'000, 'd'), QStringLiteral("file"), QStringLiteral("data.bin"));
    c.damage(relayBlobs_[file.url]);
    // The announced size follows the damage, so that a cut or a longer blob is not refused merely
    // for its length.
    file.ct_size = relayBlobs_[file.url].size();
    try {
      run(state().openMediaFile(account_, file));
      ADD_FAILURE() << "a damaged blob opened";
    } catch (const FileTransferException& refusal) {
      EXPECT_EQ(refusal.message(), "文件校验失败，可能已被篡改");
    }
    EXPECT_EQ(downloadsOf(file.url), 2);
    EXPECT_FALSE(QFile::exists(cachePath(file)));
    EXPECT_TRUE(QDir(mediaTempDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
  }
}

TEST_F(MediaAccessTest, AutomaticDownloadsFollowTheKindSizeAndConnection) {
  // A ctSize of 0 keeps the real size. Downloading and giving bytes are separate results: an
  // uncached voice message is fetched into the cache but returns nothing, while a cached image
  // returns its bytes without a request.
  struct Case {
    const char* what;
    QString kind;
    qint64 ctSize;
    bool cellular;
    bool cached;
    bool downloads;
    bool givesBytes;
  };
  const Case cases[] = {
      {"small image on wi-fi", "image", 0, false, false, true, true},
      {"3 MB image on mobile data", "image", 3'000'000, true, false, false, false},
      {"cached image", "image", 0, true, true, false, true},
      {"3 MB voice on wi-fi", "audio", 3'000'000, false, false, true, false},
      {"3 MB voice on mobile data", "audio", 3'000'000, true, false, false, false},
      {"cached voice", "audio", 0, false, true, false, false},
      {"a video", "video", 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MediaInfo media = served("content", c.kind);
    // Only the announced size grows; the relay still serves the few real bytes.
    if (c.ctSize > 0) media.ct_size = c.ctSize;
    // The cache holds ciphertext, so the relay's blob is copied as it is.
    if (c.cached) writeFile(cachePath(media), relayBlobs_[media.url]);
    state().setConnectionKinds([&c] {
      return QList{c.cellular ? media::ConnectionKind::mobile : media::ConnectionKind::wifi};
    });
    const std::optional<QByteArray> bytes = run(state().autoOpenMedia(account_, media));
    EXPECT_EQ(downloadsOf(media.url), c.downloads ? 1 : 0);
    EXPECT_EQ(bytes.has_value(), c.givesBytes);
    EXPECT_EQ(bytes.value_or(QByteArray()), c.givesBytes ? QByteArray("content") : QByteArray());
    EXPECT_EQ(QFile::exists(cachePath(media)), c.cached || c.downloads);
  }
}

TEST_F(MediaAccessTest, ACachedBlobGoesOnlyWithItsLastMessage) {
  const MediaInfo image = served("shared picture");
  run(state().openMedia(account_, image));
  const auto withImage = [&](int n) {
    return models::Message(models::Message::Fields{.id = idOf(n), .media = image});
  };
  chat()->messages() = {withImage(1), withImage(2)};
  run(state().deleteCachedBlobAt(account_, image.url));
  EXPECT_TRUE(QFile::exists(cachePath(image))) << "two messages still name it";

  // A recalled message still carries the media but no longer counts as using it. With message 2
  // gone as well, nothing holds the cached file.
  models::Message recalled(models::Message::Fields{.id = idOf(1), .media = image, .recalled = true});
  chat()->messages() = {recalled};
  run(state().deleteCachedBlob(account_, image));
  EXPECT_FALSE(QFile::exists(cachePath(image)));
}

TEST_F(MediaAccessTest, ClearingTheCacheFreesEveryCachedFileOfTheCurrentIdentity) {
  // With no identity selected there is no cache to clear, and the result is 0 bytes rather than a
  // failure.
  state().setMaster(nullptr);
  EXPECT_EQ(run(state().clearFileCache()), 0);

  state().setMaster(identity_);
  const MediaInfo one = served("first picture");
  const MediaInfo two = served("second picture");
  run(state().openMedia(account_, one));
  run(state().openMedia(account_, two));
  // Made after the downloads, because mkdir() does not create missing parents. The folder must be
  // neither counted nor removed.
  QDir(store_->blobDir("m1")).mkdir(QStringLiteral("folder"));
  const AppState::ClearableCache clearable = run(state().clearableFileCache());
  // The sizes are those of the ciphertext, which is what lies on disk.
  const qint64 expected = relayBlobs_[one.url].size() + relayBlobs_[two.url].size();
  EXPECT_EQ(clearable.bytes, expected);
  EXPECT_EQ(clearable.paths.size(), 2);

  EXPECT_EQ(run(state().clearFileCache()), expected);
  EXPECT_FALSE(QFile::exists(cachePath(one)));
  EXPECT_FALSE(QFile::exists(cachePath(two)));
  EXPECT_TRUE(QFileInfo(store_->blobDir("m1") + "/folder").isDir());
  EXPECT_EQ(run(state().openMedia(account_, one)), "first picture") << "a cleared blob is downloaded again";
}

TEST_F(MediaAccessTest, VideoFramesAreLoadedThroughTheCacheForTheCurrentAccount) {
  struct Case {
    const char* what;
    bool current;
    int downloads;
  };
  for (const Case& c : {Case{"with a current account", true, 1}, Case{"without one", false, 0}}) {
    SCOPED_TRACE(c.what);
    state().setCurrent(c.current ? account_ : nullptr);
    // Each round serves a new address, so the second case does not find the first one's cache
    // file. The content is no video and yields no frame, so the wait is for the work to end, not
    // for a picture.
    const MediaInfo video = served("not really a video", QStringLiteral("video"), QStringLiteral("clip.mp4"));
    state().videoThumbs().ensure(video);
    runUntil([&] { return !state().videoThumbs().working(video); });
    EXPECT_EQ(downloadsOf(video.url), c.downloads);
    EXPECT_EQ(QFile::exists(cachePath(video)), c.current) << "the download stays in the cache";
  }
}

}  // namespace
}  // namespace velaro::app::testing
