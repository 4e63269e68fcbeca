#include <algorithm>

#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/uuid_v7.h"
#include "state/app_state.h"
#include "state/conversations/call_log_list.h"
#include "state/conversations/failure_scopes.h"
#include "state/conversations/message_lookup.h"

// The user's commands on the messages of a 1:1 chat. What the friend must
// learn of is sent first and applied with the mark that the friend applies.
namespace velaro::app {

QCoro::Task<void> AppState::recallMessage(AccountPtr account, FriendPtr contact, models::Message message) {
  if (!message.canRecall(_now())) co_return;
  if (!contact->demo) {
    QCoro::Task<QString> sending = direct().send.sendRecall(account, contact, message.id());
    if (!co_await recorded(std::move(sending), *this)) co_return;
  }
  // The recall has gone out: a failed save is only logged.
  const ThreadPtr thread = conversationWith(account, contact);
  QCoro::Task<void> applying = _applyRecall(account, thread, message);
  co_await logTypeOnFailure(std::move(applying), QStringLiteral("save recall failed: "));
  _recallInMultiSend(account, *contact, message);
  std::optional<MediaInfo> media = message.media();
  co_await _deleteRelayBlob(account, contact, std::move(media));
}

void AppState::_recallInMultiSend(const AccountPtr& account, const models::Friend& contact,
                                  const models::Message& message) {
  for (models::MultiSend& job : account->multiSends) {
    const auto target = std::ranges::find_if(job.targets, [&](const models::MultiSendTarget& entry) {
      return entry.sid == contact.sid && entry.msg == message.id();
    });
    if (target == job.targets.end()) continue;
    target->recalled = true;
    const bool allRecalled = std::ranges::all_of(job.targets, [](const models::MultiSendTarget& entry) {
      return entry.status != models::MultiSendStatus::sent || entry.recalled;
    });
    if (allRecalled) {
      job.recalled = true;
      job.linkAuth.reset();
      job.text.clear();
      job.media.reset();
      job.loc.reset();
      job.card.reset();
      startDetached(favorites().dropRecalled(account, job.id), QStringLiteral("drop favorite"));
    }
    notifyListeners();
    return;
  }
}

QCoro::Task<void> AppState::editMessage(AccountPtr account, FriendPtr contact, models::Message message, QString text) {
  if (!message.out() || !message.isEditable() || text.isEmpty() || text == message.text()) co_return;
  const std::int64_t tsMs = clock_.nowMs();
  QString op = messaging::uuidV7(tsMs);
  if (!contact->demo) {
    QCoro::Task<QString> sending = direct().send.sendEdit(account, contact, message.id(), text, tsMs);
    const std::optional<QString> sent = co_await recorded(std::move(sending), *this);
    if (!sent) co_return;
    op = *sent;
  }
  // The message may have changed while the edit was on its way.
  const ConversationPtr conversation = conversationWith(account, contact);
  const models::Message* now = findMessage(*conversation, message.id());
  if (!now || !now->out() || !now->isEditable()) co_return;
  const models::Message before = *now;
  const models::Message edited = before.toEdited({.text = text, .ts = tsMs, .op = op});
  QCoro::Task<bool> replacing = _replace(account, conversation, before, edited);
  co_await logTypeOnFailure(discardResult(std::move(replacing)), QStringLiteral("save edit failed: "));
}

QCoro::Task<void> AppState::pinMessage(AccountPtr account, FriendPtr contact, models::Message message, bool pinned) {
  if (pinned && !message.canPin()) co_return;
  const std::int64_t nowMs = clock_.nowMs();
  models::PinMark mark{.on = pinned, .ts = nowMs, .op = messaging::uuidV7(nowMs), .by = account->sid()};
  if (!contact->demo) {
    QCoro::Task<std::pair<QString, std::int64_t>> sending = direct().send.sendPin(account, contact, message.id(), pinned);
    const std::optional<std::pair<QString, std::int64_t>> carrier = co_await recorded(std::move(sending), *this);
    if (!carrier) co_return;
    mark.op = carrier->first;
    mark.ts = carrier->second;
  }
  if (conversationWith(account, contact)->applyPin(message.id(), mark)) notifyListeners();
}

QCoro::Task<void> AppState::reactToMessage(AccountPtr account, FriendPtr contact, models::Message message,
                                           QString reaction, bool on) {
  const std::int64_t nowMs = clock_.nowMs();
  models::ReactionMark mark{.on = on, .ts = nowMs, .op = messaging::uuidV7(nowMs)};
  if (!contact->demo) {
    QCoro::Task<std::pair<QString, std::int64_t>> sending =
        direct().send.sendReaction(account, contact, message.id(), reaction, !on);
    const std::optional<std::pair<QString, std::int64_t>> carrier = co_await recorded(std::move(sending), *this);
    if (!carrier) co_return;
    mark.op = carrier->first;
    mark.ts = carrier->second;
  }
  if (conversationWith(account, contact)->applyReaction(message.id(), reaction, account->sid(), mark)) {
    notifyListeners();
  }
}

QCoro::Task<void> AppState::nudgeFriend(AccountPtr account, FriendPtr contact) {
  if (_nudgeThrottled(account->sid() + QLatin1Char(' ') + contact->sid)) co_return;
  QString id = messaging::uuidV7(clock_.nowMs());
  if (!contact->demo) {
    QCoro::Task<QString> sending = direct().send.sendNudge(account, contact);
    const std::optional<QString> sent = co_await recorded(std::move(sending), *this);
    if (!sent) {
      notifyListeners();
      co_return;
    }
    id = *sent;
  }
  // The friend files its note under the same id.
  addSystemNote(account, contact, t("我拍了拍{p0}", {{"p0", contact->displayName(t("未知用户"))}}), std::nullopt,
                QStringLiteral("nudge-") + id, {account->sid(), contact->sid});
}

QCoro::Task<void> AppState::deleteMessagesLocal(AccountPtr account, ThreadPtr thread, QList<models::Message> messages) {
  QSet<QString> ids;
  for (const models::Message& message : messages) ids.insert(message.id());
  QList<models::Message> removed;
  thread->messages.removeIf([&](const models::Message& message) {
    if (!ids.contains(message.id())) return false;
    removed.append(message);
    return true;
  });
  if (removed.isEmpty()) co_return;
  for (const QString& id : ids) thread->pins.remove(id);
  notifyListeners();
  for (const models::Message& message : removed) {
    startDetached(_deleteCachedBlob(account, message.media()), QStringLiteral("delete cached blob"));
  }
  co_await _rewrite(account, thread);
}

QCoro::Task<void> AppState::deleteMessageLocal(AccountPtr account, ThreadPtr thread, models::Message message) {
  QList<models::Message> one{std::move(message)};
  co_await deleteMessagesLocal(std::move(account), std::move(thread), std::move(one));
}

QCoro::Task<void> AppState::deletePrivateMessages(AccountPtr account, ConversationPtr conversation) {
  if (std::ranges::none_of(conversation->messages, &models::Message::isNotice)) {
    removeConversation(account, conversation);
    co_return;
  }
  QList<models::Message> removed;
  conversation->messages.removeIf([&](const models::Message& message) {
    if (message.isNotice()) return false;
    removed.append(message);
    return true;
  });
  for (const models::Message& message : removed) {
    conversation->pins.remove(message.id());
    startDetached(_deleteCachedBlob(account, message.media()), QStringLiteral("delete cached blob"));
  }
  conversation->unread = 0;
  notifyListeners();
  co_await _rewrite(account, conversation);
}

void AppState::markRead(models::Thread& thread) {
  if (thread.unread == 0) return;
  thread.unread = 0;
  notifyListeners();
}

void AppState::markNoticeRead(models::Conversation& conversation, const QString& noticeId) {
  const std::int64_t* count = conversation.noticeUnread.find(noticeId);
  if (!count || *count == 0) return;
  conversation.noticeUnread.remove(noticeId);
  notifyListeners();
}

void AppState::addCallLog(models::SubAccount& account, const models::CallLog& entry) {
  if (addCallLogEntry(account.callLogs, entry)) notifyListeners();
}

void AppState::deleteCallLog(models::SubAccount& account, const models::CallLog& entry) {
  if (deleteCallLogEntries(account.callLogs, QSet<QString>{entry.id})) notifyListeners();
}

void AppState::deleteCallLogs(models::SubAccount& account, const std::optional<QSet<QString>>& ids) {
  if (deleteCallLogEntries(account.callLogs, ids)) notifyListeners();
}

void AppState::setBurnTtl(models::Conversation& conversation, std::int64_t seconds) {
  conversation.burnTtl = seconds;
  notifyListeners();
}

void AppState::openChat(AccountPtr account, FriendPtr contact) {
  if (contact->demo) return;
  startDetached(direct().maintenance.refreshFriend(account, contact), QStringLiteral("refresh"));
  startDetached(retryBurnReceipts(), QStringLiteral("retry burn receipts"));
}

}  // namespace velaro::app
