#pragma once

#include <qcoro/qcorotask.h>

#include <QPointF>
#include <optional>

#include "chat_actions/message_options.h"

namespace velaro::app {

// Shows the menus of a message and answers with the chosen key: an entry's
// id or "react:" and a reaction; nullopt when dismissed or when there was
// nothing to offer.
class MessageMenuHost {
 public:
  virtual ~MessageMenuHost() = default;
  // The menu of a right click: the quick reactions above the entries when the
  // message takes reactions.
  virtual QCoro::Task<std::optional<QString>> messageMenu(QPointF at, MessageOptions options) = 0;
  // The entries alone (the hover bar's "more").
  virtual QCoro::Task<std::optional<QString>> actionMenu(QPointF at, QList<MessageAction> actions) = 0;
};

}  // namespace velaro::app
