/*
 * Passes received items through one gate, fromFriend, and then applies them to the message they
 * name or holds them until it arrives. Early edits and pins wait in the conversation, early
 * recalls on the contact, and receiveMessage uses them up when the message comes. Reactions go
 * straight to applyReaction, whether or not the message is known. Items that are ignored return
 * normally, without an exception.
 */
#include <algorithm>

#include "l10n/localisation.h"
#include "runtime/errors.h"
#include "state/app_state.h"
#include "state/conversations/early_marks.h"
#include "state/conversations/failure_scopes.h"
#include "state/conversations/mark_times.h"
#include "state/conversations/message_lookup.h"

// What a friend sends in a 1:1 chat, applied to the local state. A change
// that could not be saved throws PersistException, so that the relay item
// stays and comes again.
namespace velaro::app {
namespace {

// The chat that a favorite of one of the thread's messages names.
std::pair<models::FavChatKind, QString> favoriteChatOfThread(const models::Thread& thread) {
  // Anything that is not a Conversation is cast to Group unchecked, so a third kind of Thread
  // would need its own branch here.
  if (const auto* conversation = dynamic_cast<const models::Conversation*>(&thread)) {
    return {models::FavChatKind::single, conversation->peer->sid};
  }
  return {models::FavChatKind::group, static_cast<const models::Group&>(thread).gid};
}

}  // namespace

// The receive methods drop an item silently when this is false, so a removed or blocked contact
// changes nothing.
bool AppState::fromFriend(const models::SubAccount& account, const FriendPtr& contact) {
  return account.friends.contains(contact) && !account.isBlocked(contact->sid);
}

ConversationPtr AppState::conversationOf(const models::SubAccount& account, const FriendPtr& contact) {
  for (const ConversationPtr& conversation : account.conversations) {
    if (conversation->peer == contact) return conversation;
  }
  return nullptr;
}

QCoro::Task<void> AppState::receiveMessage(AccountPtr account, FriendPtr contact, models::Message message, bool pin) {
  if (!fromFriend(*account, contact)) co_return;
  // The recall overtook the message, which is dropped before it is shown or counted, along with
  // any edit waiting for it. remove both tests for the recall and uses it up.
  if (contact->recalledEarly.remove(message.id())) {
    contact->markChanged();
    for (const ConversationPtr& conversation : account->conversations) {
      if (conversation->peer == contact) conversation->editsEarly.remove(message.id());
    }
    markDirty();
    co_return;
  }
  const ConversationPtr conversation = conversationWith(account, contact);
  // A message delivered again is neither appended nor counted as unread twice.
  if (findMessage(*conversation, message.id())) co_return;
  // Done before the append, so that the first form saved is already the edited one. The mark is
  // copied because early points into the store that remove changes, and it is used up even if the
  // message cannot be edited.
  if (const models::EditMark* early = conversation->editsEarly.find(message.id())) {
    const models::EditMark edit = *early;
    conversation->editsEarly.remove(message.id());
    markDirty();
    if (message.isEditable()) message = message.toEdited(edit);
  }
  conversation->append(message);
  std::exception_ptr failure;
  try {
    co_await persist(account, conversation, message, LogFlush::later);
  } catch (...) {
    failure = std::current_exception();
  }
  // If the message were left in place, its redelivery would meet the duplicate check above and be
  // dropped unsaved.
  if (failure) {
    conversation->takeBack(message.id());
    throw PersistException(failure);
  }
  if (const models::PinMark* early = conversation->pinsEarly.find(message.id())) {
    const models::PinMark mark = *early;
    conversation->pinsEarly.remove(message.id());
    if (message.canPin()) conversation->applyPin(message.id(), mark);
  }
  // True only when a pin sent with the message itself took effect; it is dated with the message's
  // own time and makes the method wait for a flush at the end.
  const bool pinned =
      pin && message.canPin() &&
      conversation->applyPin(message.id(), pinMark(message, models::unixMilliseconds(message.at()), contact->sid));
  // A notice counts under its own kind and leaves the ordinary unread number alone.
  if (message.isNotice()) {
    conversation->noticeUnread[message.notice()] += 1;
  } else {
    conversation->unread += 1;
  }
  bringToTop(*account, conversation);
  notifyListeners();
  ding(*account, message.isNotice() ? IncomingKind::notice : IncomingKind::privateMessage, contact);
  if (!pinned) co_return;
  QCoro::Task<void> saving = flush();
  co_await persisting(std::move(saving));
}

QCoro::Task<void> AppState::receiveNudge(AccountPtr account, FriendPtr contact, QString messageId) {
  if (!fromFriend(*account, contact)) co_return;
  // The note's id is derived from the message id, so a nudge with id m7 gives nudge-m7 on every
  // delivery.
  addSystemNote(account, contact, t("{p0}拍了拍我", {{"p0", contact->displayName(t("未知用户"))}}), std::nullopt,
                QStringLiteral("nudge-") + messageId, {contact->sid, account->sid()});
  // A muted contact still leaves the note, but without sound or vibration.
  if (contact->muted) co_return;
  const models::MasterAccount& identity = account->master();
  // With messageSound on and otherAccountSound off, a nudge to an account that is not the current
  // one gives no tone; the vibration setting is passed on regardless.
  const bool tone = identity.messageSound && (current_ == account || identity.otherAccountSound);
  sound_.nudged(tone, identity.messageVibrate);
}

QCoro::Task<void> AppState::receiveReaction(AccountPtr account, FriendPtr contact, QString targetId, QString emoji,
                                            models::ReactionMark mark) {
  if (!fromFriend(*account, contact)) co_return;
  const ThreadPtr thread = conversationWith(account, contact);
  co_await applyReceivedReaction(thread, targetId, emoji, contact->sid, mark);
}

QCoro::Task<void> AppState::applyReceivedReaction(ThreadPtr thread, QString targetId, QString emoji, QString sid,
                                             models::ReactionMark mark) {
  if (!thread->applyReaction(targetId, emoji, sid, mark)) co_return;
  boundUnknownReactions(*thread);
  notifyListeners();
  QCoro::Task<void> saving = flush();
  co_await persisting(std::move(saving));
}

QCoro::Task<void> AppState::receivePin(AccountPtr account, FriendPtr contact, QString targetId, models::PinMark mark) {
  if (!fromFriend(*account, contact)) co_return;
  const ThreadPtr thread = conversationWith(account, contact);
  co_await applyReceivedPin(thread, targetId, mark);
}

QCoro::Task<void> AppState::applyReceivedPin(ThreadPtr thread, QString targetId, models::PinMark mark) {
  // A known message takes the pin now or the mark is dropped; for an unknown one the mark waits in
  // pinsEarly until receiveMessage picks it up.
  if (const models::Message* message = findMessage(*thread, targetId)) {
    if (!message->canPin() || !thread->applyPin(targetId, mark)) co_return;
  } else if (!storeEarlyMark(thread->pinsEarly, targetId, mark, clock_.nowMs())) {
    co_return;
  }
  notifyListeners();
  QCoro::Task<void> saving = flush();
  co_await persisting(std::move(saving));
}

QCoro::Task<void> AppState::receiveEdit(AccountPtr account, FriendPtr contact, QString targetId,
                                        models::EditMark mark) {
  if (!fromFriend(*account, contact)) co_return;
  QCoro::Task<void> editing = applyReceivedEdit(account, contact, targetId, mark);
  co_await persisting(std::move(editing));
}

QCoro::Task<void> AppState::applyReceivedEdit(AccountPtr account, FriendPtr contact, QString targetId,
                                               models::EditMark mark) {
  const ConversationPtr conversation = conversationWith(account, contact);
  const models::Message* found = findMessage(*conversation, targetId);
  if (!found) {
    // A recall that came first wins over the edit, since receiveMessage will drop the message
    // anyway.
    if (contact->recalledEarly.contains(targetId)) co_return;
    if (!storeEarlyMark(conversation->editsEarly, targetId, mark, clock_.nowMs())) co_return;
    co_await flush();
    co_return;
  }
  if (tooFarAhead(mark.ts, clock_.nowMs())) co_return;
  const models::Message message = *found;
  // The contact cannot edit our own messages. A refused edit returns normally, so it is not
  // treated as a failed save.
  if (message.out() || !message.isEditable() || !message.newerEdit(mark)) co_return;
  const models::Message edited = message.toEdited(mark);
  co_await replaceMessage(account, conversation, message, edited);
}

QCoro::Task<void> AppState::receiveRecall(AccountPtr account, FriendPtr contact, QString targetId,
                                          std::int64_t tsMs) {
  if (!fromFriend(*account, contact)) co_return;
  QCoro::Task<void> recalling = applyReceivedRecall(account, contact, targetId, tsMs);
  co_await persisting(std::move(recalling));
}

QCoro::Task<void> AppState::applyReceivedRecall(AccountPtr account, FriendPtr contact, QString targetId,
                                                 std::int64_t tsMs) {
  const ConversationPtr conversation = conversationOf(*account, contact);
  const models::Message* found = conversation ? findMessage(*conversation, targetId) : nullptr;
  // No conversation is opened for this. The recall is stored on the contact, with the time in
  // seconds, unlike the milliseconds used for early edits and pins.
  if (!found) {
    storeEarlyRecall(contact->recalledEarly, targetId, clock_.nowSeconds());
    contact->markChanged();
    co_await flush();
    co_return;
  }
  const models::Message message = *found;
  if (message.out() || message.system() || message.recalled() || !inRecallWindow(message, tsMs, clock_.nowMs())) {
    co_return;
  }
  co_await applyRecall(account, conversation, message);
}

// Hands the opened content over and forgets it, so a second call for the same id returns nothing.
std::optional<PinOpened> AppState::takePinOpened(const QString& messageId) {
  const auto opened = pinOpened_.find(messageId);
  if (opened == pinOpened_.end()) return std::nullopt;
  PinOpened taken = std::move(opened->second);
  pinOpened_.erase(opened);
  return taken;
}

QCoro::Task<void> AppState::applyRecall(AccountPtr account, ThreadPtr thread, models::Message message) {
  // The recall's sender was checked against the message's: the chat names both.
  const auto [chatKind, chatId] = favoriteChatOfThread(*thread);
  co_await favorites().dropRecalled(account, chatKind, chatId, message.id());
  thread->pins.remove(message.id());
  // Taken out before the message is replaced. When a sealed message shows no media of its own,
  // this opened content is what names the cached blob to delete below.
  const std::optional<PinOpened> opened = takePinOpened(message.id());
  const models::Message recalled = message.toRecalled();
  const bool replaced = co_await replaceMessage(account, thread, message, recalled);
  if (!replaced) co_return;
  std::optional<MediaInfo> media = message.media();
  if (!media && opened) media = opened->media;
  co_await deleteCachedBlob(account, std::move(media));
}

}  // namespace velaro::app
