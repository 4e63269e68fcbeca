#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <cstdint>

#include "models/ordered_map.h"
#include "runtime/clock.h"
#include "services/messaging/envelope.h"
#include "services/messaging/messaging_app_state.h"

// Received inbox items, from the socket's "msg" frame to the acknowledgement:
// which sub-account an item is for, duplicates, the key that opens it, the
// inner's checks, the dispatch, and acknowledgements sent only after the
// state the item changed is saved.
namespace velaro::app::messaging {

class DirectMessaging;

class InboxReceiver {
 public:
  static constexpr qint64 ackDelayMs = 100;
  static constexpr qsizetype ackBatch = 1'000;

  explicit InboxReceiver(DirectMessaging& engine) : engine_(engine) {}

  // One item; never throws. Items must be handed over one at a time.
  QCoro::Task<void> handle(nlohmann::json frame);
  // Saves the state, then acknowledges what was queued before the save.
  QCoro::Task<void> flushAcks();
  // The friend whose keybooks are checked once the current item is done.
  void setKeyCheck(FriendPtr contact) { keyCheck_ = std::move(contact); }
  qsizetype queuedAcks() const;

 private:
  // True when the item was handled for this sub-account; throws on errors.
  QCoro::Task<bool> dispatchItem(AccountPtr account, const nlohmann::json& item);
  void queueAck(const QString& identity, const QString& sid, const QString& id);

  DirectMessaging& engine_;
  models::OrderedMap<QString, models::OrderedMap<QString, QList<QString>>> acks_;
  Timer ackTimer_;
  FriendPtr keyCheck_;
};

}  // namespace velaro::app::messaging
