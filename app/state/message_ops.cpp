/*
 * Carries out commands on chat messages in two ways. Recall, edit, pin, reaction and nudge build
 * an UnsentCommand and hand it to sendDirectCommand without changing the message here. Deletions,
 * read marks, call logs and the burn time change local state directly and notify listeners.
 * Deletions also drop the cached blobs of the removed messages and rewrite the thread's log.
 */
#include <algorithm>

#include "runtime/detached.h"
#include "services/messaging/direct_messaging.h"
#include "state/app_state.h"
#include "state/conversations/call_log_list.h"

// The user's commands on the messages of a 1:1 chat. What the friend must
// learn of is kept and sent first (unsent_kinds.cpp) and applied with the
// mark that the friend applies.
namespace velaro::app {

QCoro::Task<void> AppState::recallMessage(AccountPtr account, FriendPtr contact, models::Message message) {
  // Checked against the time of the call; a message that can no longer be recalled is passed over
  // without an error.
  if (!message.canRecall(timeNow())) co_return;
  UnsentCommand recall{.target = message.id()};
  QCoro::Task<void> sending = sendDirectCommand(account, contact, UnsentKind::recall, std::move(recall));
  co_await std::move(sending);
}

// Records that one recipient's copy of a multi-send was recalled. The first job holding that
// recipient and message is updated, and the search ends there.
void AppState::recallInMultiSend(const AccountPtr& account, const models::Friend& contact,
                                  const models::Message& message) {
  for (models::MultiSend& job : account->multiSends) {
    // Both fields must match, as the entry belongs to one recipient and one message.
    const auto target = std::ranges::find_if(job.targets, [&](const models::MultiSendTarget& entry) {
      return entry.sid == contact.sid && entry.msg == message.id();
    });
    if (target == job.targets.end()) continue;
    target->recalled = true;
    // Targets that were not sent do not hold the job back. With two sent and recalled targets and
    // one of another status, the job counts as recalled; a sent one without a recall keeps it
    // open.
    const bool allRecalled = std::ranges::all_of(job.targets, [](const models::MultiSendTarget& entry) {
      return entry.status != models::MultiSendStatus::sent || entry.recalled;
    });
    if (allRecalled) {
      // Once no sent copy is left unrecalled, the job gives up its content too, and its favorite
      // is dropped in the background.
      job.recalled = true;
      job.linkAuth.reset();
      job.text.clear();
      job.media.reset();
      job.loc.reset();
      job.card.reset();
      startDetached(favorites().dropRecalled(account, models::FavChatKind::broadcast, job.noticeId(), job.id),
                    QStringLiteral("drop favorite"));
    }
    notifyListeners();
    return;
  }
}

QCoro::Task<void> AppState::editMessage(AccountPtr account, FriendPtr contact, models::Message message, QString text) {
  // Empty or unchanged text ends here, so no command goes out that would edit nothing.
  if (!message.out() || !message.isEditable() || text.isEmpty() || text == message.text()) co_return;
  UnsentCommand edit{.target = message.id(), .text = text};
  QCoro::Task<void> sending = sendDirectCommand(account, contact, UnsentKind::edit, std::move(edit));
  co_await std::move(sending);
}

QCoro::Task<void> AppState::pinMessage(AccountPtr account, FriendPtr contact, models::Message message, bool pinned) {
  // Only pinning is checked, so a message that may no longer be pinned can still be unpinned.
  if (pinned && !message.canPin()) co_return;
  UnsentCommand pin{.target = message.id(), .on = pinned};
  QCoro::Task<void> sending = sendDirectCommand(account, contact, UnsentKind::pin, std::move(pin));
  co_await std::move(sending);
}

QCoro::Task<void> AppState::reactToMessage(AccountPtr account, FriendPtr contact, models::Message message,
                                           QString reaction, bool on) {
  // The reaction travels in the command's text field, and the on flag says whether it is set or
  // taken back.
  UnsentCommand react{.target = message.id(), .text = reaction, .on = on};
  QCoro::Task<void> sending = sendDirectCommand(account, contact, UnsentKind::reaction, std::move(react));
  co_await std::move(sending);
}

QCoro::Task<void> AppState::nudgeFriend(AccountPtr account, FriendPtr contact) {
  // The throttle key joins both SIDs, so a nudge to one friend does not hold up a nudge to
  // another. No message is involved, hence the friend's SID as target below.
  if (nudgeThrottled(account->sid() + QLatin1Char(' ') + contact->sid)) co_return;
  UnsentCommand nudge{.target = contact->sid};
  QCoro::Task<void> sending = sendDirectCommand(account, contact, UnsentKind::nudge, std::move(nudge));
  co_await std::move(sending);
}

QCoro::Task<void> AppState::deleteMessagesLocal(AccountPtr account, ThreadPtr thread, QList<models::Message> messages) {
  QSet<QString> ids;
  for (const models::Message& message : messages) ids.insert(message.id());
  QList<models::Message> removed;
  thread->messages().removeIf([&](const models::Message& message) {
    if (!ids.contains(message.id())) return false;
    // Copied before it leaves the list, because its media is still needed below to delete the
    // cached blob.
    removed.append(message);
    return true;
  });
  // When no id matched, the pins, listeners and log are left alone.
  if (removed.isEmpty()) co_return;
  for (const QString& id : ids) thread->pins.remove(id);
  notifyListeners();
  for (const models::Message& message : removed) {
    // Blob deletion runs detached, so neither the caller nor the log rewrite waits for it.
    startDetached(deleteCachedBlob(account, message.media()), QStringLiteral("delete cached blob"));
  }
  co_await rewriteLog(account, thread);
}

QCoro::Task<void> AppState::deleteMessageLocal(AccountPtr account, ThreadPtr thread, models::Message message) {
  QList<models::Message> one{std::move(message)};
  co_await deleteMessagesLocal(std::move(account), std::move(thread), std::move(one));
}

QCoro::Task<void> AppState::deletePrivateMessages(AccountPtr account, ConversationPtr conversation) {
  // Without a notice nothing would remain, so the whole conversation goes. That covers an empty
  // one too, since none_of is true for an empty list.
  if (std::ranges::none_of(conversation->messages(), &models::Message::isNotice)) {
    removeConversation(account, conversation);
    co_return;
  }
  QList<models::Message> removed;
  conversation->messages().removeIf([&](const models::Message& message) {
    // Notices stay, together with their pins and their own unread counts; only the conversation's
    // general count is reset below.
    if (message.isNotice()) return false;
    removed.append(message);
    return true;
  });
  for (const models::Message& message : removed) {
    conversation->pins.remove(message.id());
    startDetached(deleteCachedBlob(account, message.media()), QStringLiteral("delete cached blob"));
  }
  conversation->unread = 0;
  notifyListeners();
  co_await rewriteLog(account, conversation);
}

void AppState::markRead(models::Thread& thread) {
  // An already read thread returns early, which spares listeners a needless update.
  if (thread.unread == 0) return;
  thread.unread = 0;
  notifyListeners();
}

void AppState::markNoticeRead(models::Conversation& conversation, const QString& noticeId) {
  const std::int64_t* count = conversation.noticeUnread.find(noticeId);
  // A notice with no count and one with a count of 0 are treated alike: nothing changes and nobody
  // is notified.
  if (!count || *count == 0) return;
  conversation.noticeUnread.remove(noticeId);
  notifyListeners();
}

void AppState::addCallLog(models::SubAccount& account, const models::CallLog& entry) {
  // The helper reports whether the list changed, and listeners hear only of a real change.
  if (addCallLogEntry(account.callLogs, entry)) notifyListeners();
}

void AppState::deleteCallLog(models::SubAccount& account, const models::CallLog& entry) {
  if (deleteCallLogEntries(account.callLogs, QSet<QString>{entry.id})) notifyListeners();
}

void AppState::deleteCallLogs(models::SubAccount& account, const std::optional<QSet<QString>>& ids) {
  if (deleteCallLogEntries(account.callLogs, ids)) notifyListeners();
}

void AppState::setBurnTtl(models::Conversation& conversation, std::int64_t seconds) {
  // Changes the local value only; no command to the friend is sent from here.
  conversation.burnTtl = seconds;
  notifyListeners();
}

void AppState::openChat(AccountPtr account, FriendPtr contact) {
  // Demo contacts cause no network work when their chat opens. For others both tasks run detached,
  // so opening does not wait for them.
  if (contact->demo) return;
  startDetached(direct().maintenance.refreshFriend(account, contact), QStringLiteral("refresh"));
  startDetached(retryBurnReceipts(), QStringLiteral("retry burn receipts"));
}

}  // namespace velaro::app
