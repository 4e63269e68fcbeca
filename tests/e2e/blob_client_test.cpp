/*
 * Runs blobs through upload, download and deletion on a live relay, first as bare ciphertext
 * through the blob client, then as whole files through the transfer on top of it. The client tests
 * compare ciphertext, the transfer tests compare the plaintext that comes back. Uploads and
 * deletions go out with the account's sid and device seed, while downloads need only the URL.
 * Progress reports show into how many parts an upload was cut.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

#include "bindings/files.h"
#include "bindings/messaging.h"
#include "bindings/storage.h"
#include "media/blob_client.h"
#include "media/blob_errors.h"
#include "media/ffmpeg_video_prober.h"
#include "media/file_transfer.h"
#include "media/qt_blob_http.h"
#include "relay_client/relay_exception.h"
#include "relay_process.h"
#include "runtime/virtual_clock.h"
#include "support/blob_relay_test.h"
#include "support/direct_client.h"
#include "support/qt_await.h"
#include "test_video.h"

// The blob client and the file transfer against a real sorvani-relay on
// loopback, with the real core. The clock is virtual and starts at the real
// time (the relay checks signed times); nothing here waits for time.
namespace velaro::app::e2e {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// Repeatable filler: the same size and seed give the same bytes, so a test can build the expected
// content again instead of keeping it. With seed 1 it starts 1, 132, 12 (263 % 251), and it
// repeats after 251 bytes.
QByteArray bytesOf(qsizetype size, int seed = 1) {
  QByteArray out(size, '\0');
  for (qsizetype i = 0; i < size; ++i) out[i] = static_cast<char>((i * 131 + seed) % 251);
  return out;
}

class BlobClientE2E : public testing::BlobRelayTest {
 protected:
  models::SubAccount& account() { return *client_.account; }
  const QString& sid() const { return client_.sid(); }
  const SecretBytes& seed() const { return client_.account->device()->dk_seed; }

  // The random key is dropped here, so nothing can decrypt this payload again and tests have to
  // compare ct. The last field is the size of the plaintext, not of ct.
  static BlobPayload sealed(const QByteArray& plaintext) {
    const EncryptedFile file = await(encryptFile({.key = randomKey(), .plaintext = plaintext}));
    return BlobPayload{file.ct, file.ct_sha256, plaintext.size()};
  }

  // The relay names the stored file after the last segment of the download URL: a URL ending in
  // /abc is blobs/abc in its data directory.
  std::filesystem::path storedBlob(const QString& downloadUrl) const {
    return relay_.data_dir() / "blobs" / downloadUrl.section('/', -1).toStdString();
  }

};

TEST_F(BlobClientE2E, SingleUploadDownloadsBackAndIsGoneAfterDelete) {
  const BlobPayload payload = sealed(bytesOf(40'000));
  std::vector<double> fractions;
  const BlobUpload uploaded = await(blobs_.upload(sid(), seed(), payload, [&](double f) { fractions.push_back(f); }));
  // A blob that fits in one request reports progress once, at the end.
  EXPECT_EQ(fractions, std::vector<double>{1.0});
  EXPECT_GT(uploaded.expiresAt, clock_.nowSeconds());
  EXPECT_EQ(await(blobs_.download(uploaded.downloadUrl, payload.ct.size())), payload.ct);

  await(blobs_.deleteBlob(sid(), seed(), uploaded.id));
  EXPECT_THROW(await(blobs_.download(uploaded.downloadUrl, payload.ct.size())), BlobExpired);
  // Deleting twice must stay harmless, although a download of the same blob already fails with
  // BlobExpired.
  EXPECT_NO_THROW(await(blobs_.deleteBlob(sid(), seed(), uploaded.id))) << "a gone blob counts as deleted";
}

TEST_F(BlobClientE2E, MultipartUploadJoinsOnTheRelayAndStreamsToAFile) {
  const BlobPayload payload = sealed(bytesOf(11'000'000));
  // Two parts of 5,242,880 bytes hold 10,485,760, so a ciphertext of at least 11,000,000 needs a
  // third, shorter one. That is why three progress reports are expected below.
  ASSERT_GT(payload.ct.size(), 2 * 5'242'880);
  std::vector<double> fractions;
  const BlobUpload uploaded = await(blobs_.upload(sid(), seed(), payload, [&](double f) { fractions.push_back(f); }));
  ASSERT_EQ(fractions.size(), 3u);
  EXPECT_EQ(fractions.back(), 1.0);

  QTemporaryDir folder;
  // Nothing here creates the cache folder, so downloadToFile has to make it.
  const QString target = folder.filePath("cache/blob.bin");
  await(blobs_.downloadToFile(uploaded.downloadUrl, payload.ct.size(), target));
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll() == payload.ct);
  EXPECT_FALSE(QFile::exists(target + ".part"));
}

TEST_F(BlobClientE2E, ADownloadLargerThanExpectedIsCutOff) {
  const BlobPayload payload = sealed(bytesOf(10'000));
  const BlobUpload uploaded = await(blobs_.upload(sid(), seed(), payload));
  try {
    // Expecting 2,000 bytes too few is refused, while 1,000 too few still passes at the end of
    // this test, so the slack lies between the two.
    await(blobs_.download(uploaded.downloadUrl, payload.ct.size() - 2'000));
    ADD_FAILURE() << "the download succeeded";
  } catch (const RelayException& refusal) {
    EXPECT_EQ(refusal.code(), "too_large");
  }
  QTemporaryDir folder;
  // With only 100 bytes expected, the file download breaks off as well and must take its .part
  // file with it.
  EXPECT_THROW(await(blobs_.downloadToFile(uploaded.downloadUrl, 100, folder.filePath("b.bin"))), RelayException);
  EXPECT_FALSE(QFile::exists(folder.filePath("b.bin.part")));
  // Within the slack the blob comes whole.
  EXPECT_EQ(await(blobs_.download(uploaded.downloadUrl, payload.ct.size() - 1'000)), payload.ct);
}

TEST_F(BlobClientE2E, TransfersUploadDownloadAndDelete) {
  const BlobPayload payload = sealed(bytesOf(3'000));
  const BlobUpload uploaded = await(blobs_.uploadTransfer(sid(), seed(), payload));
  // Unlike download, downloadTransfer is given no expected size.
  EXPECT_EQ(await(blobs_.downloadTransfer(uploaded.downloadUrl)), payload.ct);
  await(blobs_.deleteTransfer(sid(), seed(), uploaded.id));
  EXPECT_THROW(await(blobs_.downloadTransfer(uploaded.downloadUrl)), BlobExpired);
}

TEST_F(BlobClientE2E, AFileSentThroughTheTransferOpensBackAndATamperedBlobIsRefused) {
  const QByteArray text = bytesOf(70'000, 9);
  const MediaInfo media = await(transfer_.upload(account(), text, "application/pdf", "report.pdf"));
  EXPECT_EQ(media.kind, "file");
  // open gets only the MediaInfo, so that has to carry whatever is needed to fetch and decrypt the
  // file.
  EXPECT_EQ(await(transfer_.open(media)), text);

  // Someone with access to the relay's storage changes one byte.
  const std::filesystem::path stored = storedBlob(media.url);
  ASSERT_TRUE(std::filesystem::exists(stored));
  QFile blob(QString::fromStdString(stored.string()));
  ASSERT_TRUE(blob.open(QIODevice::ReadWrite));
  blob.seek(100);
  const char original = blob.read(1).at(0);
  // Reading the byte moved the position to 101, so it goes back to 100 to overwrite the same byte.
  // The XOR flips a single bit, which changes the value whatever it was and leaves the file size
  // alone.
  blob.seek(100);
  blob.write(QByteArray(1, static_cast<char>(original ^ 0x20)));
  // Closing flushes the change to disk before the relay reads the blob again.
  blob.close();
  try {
    await(transfer_.open(media));
    ADD_FAILURE() << "the tampered blob opened";
  } catch (const FileTransferException& refusal) {
    EXPECT_EQ(refusal.message(), "文件校验失败，可能已被篡改");
  }

  await(transfer_.deleteBlob(account(), media.url));
  // Once the blob is deleted the error must turn from a failed check into BlobExpired.
  EXPECT_THROW(await(transfer_.open(media)), BlobExpired);
}

TEST_F(BlobClientE2E, AnEncryptedFileUploadsSliceBySlice) {
  QTemporaryDir folder;
  const QString source = folder.filePath("clip.bin");
  QFile plain(source);
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.write(bytesOf(6'000'000, 3));
  // Closed before encryption, which reads the file by its path and would miss bytes still in the
  // buffer.
  plain.close();
  const QByteArray key = randomKey();
  const EncryptedFileInfo info =
      await(encryptFileTo({.key = key, .src_path = source, .dst_path = folder.filePath("clip.ct")}));
  // The key must be the one the file was encrypted with, since the receiver opens the blob with
  // what the upload puts into MediaInfo. ctSize and size differ: the first counts ciphertext, the
  // second the plain file.
  EncryptedUpload file{.ctPath = folder.filePath("clip.ct"),
                       .ctSha256 = info.ct_sha256,
                       .ctSize = static_cast<qint64>(info.ct_size),
                       .fileKey = key,
                       .mime = "application/octet-stream",
                       .name = "clip.bin",
                       .sourcePath = source,
                       .size = static_cast<qint64>(info.plain_size)};
  std::vector<std::pair<qint64, qint64>> progress;
  EncryptedUploadOptions options;
  options.onProgress = [&](qint64 sent, qint64 total) { progress.push_back({sent, total}); };
  const MediaInfo media = await(transfer_.uploadEncrypted(account(), file, options));
  // 6,000,000 bytes make one full part of 5,242,880 and a remainder, hence two reports. Progress
  // counts ciphertext bytes, so the last pair is ct_size of ct_size.
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress.back(), (std::pair<qint64, qint64>(media.ct_size, media.ct_size)));

  await(transfer_.openToFile(media, folder.filePath("clip.ct"), folder.filePath("back.bin")));
  QFile back(folder.filePath("back.bin"));
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  EXPECT_TRUE(back.readAll() == bytesOf(6'000'000, 3));
  // The same blob is opened a second time in memory, without any local path.
  EXPECT_EQ(await(transfer_.open(media)), bytesOf(6'000'000, 3));
}

TEST_F(BlobClientE2E, AVideoFromBytesGoesWithItsSizeDurationAndThumbnail) {
  QTemporaryDir folder;
  testing::writeTestVideo(folder.filePath("clip.mp4"), 320, 240, 50, 25);
  QFile clip(folder.filePath("clip.mp4"));
  ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
  const QByteArray bytes = clip.readAll();
  // Set before the upload, so that cache files placed by this variable land in the test's own
  // folder.
  qputenv("XDG_CACHE_HOME", folder.filePath("cache").toUtf8());

  const MediaInfo media = await(transfer_.upload(account(), bytes, "video/mp4", "clip.mp4"));
  EXPECT_EQ(media.kind, "video");
  EXPECT_EQ(media.width, 320);
  EXPECT_EQ(media.height, 240);
  // 50 frames at 25 a second last 2,000 ms; the tolerance of 80 ms is two frames.
  EXPECT_NEAR(static_cast<double>(media.duration_ms), 2'000.0, 80.0);
  EXPECT_FALSE(media.thumb.isEmpty());
  EXPECT_EQ(await(transfer_.open(media)), bytes);
}

TEST_F(BlobClientE2E, TranslateIsSigned) {
  const Translation done = await(blobs_.translate(sid(), seed(), "en", QStringLiteral("你好")));
  // Only a non-empty answer is required, so the test does not depend on the wording of a
  // translation.
  EXPECT_FALSE(done.text.isEmpty());
}

}  // namespace
}  // namespace velaro::app::e2e
