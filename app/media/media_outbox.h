#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

#include "media/outbox_entry.h"
#include "media/outbox_target.h"
#include "models/accounts.h"

// Media sends that survive restarts: uploads queued per sub-account, then
// sent. Owned by AppState, main thread only.
namespace velaro::app::media {

class MediaOutbox {
 public:
  virtual ~MediaOutbox() = default;
  // Once per sub-account and process: reloads its saved entries as failed ones.
  virtual QCoro::Task<void> restore(std::shared_ptr<models::SubAccount> account) = 0;
  // Retries every entry that failed for a network reason.
  virtual void retryNetworkFailures() = 0;
  // Removes the account's queued uploads with their files.
  virtual void dropAccount(const models::SubAccount& account) = 0;
  // Queues each item (upload, then send) and saves the outbox; returns once
  // the items are listed, uploads go on.
  virtual QCoro::Task<void> enqueue(std::shared_ptr<models::SubAccount> account, OutboxTarget target,
                                    QList<PickedMedia> files, qint64 burnSeconds, bool pin) = 0;
  // What a conversation shows of its queued files, in queue order.
  virtual QList<OutboxItem> itemsFor(const QString& conversationKey) const = 0;
  // Starts a failed entry again; other states are left alone.
  virtual void retry(const QString& id) = 0;
  virtual void remove(const QString& id) = 0;

  // The end of the process: nothing new starts from now on. An upload that
  // has not started fails, a send whose upload is done waits for the next
  // run; every entry stays in the saved list until it went out.
  virtual void close() = 0;
  // Completes once the work under way ended (uploads end as soon as their
  // transport is closed).
  virtual QCoro::Task<void> closed() = 0;
};

}  // namespace velaro::app::media
