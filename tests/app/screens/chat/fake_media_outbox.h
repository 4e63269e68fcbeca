#pragma once

#include <QHash>
#include <QStringList>
#include <functional>

#include "media/media_outbox.h"

// An outbox the test fills by hand; retries and removals change it as the
// real one would, and every change is told through the given call (the
// state's notification, as the real outbox does).
namespace velaro::app::testing {

class FakeMediaOutbox final : public media::MediaOutbox {
 public:
  explicit FakeMediaOutbox(std::function<void()> notify) : notify_(std::move(notify)) {}

  QCoro::Task<void> restore(std::shared_ptr<models::SubAccount>) override { co_return; }
  void retryNetworkFailures() override {}
  void dropAccount(const models::SubAccount&) override {}
  QCoro::Task<void> enqueue(std::shared_ptr<models::SubAccount>, media::OutboxTarget, QList<media::PickedMedia>,
                            qint64, bool) override {
    co_return;
  }
  QList<media::OutboxItem> itemsFor(const QString& conversationKey) const override {
    return items.value(conversationKey);
  }
  void retry(const QString& id) override {
    retried << id;
    for (auto& list : items) {
      for (media::OutboxItem& item : list) {
        if (item.id == id && item.state == media::OutboxState::failed) {
          item.state = media::OutboxState::queued;
          item.error.clear();
        }
      }
    }
    changed();
  }
  void remove(const QString& id) override {
    removed << id;
    for (auto& list : items) list.removeIf([&](const media::OutboxItem& item) { return item.id == id; });
    changed();
  }
  void close() override {}
  QCoro::Task<void> closed() override { co_return; }
  void changed() { notify_(); }

  QHash<QString, QList<media::OutboxItem>> items;  // by conversation key
  QStringList retried;
  QStringList removed;

 private:
  std::function<void()> notify_;
};

}  // namespace velaro::app::testing
