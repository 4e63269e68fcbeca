#pragma once

#include <QString>
#include <optional>

#include "models/accounts.h"
#include "models/broadcast.h"
#include "models/message.h"
#include "models/multi_send.h"
#include "models/thread.h"

// How people and the user's own broadcasts are named and summed up in lists.
namespace velaro::app {

// The newest item of a broadcast: its time and one-line text.
struct BroadcastLast {
  models::Time at{};
  QString preview;
  bool operator==(const BroadcastLast&) const = default;
};

// The display name of the account's friend with that SID, else "未知用户".
QString friendNameOf(const models::SubAccount& account, const QString& sid);

// The recipients' names in order, "未知用户" for one who is no friend now.
QString broadcastTitle(const models::SubAccount& account, const models::Broadcast& broadcast);

// None while the broadcast has no item: a multi-send of it is summed up by
// its content, a member's message as "name: preview".
std::optional<BroadcastLast> broadcastLast(const models::SubAccount& account, const models::Broadcast& broadcast);

// The outgoing message that stands for a multi-send.
models::Message multiSendMessage(const models::MultiSend& job);

// What the recipients reacted to a multi-send with, in each one's chat with
// the account: the quick reactions in their order, each with its reactors,
// without the account's own SID, blocked people and reactions nobody holds.
models::Thread::ReactionList noticeReactions(const models::SubAccount& account, const models::MultiSend& job);

}  // namespace velaro::app
