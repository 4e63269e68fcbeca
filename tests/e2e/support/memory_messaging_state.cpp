/*
 * Keeps a test's identities and, by friend sid, the messages, notes and events of each
 * conversation. Receives of messages append to the message list; the other receives go through
 * record, which reduces them to a kind and a target. Both paths share failNextReceive, so the
 * first receive of either sort uses it up.
 */
#include "memory_messaging_state.h"

#include "disk_full.h"
#include "runtime/errors.h"

namespace velaro::app::testing {

QList<models::MasterAccount*> MemoryMessagingState::identities() const {
  QList<models::MasterAccount*> out;
  // The raw pointers stay owned by identities_; callers must not delete them or use them after
  // this state is gone.
  for (const auto& identity : identities_) out.append(identity.get());
  return out;
}

QCoro::Task<void> MemoryMessagingState::flush() {
  // Clears the flag as it reads it, so the next flush succeeds. Unlike the receives, this throws
  // the bare disk error, not wrapped in a PersistException.
  if (std::exchange(failNextSave, false)) std::rethrow_exception(diskFull());
  ++saves;
  co_return;
}

QCoro::Task<void> MemoryMessagingState::receiveMessage(AccountPtr, FriendPtr contact, models::Message message, bool) {
  // Comes before the id is stored; otherwise the same message delivered again after the failure
  // would be dropped as a duplicate.
  if (std::exchange(failNextReceive, false)) throw PersistException(diskFull());
  QSet<QString>& ids = messageIds_[contact->sid];
  if (ids.contains(message.id())) co_return;
  ids.insert(message.id());
  messages_[contact->sid].append(std::move(message));
  notifyListeners();
}

void MemoryMessagingState::record(const FriendPtr& contact, ReceivedEvent event) {
  if (std::exchange(failNextReceive, false)) throw PersistException(diskFull());
  events_[contact->sid].append(std::move(event));
  notifyListeners();
}

QCoro::Task<void> MemoryMessagingState::receiveRecall(AccountPtr, FriendPtr contact, QString targetId, std::int64_t) {
  record(contact, {"recall", targetId});
  co_return;
}

QCoro::Task<void> MemoryMessagingState::receiveEdit(AccountPtr, FriendPtr contact, QString targetId, models::EditMark) {
  record(contact, {"edit", targetId});
  co_return;
}

QCoro::Task<void> MemoryMessagingState::receiveBurned(AccountPtr, FriendPtr contact, QList<QString> ids) {
  // One event covers the whole batch: ids a and b give the target "a,b".
  record(contact, {"burned", ids.join(',')});
  co_return;
}

QCoro::Task<void> MemoryMessagingState::receivePin(AccountPtr, FriendPtr contact, QString targetId, models::PinMark) {
  record(contact, {"pin", targetId});
  co_return;
}

QCoro::Task<void> MemoryMessagingState::receiveReaction(AccountPtr, FriendPtr contact, QString targetId, QString,
                                                        models::ReactionMark) {
  record(contact, {"reaction", targetId});
  co_return;
}

QCoro::Task<void> MemoryMessagingState::receiveNudge(AccountPtr, FriendPtr contact, QString messageId) {
  record(contact, {"nudge", messageId});
  co_return;
}

FriendPtr MemoryMessagingState::addFriend(AccountPtr account, QString sid, bool verified) {
  for (const auto& contact : account->friends) {
    // A known friend is updated in place, so pointers held elsewhere see the change; the verified
    // argument counts just for a new one.
    if (contact->sid == sid) {
      contact->connected = true;
      contact->reapplied = false;
      contact->markChanged();
      notifyListeners();
      return contact;
    }
  }
  auto contact = std::make_shared<models::Friend>(sid, models::FriendOptions{.verified = verified});
  account->friends.append(contact);
  notifyListeners();
  return contact;
}

QCoro::Task<void> MemoryMessagingState::addSystemNote(AccountPtr, FriendPtr contact, QString text, QString id) {
  // value() reads without creating an entry for a friend who has no notes yet.
  if (!id.isEmpty() && noteIds_.value(contact->sid).contains(id)) co_return;
  if (!id.isEmpty()) noteIds_[contact->sid].append(id);
  notes_[contact->sid].append(text);
}

QCoro::Task<void> MemoryMessagingState::saveAvatars(AccountPtr) {
  ++avatarSaves;
  co_return;
}

QCoro::Task<void> MemoryMessagingState::runContactCopy(AccountPtr) {
  ++contactCopies;
  co_return;
}

AccountPtr MemoryMessagingState::addIdentity(const QString& masterId, SubAccountKeys keys) {
  auto identity = std::make_unique<models::MasterAccount>(masterId, SecretBytes::copyOf(QByteArray(32, 7)));
  auto account = std::make_shared<models::SubAccount>(std::move(keys), *identity);
  identity->subs.append(account);
  // Moves the pointer, not the identity, so the object the sub-account was built with keeps its
  // address even when the vector grows.
  identities_.push_back(std::move(identity));
  return account;
}

}  // namespace velaro::app::testing
