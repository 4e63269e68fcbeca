/*
 * Runs uploads, downloads and deletions of encrypted files against a relay played in memory. The
 * fixture's handler keeps the last PUT body in stored and serves it to GETs, so a test can upload,
 * alter the ciphertext there and open it again. One virtual clock is shared by the relay, the blob
 * client and run(), which moves it on while a task waits. The tests at the end need no fixture and
 * check the plain functions for media kinds, mime types and file names.
 */
#include "media/file_transfer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "bindings/account.h"
#include "bindings/files.h"
#include "bindings/messaging.h"
#include "bindings/storage.h"
#include "drive.h"
#include "fake_blob_http.h"
#include "media/media_kinds.h"
#include "media/safe_file_name.h"
#include "support/qt_await.h"
#include "test_image.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Remembers the files it is asked to probe and answers with its facts.
class RecordingProber final : public VideoProber {
 public:
  // Notes whether the file exists at the moment of the call, because the caller deletes it
  // afterwards and a later check could not tell.
  QCoro::Task<std::optional<VideoInfo>> probe(QString path) override {
    paths.push_back(path);
    existed.push_back(QFile::exists(path));
    co_return facts;
  }
  std::optional<VideoInfo> facts;
  QStringList paths;
  std::vector<bool> existed;
};

class FileTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cache.isValid());
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    const MasterAccountKeys master = velaro::testing::await(deriveMasterAccount({.words = generateMnemonic()}));
    identity = std::make_unique<models::MasterAccount>("identity-1", SecretBytes::copyOf(master.key.view()));
    SubAccountKeys keys = velaro::testing::await(
        deriveSubAccount({.master_seed = SecretBytes::copyOf(master.key.view()), .username = "u", .password = ""}));
    account = std::make_shared<models::SubAccount>(std::move(keys), *identity);
    account->setDevice(newDeviceKeys({.ik_seed = SecretBytes::copyOf(account->keys.ik_seed.view()),
                                      .sid = account->sid(),
                                      .created = clock.nowSeconds()}));
    // The relay: creates and PUTs succeed, downloads serve what was put.
    http.handler = [this](const BlobHttpRequest& request) {
      if (request.method == "POST") {
        return FakeBlobAnswer::json(R"({"blob_id":"b1","upload":{"url":"https://relay.test/o/b1?token=t"},)"
                                    R"("download_url":"https://relay.test/o/b1","expires_at":77})");
      }
      // Each PUT replaces stored, so after a second upload a GET no longer finds the first one's
      // ciphertext, although both have the same URL.
      if (request.method == "PUT") stored = *request.body;
      FakeBlobAnswer answer;
      if (request.method == "GET") answer.body = stored;
      return answer;
    };
  }

  template <class T>
  T run(QCoro::Task<T> task) {
    return drive(std::move(task), clock);
  }

  QTemporaryDir cache;
  // The order of these members matters: blobs is built from http and the clocks, transfer from
  // blobs and prober, so each comes after what it uses and is destroyed before it.
  VirtualClock clock;
  RelayClock relayClock{clock};
  FakeBlobHttp http{clock};
  BlobClient blobs{http, clock, relayClock, "relay.test"};
  RecordingProber prober;
  FileTransfer transfer{blobs, prober};
  std::unique_ptr<models::MasterAccount> identity;
  std::shared_ptr<models::SubAccount> account;
  QByteArray stored;
};

TEST_F(FileTransferTest, AnUploadedFileOpensBackAndEachFileHasItsOwnKey) {
  const QByteArray text = "the minutes of the meeting";
  QByteArray cached;
  UploadOptions options;
  options.onUploaded = [&](const QByteArray& ct) { cached = ct; };
  const MediaInfo first = run(transfer.upload(*account, text, "text/plain", "minutes.txt", options));

  EXPECT_EQ(first.kind, "file");
  EXPECT_EQ(first.url, "https://relay.test/o/b1");
  EXPECT_EQ(first.size, text.size());
  EXPECT_EQ(first.ct_size, stored.size());
  EXPECT_EQ(first.ct_sha256, sha256({.data = stored}));
  EXPECT_EQ(first.expires, 77);
  EXPECT_EQ(first.file_key.size(), 32);
  EXPECT_EQ(cached, stored);
  EXPECT_FALSE(stored.contains(text));
  EXPECT_EQ(run(transfer.open(first)), text);

  // The same bytes go up again under the same name and type, so the keys can differ only if a key
  // is made for each upload and not derived from the file.
  const MediaInfo second = run(transfer.upload(*account, text, "text/plain", "minutes.txt"));
  EXPECT_NE(second.file_key, first.file_key);
}

TEST_F(FileTransferTest, ChangedCiphertextIsRefusedBeforeDecryption) {
  const MediaInfo media = run(transfer.upload(*account, "payload", "application/zip", "a.zip"));
  const std::size_t requestsBefore = http.requests.size();
  QByteArray changed = stored;
  // Flipping the lowest bit of the last byte keeps the length, so the size in media still matches.
  // The write detaches changed from stored, which keeps the good bytes.
  changed[changed.size() - 1] = static_cast<char>(changed.back() ^ 1);
  try {
    run(transfer.open(media, changed));
    ADD_FAILURE() << "the changed copy opened";
  } catch (const FileTransferException& refusal) {
    EXPECT_EQ(refusal.message(), "文件校验失败，可能已被篡改");
  }
  EXPECT_EQ(http.requests.size(), requestsBefore) << "a cached copy is not downloaded again";

  stored = changed;  // the relay now serves the changed bytes
  // Without a cached copy the bytes come through a GET, and they must meet the same check.
  EXPECT_THROW(run(transfer.open(media)), FileTransferException);
}

TEST_F(FileTransferTest, FilesOnDiskAreCheckedAndDecryptedIntoAFile) {
  QTemporaryDir folder;
  const MediaInfo media = run(transfer.upload(*account, "on disk", "text/plain", "d.txt"));
  const QString ctPath = folder.filePath("ct.bin");
  QFile ctFile(ctPath);
  ASSERT_TRUE(ctFile.open(QIODevice::WriteOnly));
  ctFile.write(stored);
  ctFile.close();

  EXPECT_TRUE(run(transfer.checkCtFile(media, ctPath)));
  EXPECT_FALSE(run(transfer.checkCtFile(media, folder.filePath("missing.bin"))));
  run(transfer.openToFile(media, ctPath, folder.filePath("plain.txt")));
  QFile plain(folder.filePath("plain.txt"));
  ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
  EXPECT_EQ(plain.readAll(), "on disk");

  MediaInfo wrong = media;
  // Now the file is intact and the expected hash is off by one bit. checkCtFile() reports the
  // mismatch as false, while openToFile() has no result to return and throws.
  wrong.ct_sha256[0] = static_cast<char>(wrong.ct_sha256[0] ^ 1);
  EXPECT_FALSE(run(transfer.checkCtFile(wrong, ctPath)));
  EXPECT_THROW(run(transfer.openToFile(wrong, ctPath, folder.filePath("other.txt"))), FileTransferException);
}

TEST_F(FileTransferTest, ImagesCarryTheirSizeAndAThumbnailWhenOneIsMade) {
  const MediaInfo withThumb = run(transfer.upload(*account, pngOf(640, 480), "image/png", "p.png"));
  EXPECT_EQ(withThumb.kind, "image");
  EXPECT_EQ(withThumb.width, 640);
  EXPECT_EQ(withThumb.height, 480);
  EXPECT_FALSE(withThumb.thumb.isEmpty());
  EXPECT_LE(withThumb.thumb.size(), 16'384);

  UploadOptions noThumb;
  noThumb.thumbnail = false;
  const MediaInfo sizeOnly = run(transfer.upload(*account, pngOf(30, 20), "image/png", "p.png", noThumb));
  EXPECT_EQ(sizeOnly.width, 30);
  EXPECT_EQ(sizeOnly.height, 20);
  EXPECT_TRUE(sizeOnly.thumb.isEmpty());

  // Bytes that cannot be decoded as a picture still upload, with zero size and no thumbnail,
  // instead of failing the whole call.
  const MediaInfo unreadable = run(transfer.upload(*account, "not a picture", "image/jpeg", "p.jpg"));
  EXPECT_EQ(unreadable.width, 0);
  EXPECT_EQ(unreadable.height, 0);
  EXPECT_TRUE(unreadable.thumb.isEmpty());
}

TEST_F(FileTransferTest, VideosFromBytesAreProbedFromATemporaryFileThenDropIt) {
  prober.facts = VideoInfo{.durationMs = 4'000, .width = 1280, .height = 720, .frame = pngOf(128, 72)};
  const MediaInfo probed = run(transfer.upload(*account, "video bytes", "video/quicktime", "clip.MOV"));
  ASSERT_EQ(prober.paths.size(), 1);
  EXPECT_TRUE(prober.paths[0].endsWith(".mov"));
  EXPECT_TRUE(prober.existed[0]);
  // The existed flag was noted during the probe; by now the upload has ended and the file must be
  // gone.
  EXPECT_FALSE(QFile::exists(prober.paths[0]));
  EXPECT_EQ(probed.width, 1280);
  EXPECT_EQ(probed.height, 720);
  EXPECT_EQ(probed.duration_ms, 4'000);
  EXPECT_FALSE(probed.thumb.isEmpty());

  UploadOptions known;
  // A duration given by the caller wins over the probed one: 9'000 ms here, although facts still
  // says 4'000.
  known.durationMs = 9'000;
  EXPECT_EQ(run(transfer.upload(*account, "v", "video/mp4", "v.mp4", known)).duration_ms, 9'000);

  prober.facts.reset();
  const MediaInfo unknown = run(transfer.upload(*account, "v", "video/mp4", "v.mp4", known));
  EXPECT_EQ(unknown.width, 0);
  EXPECT_EQ(unknown.height, 0);
  EXPECT_EQ(unknown.duration_ms, 9'000);
}

TEST_F(FileTransferTest, ProbeExtensionsComeFromShortNamesOrTheMimeType) {
  struct Case {
    QString name;
    QString mime;
    QString extension;
  };
  // A usable extension in the name wins over the mime type: clip.MOV gives mov in spite of
  // video/mp4. With .hidden, clip. and the overlong backup1 the mime type decides, so
  // movie.backup1 becomes 3gp. If that is unknown too, mp4 is the last resort. In the last name
  // the text after the final dot is /x, which must not get into a file path.
  for (const Case& c : {Case{"clip.MOV", "video/mp4", "mov"}, Case{".hidden", "video/webm", "webm"},
                        Case{"clip.", "video/webm", "webm"}, Case{"movie.backup1", "video/3gpp", "3gp"},
                        Case{"clip", "video/x-unknown", "mp4"}, Case{"a.b/../x", "video/quicktime", "mov"}}) {
    EXPECT_EQ(probeExtension(c.name, c.mime), c.extension) << c.name.toStdString();
  }
}

TEST_F(FileTransferTest, RefusalsComeBeforeAnyWork) {
  // The limit is 200 * 1024 * 1024 = 209'715'200 bytes, and this is one byte more.
  EXPECT_THROW(run(transfer.upload(*account, QByteArray(209'715'201, 'x'), "text/plain", "big.txt")),
               FileTransferException);
  EncryptedUpload atLimit{.ctPath = "/nonexistent/ct.bin", .ctSha256 = QByteArray(32, 'h'), .ctSize = 10,
                          .fileKey = QByteArray(32, 'k'), .mime = "text/plain", .name = "big.txt",
                          .sourcePath = {}, .size = 209'715'200};
  // The ciphertext path does not exist, so getting the size message and not a file error shows
  // that the limit is checked before the file is opened.
  EncryptedUpload overLimit = atLimit;
  overLimit.size += 1;
  try {
    run(transfer.uploadEncrypted(*account, overLimit));
    ADD_FAILURE() << "the upload went on";
  } catch (const FileTransferException& refusal) {
    EXPECT_EQ(refusal.message(), "文件不能超过 200 MB");
  }
  EXPECT_TRUE(http.requests.empty());
  // At the limit the upload goes on (and fails on the missing file).
  EXPECT_THROW(run(transfer.uploadEncrypted(*account, atLimit)), std::runtime_error);

  account->setDevice(std::nullopt);
  for (auto attempt : {0, 1}) {
    try {
      if (attempt == 0) run(transfer.upload(*account, "x", "text/plain", "x.txt"));
      if (attempt == 1) run(transfer.deleteBlob(*account, "https://relay.test/o/abc123"));
      ADD_FAILURE() << "no refusal";
    } catch (const FileTransferException& refusal) {
      EXPECT_EQ(refusal.message(), "账号还没有注册到中继");
    }
  }
  // Still empty after the upload at the limit as well, so the missing file was noticed before a
  // request went out.
  EXPECT_TRUE(http.requests.empty());
}

TEST_F(FileTransferTest, DeleteTakesTheBlobIdFromTheUrlsLastSegment) {
  run(transfer.deleteBlob(*account, "https://relay.test/o/abc123"));
  ASSERT_EQ(http.requests.size(), 1u);
  EXPECT_EQ(http.requests[0]->request.url.path(), "/v1/blob/abc123");

  // The segment %2e%2e decodes to two dots, which would climb out of /v1/blob/ in the path of the
  // delete request, and an empty segment names no blob. Both are refused before a request is made,
  // so the count stays at 1.
  EXPECT_THROW(run(transfer.deleteBlob(*account, "https://relay.test/o/%2e%2e")), FileTransferException);
  EXPECT_THROW(run(transfer.deleteBlob(*account, "https://relay.test/o/")), FileTransferException);
  EXPECT_EQ(http.requests.size(), 1u);
}

TEST(MediaKinds, KindsAndMimeTypes) {
  EXPECT_EQ(mediaKind("Image/PNG"), "image");
  EXPECT_EQ(mediaKind("video/mp4"), "video");
  EXPECT_EQ(mediaKind("AUDIO/ogg"), "audio");
  EXPECT_EQ(mediaKind("application/pdf"), "file");
  EXPECT_EQ(mediaKind("imagex/png"), "file");
  struct Case {
    QString name;
    QString mime;
  };
  for (const Case& c : {Case{"photo.JPG", "image/jpeg"}, Case{"a.m2ts", "video/mp2t"}, Case{"b.opus", "audio/ogg"},
                        Case{"archive.tar.gz", "application/octet-stream"}, Case{"README", "application/octet-stream"},
                        Case{"trailing.", "application/octet-stream"}}) {
    EXPECT_EQ(guessMime(c.name), c.mime) << c.name.toStdString();
  }
}

TEST(SafeFileName, NamesFromPeersBecomeOneSafeEntry) {
  // 130 characters in all: the cut leaves 100 of the base name and then adds the extension in
  // lower case, 104 together.
  const QString longPdf = QString(126, QLatin1Char('n')) + ".PDF";
  struct Case {
    QString name;
    QString safe;
  };
  // Separators, control characters and others not allowed in Windows file names become an
  // underscore, and names of only blanks or dots become file. Windows device names get a leading
  // underscore even with an extension, as in nul.txt, while console.txt merely starts like one and
  // stays.
  for (const Case& c : {Case{"a:b?.txt", "a_b_.txt"}, Case{"  ", "file"}, Case{"..", "file"}, Case{".", "file"},
                        Case{"../../etc/passwd", ".._.._etc_passwd"}, Case{"a\\b/c", "a_b_c"},
                        Case{QString("x") + QChar(0x1b) + "y\x7f", "x_y_"}, Case{"CON", "_CON"},
                        Case{"nul.txt", "_nul.txt"}, Case{"console.txt", "console.txt"},
                        Case{longPdf, QString(100, QLatin1Char('n')) + ".pdf"}}) {
    EXPECT_EQ(safeFileName(c.name), c.safe) << c.name.toStdString();
  }
  // A cut never splits a character outside the basic plane.
  const QString emoji = QString(99, QLatin1Char('e')) + QString::fromUtf8("😀😀") + QString(30, QLatin1Char('e'));
  // Each emoji takes two UTF-16 units, at 99 and 100 for the first, so a cut after 100 units would
  // keep half of it. The whole emoji goes instead and 99 units remain.
  EXPECT_EQ(safeFileName(emoji), QString(99, QLatin1Char('e')));
}

}  // namespace
}  // namespace velaro::app::testing
