#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <vector>

#include "media/outbox_sync.h"
#include "media/persistent_media_outbox.h"
#include "runtime/virtual_clock.h"
#include "store/local_store.h"
#include "support/qt_await.h"
#include "support/spin_until.h"
#include "test_image.h"

// A media outbox over a real local store in a temporary folder and the real
// core's file cipher, with an application state that records what it is
// asked to upload and send. Uploads finish at once unless held.
namespace velaro::app::media::testing {

struct UploadCall {
  QString name;
  bool encrypted = false;
  QByteArray bytes;          // the bytes of an upload from memory
  QString ctPath;            // the copy of an encrypted upload
  QString sourcePath;        // its plaintext for a thumbnail, if any
  QByteArray sourceBytes;    // what that file held during the upload
  bool thumbnail = false;
  BlobClient::CancelTest cancelled;
  std::shared_ptr<OutboxGate> release = std::make_shared<OutboxGate>();
  std::exception_ptr failure;  // set before releasing to fail the upload
};

struct SendCall {
  QString kind;  // "friend", "group", "broadcast", "pin"
  QString name;
  QString reply;
  bool pin = false;
  QString url;
};

class RecordingOutboxHost final : public OutboxHost {
 public:
  QCoro::Task<MediaInfo> uploadMedia(std::shared_ptr<models::SubAccount> account, QByteArray bytes, QString mime,
                                     QString name, BlobClient::FractionProgress onProgress, QString path,
                                     bool thumbnail) override;
  QCoro::Task<MediaInfo> uploadEncryptedMedia(std::shared_ptr<models::SubAccount> account, EncryptedUpload file,
                                              EncryptedUploadOptions options) override;
  QCoro::Task<bool> sendUploadedFile(std::shared_ptr<models::SubAccount> account,
                                     std::shared_ptr<models::Friend> contact, MediaInfo media, QString noticeId,
                                     qint64 burnSeconds, bool pin, QString replyId) override;
  QCoro::Task<std::optional<QString>> sendUploadedGroupFile(std::shared_ptr<models::SubAccount> account,
                                                            std::shared_ptr<models::Group> group, MediaInfo media,
                                                            QString replyId) override;
  QCoro::Task<void> pinGroupMessage(std::shared_ptr<models::SubAccount> account, std::shared_ptr<models::Group> group,
                                    QString messageId, bool pin) override;
  void sendBroadcast(std::shared_ptr<models::SubAccount> account, models::Broadcast broadcast, MediaInfo media,
                     bool pin) override;
  void notifyListeners() override { ++notified; }

  // Lets a held upload end, with the failure when one is given.
  void finish(std::size_t upload, std::exception_ptr failure = {});

  bool holdUploads = false;
  std::deque<std::exception_ptr> sendFailures;  // the next sends fail with these
  bool groupGone = false;
  std::vector<std::shared_ptr<UploadCall>> uploads;
  std::vector<SendCall> sends;
  int notified = 0;

 private:
  QCoro::Task<MediaInfo> answer(std::shared_ptr<UploadCall> call, QString mime);
  void failNextSend();
};

class NoVideoProber final : public VideoProber {
 public:
  QCoro::Task<std::optional<VideoInfo>> probe(QString) override { co_return std::nullopt; }
};

class OutboxTest : public ::testing::Test {
 protected:
  OutboxTest();
  ~OutboxTest() override;

  static void spinUntil(const std::function<bool()>& condition,
                        std::source_location caller = std::source_location::current()) {
    velaro::testing::spinUntil(condition, caller);
  }
  void settle(std::source_location caller = std::source_location::current()) {
    velaro::testing::spinUntil([this] { return outbox_->isIdle(); }, caller);
  }
  // The process ends (held uploads fail) and starts again over the same
  // store and accounts.
  void restart();

  std::shared_ptr<models::Friend> addFriend(const QString& sid);
  static PickedMedia inMemory(QString name, QString mime, QByteArray bytes);
  PickedMedia onDisk(QString name, QString mime, const QByteArray& bytes);
  QString convOf(const OutboxTarget& target) const { return convKey(target, *account_); }
  QString outboxDir() const;
  QStringList outboxFiles() const;
  QList<models::Json> savedList();

  QTemporaryDir root_;
  LocalStore store_;
  VirtualClock clock_;
  NoVideoProber prober_;
  RecordingOutboxHost host_;
  std::unique_ptr<models::MasterAccount> master_;
  std::shared_ptr<models::SubAccount> account_;
  std::shared_ptr<models::Friend> friend_;
  std::unique_ptr<PersistentMediaOutbox> outbox_;
};

using app::testing::pngOf;

}  // namespace velaro::app::media::testing
