#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "models/message.h"
#include "models/thread.h"

// Where the "以下为新消息" line goes when a chat opens.
namespace velaro::app::chat {

using MessageTest = std::function<bool(const models::Message&)>;

// What the chats count as unread: incoming messages that are not system
// lines.
bool countsAsUnread(const models::Message& message);

// The message above which the divider goes: counting the messages that pass
// the test from the newest back, the one that reaches the unread count; the
// oldest that passes when fewer do. Messages come oldest first.
std::optional<QString> firstUnreadId(const QList<models::Message>& messages, std::int64_t unread,
                                     const MessageTest& counts = countsAsUnread);
// The same in a thread, reading only as much older history as the count
// reaches back.
std::optional<QString> firstUnreadIn(const models::Thread& thread, std::int64_t unread,
                                     const MessageTest& counts = countsAsUnread);

}  // namespace velaro::app::chat
