/*
 * Edits the friends, blocked SIDs and pending requests held in a sub-account, then notifies the
 * listeners. Edits to an existing friend also call markChanged on it. Requests that go because of
 * a removal or a block take their prepared messaging state with them. saveAvatars writes the
 * avatars to their side file.
 */
#include "models/accounts_json.h"
#include "runtime/detached.h"
#include "services/messaging/direct_messaging.h"
#include "state/app_state.h"

// The friends of a sub-account: adding, removing, blocking and their small
// settings.
namespace velaro::app {

FriendPtr AppState::addFriend(AccountPtr account, QString sid, bool verified) {
  for (const FriendPtr& contact : account->friends) {
    if (contact->sid != sid) continue;
    // A known SID revives its entry instead of adding a second one; the entry keeps its own
    // verified flag, whatever was passed.
    contact->connected = true;
    contact->reapplied = false;
    contact->markChanged();
    notifyListeners();
    return contact;
  }
  auto contact = std::make_shared<models::Friend>(sid, models::FriendOptions{.verified = verified});
  account->friends.append(contact);
  askMic();
  notifyListeners();
  return contact;
}

void AppState::removeFriend(AccountPtr account, FriendPtr contact) {
  account->friends.removeOne(contact);
  account->recoveries.removeIf([&](const models::FriendRequest& request) {
    if (request.sid != contact->sid) return false;
    // Done inside the predicate, while the request still exists to be looked up by.
    direct().requests.forgetPrepared(*account, request);
    return true;
  });
  // Walks a copy of the list, so that removeConversation may take threads out of the original
  // during the loop.
  for (const ConversationPtr& conversation : QList(account->conversations)) {
    if (conversation->peer == contact) removeConversation(account, conversation);
  }
  wipeKeysLater({contact});
  notifyListeners();
}

void AppState::block(AccountPtr account, const QString& sid, const QString& name) {
  account->blocked.insertOrAssign(sid, name);
  for (const ConversationPtr& conversation : account->conversations) {
    // Unlike removeFriend, blocking keeps the friend and the thread and only clears the unread
    // count.
    if (conversation->peer->sid == sid) conversation->unread = 0;
  }
  const auto fromSid = [&](const models::FriendRequest& request) {
    if (request.sid != sid) return false;
    direct().requests.forgetPrepared(*account, request);
    return true;
  };
  account->requests.removeIf(fromSid);
  account->recoveries.removeIf(fromSid);
  notifyListeners();
}

void AppState::unblock(AccountPtr account, const QString& sid) {
  account->blocked.remove(sid);
  notifyListeners();
}

void AppState::setFriendMuted(FriendPtr contact, bool muted) {
  contact->muted = muted;
  contact->markChanged();
  notifyListeners();
}

void AppState::setFriendNote(FriendPtr contact, const QString& note) {
  contact->note = note.trimmed();
  contact->markChanged();
  notifyListeners();
}

void AppState::setFriendAvatar(FriendPtr contact, const QString& avatarId) {
  contact->avatar = avatarId;
  contact->markChanged();
  notifyListeners();
}

void AppState::setVerified(FriendPtr contact) {
  contact->verified = true;
  contact->markChanged();
  notifyListeners();
}

QCoro::Task<void> AppState::saveAvatars(AccountPtr account) {
  // A side file that did not load is not overwritten with what little is known.
  if (avatarLoadFailed_.contains(account->keys.uid)) co_return;
  // Taken before the write starts, so an avatar changed during the write needs another save.
  const models::Json json = models::avatarsToJson(*account);
  QCoro::Task<void> saving = saveSideFile(account, SideFile::avatars, json);
  co_await logTypeOnFailure(std::move(saving), QStringLiteral("save avatars failed: "));
}

}  // namespace velaro::app
