#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "models/accounts.h"
#include "models/groups.h"
#include "models/thread.h"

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

// One entry of the chat list: a 1:1 thread or a group.
using ChatThread = std::variant<FriendThread, std::shared_ptr<models::Group>>;

// The friend threads and the groups by latest activity, newest first; a
// group without messages sorts above everything.
QList<ChatThread> mergedThreads(const models::SubAccount& account);

}  // namespace velaro::app
