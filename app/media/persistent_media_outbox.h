#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>

#include "media/outbox_entry.h"
#include "media/outbox_host.h"
#include "media/outbox_sync.h"
#include "media/video_prober.h"
#include "runtime/clock.h"
#include "runtime/pending.h"
#include "runtime/serial_queue.h"
#include "runtime/work_count.h"
#include "media/media_outbox.h"
#include "store/local_store.h"

// The queue of the files picked for sending, for all sub-accounts. Each file
// is copied at once (encrypted) into the sub-account's outbox folder, shown
// as a pending item, uploaded (two uploads at a time) and then sent, the
// sends of one conversation in the order the files were picked. Failed
// entries wait for a retry; the queue is saved per sub-account and read back
// after a restart.
//
// One per application state, main thread only; the host, store, prober and
// clock outlive it, and it outlives the work it starts: its owner closes it
// and awaits closed() first.
namespace velaro::app::media {

inline constexpr int kOutboxUploadSlots = 2;

class PersistentMediaOutbox final : public MediaOutbox {
 public:
  PersistentMediaOutbox(OutboxHost& host, LocalStore& store, VideoProber& prober, Clock& clock);

  // Returns once every copy is made and the list saved; uploads go on.
  QCoro::Task<void> enqueue(std::shared_ptr<models::SubAccount> account, OutboxTarget target,
                            QList<PickedMedia> files, qint64 burnSeconds, bool pin) override;
  QList<OutboxItem> itemsFor(const QString& conversationKey) const override;
  void retry(const QString& id) override;
  void remove(const QString& id) override;

  QCoro::Task<void> restore(std::shared_ptr<models::SubAccount> account) override;
  void retryNetworkFailures() override;
  void dropAccount(const models::SubAccount& account) override;
  void close() override;
  QCoro::Task<void> closed() override;

  // No upload, send or save is running or waiting.
  bool isIdle() const;

 private:
  using Entry = std::shared_ptr<OutboxEntry>;
  struct UploadResult {
    std::optional<MediaInfo> media;
    std::exception_ptr failure;
  };

  bool inQueue(const Entry& entry) const;
  Entry find(const QString& id) const;
  QString copyPath(const OutboxEntry& entry) const;
  // Plaintext for the uploader's prober and thumbnails, removed after the upload.
  QString tempPath(const OutboxEntry& entry) const;
  static QString plainFolder();

  QCoro::Task<void> makeCopy(Entry entry, PickedMedia file, OutboxGate gate);
  QCoro::Task<void> makeThumb(Entry entry, PickedMedia file, std::optional<QByteArray> bytes);

  void start(const Entry& entry, OutboxGate gate);
  // Counts the work while it runs, for closed().
  QCoro::Task<void> counted(QCoro::Task<void> work);
  QCoro::Task<UploadResult> uploadAfter(Entry entry, OutboxGate gate);
  QCoro::Task<UploadResult> upload(Entry entry);
  QCoro::Task<MediaInfo> uploadOnce(Entry entry);
  QCoro::Task<MediaInfo> uploadEncrypted(Entry entry);
  QCoro::Task<MediaInfo> uploadFromMemory(Entry entry);
  QCoro::Task<QByteArray> read(Entry entry);
  QCoro::Task<void> send(Entry entry, Pending<UploadResult> upload);
  QCoro::Task<void> sendTo(Entry entry, MediaInfo media);
  void fail(const Entry& entry, const std::exception_ptr& failure);
  QCoro::Task<void> drop(Entry entry, std::optional<MediaInfo> sent);
  void deleteTemp(const QString& path);

  // Master id and uid: what the restored and dropped sets remember across
  // the account objects of one process.
  static QString accountKey(const models::SubAccount& account);
  QCoro::Task<void> save(std::shared_ptr<models::SubAccount> account);
  QCoro::Task<void> deleteFolder(QString masterId, QString uid);
  QCoro::Task<void> writeList(std::shared_ptr<models::SubAccount> account);

  OutboxHost& host_;
  LocalStore& store_;
  VideoProber& prober_;
  Clock& clock_;
  std::vector<Entry> entries_;
  KeyedQueue sends_;
  KeyedQueue saves_;
  UploadSlots slots_{kOutboxUploadSlots};
  WorkCount work_;  // copies, sends (with their uploads), removals and restores under way
  bool closing_ = false;
  QSet<QString> restored_;
  QSet<QString> dropped_;
  bool tempCleared_ = false;
};

// A failure the outbox retries by itself once the app is back: no network,
// a transport or file-system failure, or a time-out.
bool isNetworkFailure(const std::exception_ptr& failure);

}  // namespace velaro::app::media
