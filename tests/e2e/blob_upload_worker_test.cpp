#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>
#include <thread>

#include "bindings/files.h"
#include "bindings/storage.h"
#include "media/blob_client.h"
#include "media/blob_errors.h"
#include "media/closable_blob_http.h"
#include "network/transport_errors.h"
#include "relay_client/relay_exception.h"
#include "support/blob_relay_test.h"
#include "support/qt_await.h"
#include "support/run_until.h"

// Multipart uploads whose sockets run on the blob client's worker thread,
// against the real relay: what the caller's thread sees when an upload is
// cancelled, when a part fails, when the transfers close under it, and that
// the parts travel while the caller's thread is busy elsewhere.
namespace velaro::app::e2e {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using velaro::testing::runUntil;

class BlobUploadWorker : public testing::BlobRelayTest {
 protected:
  BlobUploadWorker() : BlobRelayTest({.extra_args = {"--test-faults"}}) {}

  void SetUp() override {
    BlobRelayTest::SetUp();
    // Three parts of the relay's 5 MiB: two go out at once, the third after
    // the first is answered.
    const QString source = folder_.filePath("plain.bin");
    QFile plain(source);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    QByteArray bytes(11'000'000, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 253);
    plain.write(bytes);
    plain.close();
    const EncryptedFileInfo info =
        await(encryptFileTo({.key = randomKey(), .src_path = source, .dst_path = folder_.filePath("ct.bin")}));
    file_ = BlobFile{folder_.filePath("ct.bin"), info.ct_sha256, static_cast<qint64>(info.ct_size),
                     static_cast<qint64>(info.plain_size)};
  }

  const QString& sid() const { return client_.sid(); }
  const SecretBytes& seed() const { return client_.account->device()->dk_seed; }

  void setFaults(const nlohmann::json& faults) {
    ASSERT_EQ(await(client_.relay.send("POST", QStringLiteral("/test/faults"),
                                       QByteArray::fromStdString(faults.dump())))
                  .status,
              200);
  }

  // Parts the relay has stored and not yet joined into a blob.
  int storedParts() const {
    int parts = 0;
    const std::filesystem::path blobs = relay_.data_dir() / "blobs";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(blobs, ignored)) {
      if (entry.path().has_extension() && entry.path().extension() != ".tmp") ++parts;
    }
    return parts;
  }

  void expectAFullUploadStillGoes(BlobClient& blobs) {
    const BlobUpload uploaded = await(blobs.uploadFile(sid(), seed(), file_));
    QFile ct(file_.path);
    ASSERT_TRUE(ct.open(QIODevice::ReadOnly));
    EXPECT_TRUE(await(blobs.download(uploaded.downloadUrl, file_.ctSize)) == ct.readAll());
  }

  QTemporaryDir folder_;
  BlobFile file_;
};

TEST_F(BlobUploadWorker, ACancelledUploadStopsBeforeTheNextPartAndTheClientGoesOn) {
  int reads = 0;
  bool cancel = false;
  std::vector<qint64> progress;
  EXPECT_THROW(await(blobs_.uploadFile(
                   sid(), seed(), file_,
                   [&] {
                     ++reads;
                     return cancel;
                   },
                   [&](qint64 sent, qint64) {
                     progress.push_back(sent);
                     cancel = true;
                   })),
               UploadCancelled);
  EXPECT_EQ(reads, 3) << "the third part is asked for once the first is answered, and refused";
  EXPECT_EQ(progress, std::vector<qint64>{5'242'880});
  expectAFullUploadStillGoes(blobs_);
}

// From memory the parts are views of the ciphertext the upload holds, which
// goes with the failed upload while the other part may still be travelling.
TEST_F(BlobUploadWorker, AFailedPartEndsTheUploadWithTheRelaysAnswer) {
  QFile ct(file_.path);
  ASSERT_TRUE(ct.open(QIODevice::ReadOnly));
  const QByteArray ctBytes = ct.readAll();
  ClosableBlobHttp closable(http_);
  BlobClient blobs(closable, clock_, client_.relayClock, endpoint_.host);
  const std::vector<std::pair<const char*, std::function<QCoro::Task<BlobUpload>()>>> uploads = {
      {"from a file", [&] { return blobs.uploadFile(sid(), seed(), file_); }},
      {"from memory",
       [&] {
         // The upload holds the only copy.
         return blobs.upload(sid(), seed(),
                             BlobPayload{QByteArray(ctBytes.constData(), ctBytes.size()), file_.ctSha256, file_.size});
       }},
  };
  for (const auto& [what, upload] : uploads) {
    setFaults({{"http", {{{"method", "PUT"}, {"path", "/o/"}, {"status", 507}, {"code", "storage_full"}}}}});
    try {
      await(upload());
      ADD_FAILURE() << what << ": the upload succeeded";
    } catch (const RelayException& refusal) {
      EXPECT_EQ(refusal.status(), 507) << what;
      EXPECT_EQ(refusal.code(), "storage_full") << what;
    }
    // The other part goes on by itself until it is answered.
    await(closable.drained());
  }
  expectAFullUploadStillGoes(blobs_);
}

// The state's shutdown: closing the transfers aborts the parts on their way,
// the upload fails, and the client goes once they drained.
TEST_F(BlobUploadWorker, ClosingTheTransfersUnderAnUploadEndsItAndDrains) {
  setFaults({{"http", {{{"method", "PUT"}, {"path", "/o/"}, {"action", "answer_late"}, {"delay_ms", 60'000},
                        {"times", 0}}}}});
  auto sockets = std::make_unique<SocketBlobHttp>(endpoint_);
  ClosableBlobHttp closable(*sockets);
  BlobClient blobs(closable, clock_, client_.relayClock, endpoint_.host);
  QCoro::Task<BlobUpload> upload = blobs.uploadFile(sid(), seed(), file_);
  ASSERT_TRUE(runUntil([&] { return storedParts() == 2; })) << "both parts reach the relay and wait for answers";

  closable.close();
  EXPECT_THROW(await(std::move(upload)), SocketException);
  await(closable.drained());
  sockets.reset();
  setFaults({{"http", nlohmann::json::array()}});
  expectAFullUploadStillGoes(blobs_);
}

// Without the caller's event loop turning, nothing of the old client's body
// left its socket; the worker sends both parts on its own.
TEST_F(BlobUploadWorker, PartsTravelWhileTheCallersThreadIsBusy) {
  int reads = 0;
  QCoro::Task<BlobUpload> upload = blobs_.uploadFile(sid(), seed(), file_, [&] { return ++reads > 3; });
  ASSERT_TRUE(runUntil([&] { return reads == 2; })) << "the create is answered and two parts start";

  QDeadlineTimer bound(30'000);
  while (storedParts() < 2 && !bound.hasExpired()) std::this_thread::yield();
  EXPECT_EQ(storedParts(), 2) << "both parts arrived with the caller's thread held";
  const BlobUpload uploaded = await(std::move(upload));
  EXPECT_FALSE(uploaded.downloadUrl.isEmpty());
}

}  // namespace
}  // namespace velaro::app::e2e
