/*
 * Changes chats in memory and brings the disk and the screens into line with them. In general the
 * in-memory change comes first, listeners are told, and the write follows, either awaited or
 * detached. replaceMessage depends on rewriteLog, which writes a whole thread's messages anew, and
 * takes its change back if that fails.
 */
#include "bindings/storage.h"
#include "models/message_json.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "runtime/uuid_v7.h"
#include "state/app_state.h"

// Operations that the command families share: failure recording, finding a
// conversation, replacing a message and rewriting a log, system notes, tones,
// the nudge throttle, and removing a conversation.
namespace velaro::app {
namespace {

// The least time between two nudges under one key. After one at 10,000 ms, a call at 11,999 is
// held back and one at 12,000 passes.
constexpr qint64 nudgeGapMs = 2'000;

}  // namespace

void AppState::recordFailure(const std::exception_ptr& failure) {
  const QString text = errorText(failure);
  relayLog(QStringLiteral("background send failed: ") + text);
  lastError_ = text;
  notifyListeners();
}

// Finds the chat by the identity of the friend object, or makes one. A call can therefore change
// the account: the new chat is appended at the end of the list and waits in unsavedThreads_, which
// also keeps it alive.
ConversationPtr AppState::conversationWith(const AccountPtr& account, const FriendPtr& contact) {
  for (const ConversationPtr& conversation : account->conversations) {
    if (conversation->peer == contact) return conversation;
  }
  auto conversation = std::make_shared<models::Conversation>(contact);
  conversation->hk = SecretBytes::copyOf(randomKey());
  unsavedThreads_.add(conversation);
  account->conversations.append(conversation);
  return conversation;
}

// A thread that is not in its list yet is added at the top, since removing a missing entry does
// nothing.
void AppState::bringToTop(models::SubAccount& account, const ThreadPtr& thread) {
  if (auto group = std::dynamic_pointer_cast<models::Group>(thread)) {
    account.groups.removeOne(group);
    account.groups.prepend(group);
  } else if (auto conversation = std::dynamic_pointer_cast<models::Conversation>(thread)) {
    account.conversations.removeOne(conversation);
    account.conversations.prepend(conversation);
  } else {
    throw StateError(QStringLiteral("unknown thread"));
  }
}

models::PinMark AppState::pinMark(const models::Message& message, std::int64_t tsMs, QString by) {
  return {.on = true, .ts = tsMs, .op = message.id(), .by = std::move(by)};
}

// Returns false if the message is not in the thread, true once the log is rewritten, and throws if
// the rewrite fails. The new text is on screen before it is on disk, so a failure puts the old
// message back first.
QCoro::Task<bool> AppState::replaceMessage(AccountPtr account, ThreadPtr thread, models::Message old,
                                     models::Message replacement) {
  const auto at = [&]() -> qsizetype {
    // Searched by id on each call, because a position found before an await may point at another
    // message after it.
    for (qsizetype i = 0; i < thread->messages().size(); ++i) {
      if (thread->messages()[i].id() == old.id()) return i;
    }
    return -1;
  };
  const qsizetype index = at();
  if (index < 0) co_return false;
  thread->messages()[index] = replacement;
  notifyListeners();
  std::exception_ptr failure;
  try {
    co_await rewriteLog(account, thread);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return true;
  // Commands may have run meanwhile: find the message again.
  if (const qsizetype again = at(); again >= 0) thread->messages()[again] = old;
  // Listeners have already drawn the replacement, so they are told again after the rollback.
  notifyListeners();
  std::rethrow_exception(failure);
}

QCoro::Task<void> AppState::rewriteLog(AccountPtr account, ThreadPtr thread) {
  // Without hk nothing is written and the task ends normally, so callers cannot tell this from a
  // finished rewrite.
  if (!thread->hk) co_return;
  if (unsavedThreads_.contains(thread.get())) co_await flush();
  // Checked again because the flush suspends, and hk may have been cleared by the time it returns.
  if (!thread->hk) co_return;
  // The records are collected after the last wait before the write, so messages that arrived
  // during the flush are included.
  QList<models::Json> records;
  records.reserve(thread->messages().size());
  for (const models::Message& message : thread->messages()) records.append(models::messageToJson(message));
  QCoro::Task<void> rewriting = store_.rewriteMessages(account->master().id, account->keys.uid,
                                                      thread->storeKey(), *thread->hk, records);
  co_await std::move(rewriting);
}

void AppState::addSystemNote(const AccountPtr& account, const FriendPtr& contact, const QString& text,
                             std::optional<models::CallNote> call, std::optional<QString> id,
                             QList<QString> mentions) {
  if (!account->friends.contains(contact) || account->isBlocked(contact->sid)) return;
  const ConversationPtr conversation = conversationWith(account, contact);
  // A caller that passes an id can repeat the call without getting a second note. Without one,
  // each call makes a new id and a new note.
  if (id && conversation->find(*id)) return;
  models::Message note(models::Message::Fields{
      .id = id.value_or(app::uuidV7(clock_.nowMs())),
      .at = models::timeFromMilliseconds(clock_.nowMs()),
      .text = text,
      .system = true,
      .mentions = std::move(mentions),
      .call = std::move(call),
  });
  conversation->append(note);
  notifyListeners();
  // Saving runs detached, so the note is already visible when this returns but may not be on disk
  // yet.
  startDetached(persistQuietly(account, conversation, std::move(note)), QStringLiteral("save system note"));
}

QCoro::Task<void> AppState::addSystemNote(AccountPtr account, FriendPtr contact, QString text, QString id) {
  // An empty id counts as none, and the note then gets a fresh one.
  addSystemNote(account, contact, text, std::nullopt, id.isEmpty() ? std::nullopt : std::optional(id));
  co_return;
}

void AppState::ding(const models::SubAccount& account, IncomingKind kind, const FriendPtr& from) {
  if (calls_->call()) return;
  if (const auto groupCall = groupCalls_->call();
      groupCall && groupCall->phase != calls::GroupCallPhase::ended)
    return;
  if (from && from->muted) return;
  const models::MasterAccount& identity = account.master();
  // messageSound is the main switch. With it on, the account in view sounds a tone, and another
  // account does so only if otherAccountSound is on too. Vibration is passed separately and does
  // not depend on this result.
  const bool tone = identity.messageSound && (current_.get() == &account || identity.otherAccountSound);
  sound_.incoming(kind, tone, identity.messageVibrate);
}

void AppState::sentDing(const models::SubAccount& account) {
  if (calls_->call()) return;
  if (const auto groupCall = groupCalls_->call();
      groupCall && groupCall->phase != calls::GroupCallPhase::ended)
    return;
  if (account.master().sentSound) sound_.sent();
}

bool AppState::nudgeThrottled(const QString& key) {
  const qint64 now = clock_.nowMs();
  const auto last = lastNudge_.constFind(key);
  // A held-back call leaves the stored time alone, so repeated tries do not extend the wait: with
  // nudges at 0, 1,500 and 2,000 ms, the last one passes.
  if (last != lastNudge_.cend() && now - *last < nudgeGapMs) return true;
  lastNudge_.insert(key, now);
  return false;
}

void AppState::relock(const models::Thread& thread) {
  // Collects whether at least one id was erased, so that listeners are told once, and not at all
  // if nothing changed.
  bool removed = false;
  // An opened message was shown, so it was read.
  for (const models::Message& message : thread.loaded()) removed |= pinOpened_.erase(message.id()) > 0;
  if (removed) notifyListeners();
}

void AppState::removeConversation(const AccountPtr& account, const ConversationPtr& conversation) {
  account->conversations.removeOne(conversation);
  relock(*conversation);
  dropConversation(*account, *conversation);
  for (const models::Message& message : conversation->messages()) {
    startDetached(deleteCachedBlob(account, message.media()), QStringLiteral("delete cached blob"));
  }
  notifyListeners();
}

}  // namespace velaro::app
