#include "runtime/log.h"
#include "state/app_state.h"

// Bodies that hold the place of receive operations and friend steps until
// their command families are built; each logs and does the least.
namespace velaro::app {
namespace {

void notYet(const char* what) { relayLog(QStringLiteral("  not handled yet: ") + QLatin1String(what)); }

}  // namespace

FriendPtr AppState::addFriend(AccountPtr account, QString sid, bool) {
  for (const FriendPtr& contact : account->friends) {
    if (contact->sid == sid) {
      contact->connected = true;
      contact->changed = true;
      return contact;
    }
  }
  auto contact = std::make_shared<models::Friend>(sid);
  account->friends.append(contact);
  return contact;
}

QCoro::Task<void> AppState::saveAvatars(AccountPtr) {
  notYet("avatars");
  co_return;
}

QCoro::Task<void> AppState::runContactCopy(AccountPtr) {
  notYet("contact copy");
  co_return;
}

}  // namespace velaro::app
