#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "models/accounts.h"
#include "models/groups.h"
#include "models/thread.h"
#include "screens/chat/broadcast_lines.h"

namespace velaro::app {

// One 1:1 thread of the chat list: the private chat ("" notice id) or the
// notice thread of a friend's broadcast, with its last message.
struct FriendThread {
  std::shared_ptr<models::Conversation> conversation;
  QString noticeId;
  models::Message last;
  std::int64_t unread = 0;
};

// The 1:1 threads of the account, newest last message first: per
// conversation of a friend not blocked, the private chat when it has a
// message, then each notice thread except those of the account's own
// broadcasts and multi-sends.
QList<FriendThread> friendThreads(const models::SubAccount& account);

// One of the user's own broadcasts with its newest item.
struct BroadcastThread {
  models::Broadcast broadcast;
  std::optional<BroadcastLast> last;
};

// One entry of the chat list: a 1:1 thread, a group or an own broadcast.
using ChatThread = std::variant<FriendThread, std::shared_ptr<models::Group>, BroadcastThread>;

// The key of the composer draft kept for the thread (composer_drafts.h).
QString chatThreadDraftKey(const ChatThread& thread);

// The friend threads, the groups and the broadcasts by latest activity,
// newest first; a group without messages sorts above everything, a
// broadcast without items by its creation time.
QList<ChatThread> mergedThreads(const models::SubAccount& account);

}  // namespace velaro::app
