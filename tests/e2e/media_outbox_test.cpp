/*
 * Takes one picked file through a failed upload, a restart and a retry, then checks the sent media
 * and the sender's cached copy. The fixture gives each outbox it builds the same host, store,
 * prober and clock, and the test uses two in turn. The first is gone before the relay returns, so
 * the second knows the item only from the store. The retry uploads through the host, which records
 * the resulting media for the final checks.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "media/persistent_media_outbox.h"
#include "store/local_store.h"
#include "support/blob_relay_test.h"
#include "support/qt_await.h"
#include "support/spin_until.h"

// The media outbox over the real file transfer, blob client, relay, core and
// local store. Only the message sends are recorded instead of made; the
// clock is virtual and starts at the real time (the relay checks signed
// times). An upload that fails while the relay is down is saved, read back
// by a fresh outbox after a restart, and goes out on retry.
namespace velaro::app::e2e {
namespace VELARO_FILE_SCOPE {

using media::OutboxItem;
using media::OutboxState;
using velaro::testing::await;
using velaro::testing::spinUntil;

// Uploads through the real file transfer; remembers the sends.
class TransferHost final : public media::OutboxHost {
 public:
  explicit TransferHost(FileTransfer& transfer) : transfer_(transfer) {}

  QCoro::Task<MediaInfo> uploadMedia(std::shared_ptr<models::SubAccount> account, QByteArray bytes, QString mime,
                                     QString name, BlobClient::FractionProgress onProgress, QString path,
                                     bool thumbnail) override {
    UploadOptions options{.onProgress = std::move(onProgress), .path = std::move(path), .thumbnail = thumbnail};
    // The coroutine keeps its own shared_ptr to the account, so the reference passed to the
    // transfer stays valid until the upload has finished.
    QCoro::Task<MediaInfo> uploading =
        transfer_.upload(*account, std::move(bytes), std::move(mime), std::move(name), std::move(options));
    co_return co_await std::move(uploading);
  }
  QCoro::Task<MediaInfo> uploadEncryptedMedia(std::shared_ptr<models::SubAccount> account,
                                              EncryptedUpload file, EncryptedUploadOptions options) override {
    QCoro::Task<MediaInfo> uploading = transfer_.uploadEncrypted(*account, std::move(file), std::move(options));
    co_return co_await std::move(uploading);
  }
  QCoro::Task<bool> sendUploadedFile(std::shared_ptr<models::SubAccount>, std::shared_ptr<models::Friend>,
                                     MediaInfo media, QString, qint64, bool, QString) override {
    // Returning true reports the send as made; the stored media is what the test later downloads
    // and opens.
    sent.push_back(std::move(media));
    co_return true;
  }
  QCoro::Task<std::optional<QString>> sendUploadedGroupFile(std::shared_ptr<models::SubAccount>,
                                                            std::shared_ptr<models::Group>, MediaInfo,
                                                            QString) override {
    co_return std::nullopt;
  }
  QCoro::Task<void> pinGroupMessage(std::shared_ptr<models::SubAccount>, std::shared_ptr<models::Group>, QString,
                                    bool) override {
    co_return;
  }
  void sendBroadcast(std::shared_ptr<models::SubAccount>, models::Broadcast, MediaInfo, bool) override {}
  void notifyListeners() override {}

  std::vector<MediaInfo> sent;

 private:
  // Not owned. The transfer comes from the fixture's base class, so it is built before the host
  // and destroyed after it.
  FileTransfer& transfer_;
};

class MediaOutboxE2E : public testing::BlobRelayTest {
 protected:
  void SetUp() override {
    BlobRelayTest::SetUp();
    friend_ = std::make_shared<models::Friend>(QStringLiteral("peer-sid"));
    client_.account->friends.append(friend_);
  }

  // A new outbox starts without the memory of the one before but works on the same store, so
  // building a second one stands for a restart.
  std::unique_ptr<media::PersistentMediaOutbox> freshOutbox() {
    return std::make_unique<media::PersistentMediaOutbox>(host_, store_, prober_, clock_);
  }

  // The file is closed when the QFile goes out of scope, so the bytes are written out before a
  // caller uses the path.
  QString pickedFile(const QByteArray& bytes) {
    const QString path = root_.filePath(QStringLiteral("report.pdf"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  TransferHost host_{transfer_};
  // Must stay above the store, which takes this path when it is built. Destruction runs the other
  // way, so the store is gone before the directory is removed.
  QTemporaryDir root_;
  LocalStore store_{root_.path()};
  std::shared_ptr<models::Friend> friend_;
};

TEST_F(MediaOutboxE2E, AnUploadThatFailedWhileTheRelayWasDownGoesOutAfterARestart) {
  QByteArray document(300'000, '\0');
  // The pattern repeats every 253 bytes: index 36 gives 252, index 37 gives 259 % 253 = 6.
  // Neighbouring blocks of a power-of-two size therefore differ, and swapping them would show in
  // the comparison.
  for (qsizetype i = 0; i < document.size(); ++i) document[i] = static_cast<char>((i * 7) % 253);
  const media::FriendTarget target{friend_, {}, {}};
  const QString conversation = media::convKey(target, *client_.account);
  const media::PickedMedia picked{QStringLiteral("report.pdf"), QStringLiteral("application/pdf"), document.size(),
                                  pickedFile(document), {}};

  relay_.stop();
  {
    auto outbox = freshOutbox();
    await(outbox->enqueue(client_.account, target, {picked}, 0, false));
    // The state is read only once the outbox is idle, because the end of enqueue alone does not
    // show that the upload is over.
    spinUntil([&] { return outbox->isIdle(); });
    const QList<OutboxItem> failed = outbox->itemsFor(conversation);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].state, OutboxState::failed);
    EXPECT_FALSE(failed[0].error.isEmpty());
  }
  EXPECT_TRUE(host_.sent.empty());

  relay_.restart();
  auto outbox = freshOutbox();
  await(outbox->restore(client_.account));
  const QList<OutboxItem> restored = outbox->itemsFor(conversation);
  ASSERT_EQ(restored.size(), 1);
  outbox->retry(restored[0].id);
  spinUntil([&] { return outbox->isIdle(); });

  ASSERT_EQ(host_.sent.size(), 1u);
  EXPECT_TRUE(outbox->itemsFor(conversation).isEmpty());
  const MediaInfo& media = host_.sent[0];
  EXPECT_EQ(media.name, "report.pdf");
  EXPECT_EQ(media.size, document.size());
  EXPECT_EQ(await(transfer_.open(media)), document) << "the peer's download opens to the picked file";
  const std::optional<QByteArray> cached = await(store_.loadBlob(client_.account->master().id, media.url));
  ASSERT_TRUE(cached);
  EXPECT_EQ(await(transfer_.open(media, *cached)), document) << "the sender's copy became its cached blob";
}

}  // namespace
}  // namespace velaro::app::e2e
