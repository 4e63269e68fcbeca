#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "media/outbox_entry.h"

namespace velaro::app {

// What a conversation pane needs of the media outbox: the uploads pending
// for its conversation, retrying and removing them, and a call whenever they
// change. Main thread only.
class PaneOutbox {
 public:
  virtual ~PaneOutbox() = default;
  // In queue order; the key as media::convKey makes it.
  virtual QList<media::OutboxItem> itemsFor(const QString& conversationKey) const = 0;
  // A failed item starts again; others are left alone.
  virtual void retry(const QString& id) = 0;
  // Drops the item, pending or failed, with its stored copy.
  virtual void remove(const QString& id) = 0;
  virtual int addListener(std::function<void()> listener) = 0;
  virtual void removeListener(int id) = 0;
};

// Until the application state holds an outbox that lists its entries:
// nothing is pending, so no upload rows show.
class NoPaneOutbox final : public PaneOutbox {
 public:
  QList<media::OutboxItem> itemsFor(const QString&) const override { return {}; }
  void retry(const QString&) override {}
  void remove(const QString&) override {}
  int addListener(std::function<void()>) override { return 0; }
  void removeListener(int) override {}
};

}  // namespace velaro::app
