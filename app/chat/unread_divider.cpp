#include "chat/unread_divider.h"

namespace velaro::app::chat {

bool countsAsUnread(const models::Message& message) { return !message.out() && !message.system(); }

std::optional<QString> firstUnreadId(const QList<models::Message>& messages, std::int64_t unread,
                                     const MessageTest& counts) {
  if (unread < 1) return std::nullopt;
  std::int64_t counted = 0;
  std::optional<QString> oldest;
  for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
    if (!counts(*it)) continue;
    if (++counted == unread) return it->id();
    oldest = it->id();
  }
  return oldest;
}

std::optional<QString> firstUnreadIn(const models::Thread& thread, std::int64_t unread, const MessageTest& counts) {
  if (unread < 1) return std::nullopt;
  for (;;) {
    const auto counted = std::ranges::count_if(thread.loaded(), counts);
    if (counted >= unread || !thread.hasOlder()) break;
    thread.readOlder(unread - counted);
  }
  return firstUnreadId(thread.loaded(), unread, counts);
}

}  // namespace velaro::app::chat
