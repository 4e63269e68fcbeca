#pragma once

#include <QHash>
#include <QStringList>
#include <map>

#include "desktop/chat/pane_outbox.h"

// An outbox the test fills by hand; retries and removals change it as the
// real one would and tell its listeners.
namespace velaro::app::testing {

class FakePaneOutbox final : public PaneOutbox {
 public:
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
  int addListener(std::function<void()> listener) override {
    listeners.emplace(next, std::move(listener));
    return next++;
  }
  void removeListener(int id) override { listeners.erase(id); }
  void changed() {
    for (const auto& [id, listener] : listeners) listener();
  }

  QHash<QString, QList<media::OutboxItem>> items;  // by conversation key
  QStringList retried;
  QStringList removed;
  std::map<int, std::function<void()>> listeners;
  int next = 1;
};

}  // namespace velaro::app::testing
