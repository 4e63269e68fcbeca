/*
 * Flattens an account's conversations, groups and own broadcasts into one sorted list of chat
 * entries, and gives an entry its draft key. friendThreads builds the 1:1 entries; mergedThreads
 * adds the groups and broadcasts to them and sorts the whole by activityOf. An entry holds the
 * last message and the unread count as they stood at the call, so a list already returned does not
 * follow later changes of these.
 */
#include "screens/chat/chat_threads.h"

#include <QSet>
#include <algorithm>
#include <chrono>

#include "state/conversations/composer_drafts.h"

namespace velaro::app {
namespace {

// A multi-send counts under its broadcast's id when it has one, else under its own: a job "j1"
// with broadcast "b7" adds "b7", without one it adds "j1".
QSet<QString> ownNoticeIds(const models::SubAccount& account) {
  QSet<QString> ids;
  for (const models::Broadcast& broadcast : account.broadcasts) ids.insert(broadcast.id);
  for (const models::MultiSend& job : account.multiSends) ids.insert(job.broadcast.isEmpty() ? job.id : job.broadcast);
  return ids;
}

// The result points into the conversation's own list, so friendThreads copies the message at once.
const models::Message* lastPrivate(const models::Conversation& conversation) {
  for (auto it = conversation.keyMessages().crbegin(); it != conversation.keyMessages().crend(); ++it) {
    if (!it->isNotice()) return &*it;
  }
  return nullptr;
}

// The last alternative is taken with std::get, which throws for a kind of thread added to the
// variant without a branch of its own here.
models::Time activityOf(const ChatThread& thread) {
  if (const auto* friendThread = std::get_if<FriendThread>(&thread)) return friendThread->last.at();
  if (const auto* own = std::get_if<BroadcastThread>(&thread)) return own->last ? own->last->at : own->broadcast.at;
  const models::Group& group = *std::get<std::shared_ptr<models::Group>>(thread);
  if (const models::Message* last = group.last()) return last->at();
  using namespace std::chrono;
  // A date this far ahead compares later than real activity, which is what lifts an empty group to
  // the top.
  return models::Time(sys_days(year(9999) / January / 1).time_since_epoch());
}

}  // namespace

QList<FriendThread> friendThreads(const models::SubAccount& account) {
  const QSet<QString> own = ownNoticeIds(account);
  QList<FriendThread> threads;
  for (const auto& conversation : account.conversations) {
    if (account.isBlocked(conversation->peer->sid)) continue;
    // A conversation with notices only adds no private entry, but the loop below can still add its
    // notice threads.
    if (const models::Message* last = lastPrivate(*conversation)) {
      threads.append({conversation, QString(), *last, conversation->unread});
    }
    for (const auto& [noticeId, last] : conversation->notices()) {
      if (own.contains(noticeId)) continue;
      // A notice without a counter gives null here and counts as 0 unread.
      const std::int64_t* unread = conversation->noticeUnread.find(noticeId);
      threads.append({conversation, noticeId, last, unread ? *unread : 0});
    }
  }
  std::ranges::stable_sort(threads, [](const FriendThread& a, const FriendThread& b) { return a.last.at() > b.last.at(); });
  return threads;
}

QList<ChatThread> mergedThreads(const models::SubAccount& account) {
  QList<ChatThread> threads;
  for (FriendThread& thread : friendThreads(account)) threads.append(std::move(thread));
  for (const auto& group : account.groups) {
    if (!group->dropped) threads.append(group);
  }
  for (const models::Broadcast& broadcast : account.broadcasts) {
    threads.append(BroadcastThread{broadcast, broadcastLast(account, broadcast)});
  }
  // Being stable, the sort leaves entries of equal time in the order appended: friend threads,
  // then groups, then broadcasts.
  std::ranges::stable_sort(threads, [](const ChatThread& a, const ChatThread& b) { return activityOf(a) > activityOf(b); });
  return threads;
}

QString chatThreadDraftKey(const ChatThread& thread) {
  if (const auto* friendThread = std::get_if<FriendThread>(&thread))
    return chatDraftKey(friendThread->conversation->peer->sid, friendThread->noticeId);
  if (const auto* own = std::get_if<BroadcastThread>(&thread)) return broadcastDraftKey(own->broadcast.id);
  return groupDraftKey(std::get<std::shared_ptr<models::Group>>(thread)->gid);
}

}  // namespace velaro::app
