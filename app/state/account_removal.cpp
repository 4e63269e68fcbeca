/*
 * Takes accounts out of use at three depths. Closing marks the sub-account and detaches it from
 * the messenger; deleting it also drops its data and, when its SID has no other account, the SID's
 * keys; deleting an identity does this for its sub-accounts and then removes the stored secrets
 * and data. The online variants await releasePush first, and its failure stops them before any
 * local change. SID and friend keys pass through later(), which wipes them after a delay.
 */
#include "l10n/localisation.h"
#include "models/wipe_key.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "secret_store/secret_entries.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/messenger.h"
#include "state/app_state.h"

// Closing and deleting sub-accounts and identities, and the delayed wipes of
// the keys they leave behind.
namespace velaro::app {
namespace {

// One side file of the sub-account, deleted in the background.
void deleteSideFileLater(LocalStore& store, SideFile file, const models::SubAccount& account, const char* what) {
  logTypeOnFailure(store.deleteSideFile(file, account.master().id, account.keys.uid),
                   QStringLiteral("delete %1 failed: ").arg(QLatin1String(what)));
}

}  // namespace

void AppState::later(std::function<void()> action) {
  // Timers that already fired are dropped on each call, so the list grows only with wipes still
  // waiting.
  std::erase_if(keyWipes_, [](const Timer& timer) { return !timer.isActive(); });
  keyWipes_.push_back(clock_.startTimer(keyWipeDelayMs, std::move(action)));
}

void AppState::wipeSidStatesLater(std::vector<models::SidState> states) {
  if (states.empty()) return;
  // A std::function may be copied; through the shared pointer all copies refer to one set of
  // states, so no second set of seeds is left unwiped.
  auto held = std::make_shared<std::vector<models::SidState>>(std::move(states));
  later([held] {
    for (models::SidState& state : *held) {
      if (state.device) {
        state.device->dk_seed = SecretBytes();
        state.device->ek_seed = SecretBytes();
      }
      if (state.prevEk) state.prevEk->seed = SecretBytes();
    }
  });
}

void AppState::wipeKeysLater(QList<FriendPtr> contacts) {
  if (contacts.isEmpty()) return;
  // The captured list keeps the friends alive after their account has let go of them, until their
  // keys are wiped.
  later([contacts = std::move(contacts)] {
    for (const FriendPtr& contact : contacts) contact->wipeAllKeys();
  });
}

void AppState::closeAccount(AccountPtr account) {
  account->closed = true;
  messenger_->dropAccount(*account);
  if (current_ == account) current_ = nullptr;
  notifyListeners();
}

QCoro::Task<void> AppState::closeAccountOnline(AccountPtr account) {
  QList<AccountPtr> released{account};
  co_await releasePush(std::move(released));
  closeAccount(account);
}

void AppState::dropAccountData(const AccountPtr& owner) {
  models::SubAccount& account = *owner;
  outbox().dropAccount(account);
  // The loop runs over a copy because removeOne changes the account's list; the copy also keeps
  // each conversation alive for dropConversation.
  for (const ConversationPtr& conversation : QList(account.conversations)) {
    account.conversations.removeOne(conversation);
    dropConversation(account, *conversation);
  }
  for (const GroupPtr& group : QList(account.groups)) groupState().dropGroup(owner, group);
  for (models::GroupInvite& invite : account.groupInvites) {
    if (invite.kpState) models::wipeKey(&*invite.kpState);
  }
  account.groupInvites.clear();
  account.groupDrafts.clear();
  wipeKeysLater(account.friends);
  account.friends.clear();
  // Backups are deleted through the shared pointer in the identity's list. If the account has
  // already left that list, they are only cleared from memory, so deleteAccount calls this method
  // before removing the account from subs.
  const auto self =
      std::ranges::find_if(account.master().subs, [&](const AccountPtr& sub) { return sub.get() == &account; });
  for (models::ChatBackup& backup : account.backups) {
    if (self != account.master().subs.end()) {
      startDetached(dropBackup(*self, std::move(backup)), QStringLiteral("delete backup"));
    }
  }
  account.backups.clear();
  // The requests identify what was prepared for them, so this has to come before the lists are
  // cleared.
  for (const auto& request : account.requests) direct().requests.forgetPrepared(account, request);
  for (const auto& request : account.recoveries) direct().requests.forgetPrepared(account, request);
  account.requests.clear();
  account.recoveries.clear();
  account.callLogs.clear();
  account.moments.clear();
  account.notices.clear();
  account.unseen = 0;
  deleteSideFileLater(store_, SideFile::moments, account, "moments");
  account.favorites.clear();
  deleteSideFileLater(store_, SideFile::favorites, account, "favorites");
  deleteSideFileLater(store_, SideFile::noteDrafts, account, "note drafts");
  stickers().forget(account);
  deleteSideFileLater(store_, SideFile::stickers, account, "stickers");
  account.setAvatarImage(std::nullopt);
  deleteSideFileLater(store_, SideFile::avatars, account, "avatars");
  // The map is keyed by the account's address; a leftover entry could be taken for a later account
  // allocated at the same place.
  unsent_.erase(&account);
  deleteSideFileLater(store_, SideFile::unsentTexts, account, "unsent texts");
  composerDrafts_.erase(&account);
  deleteSideFileLater(store_, SideFile::composerDrafts, account, "composer drafts");
  deleteSideFileLater(store_, SideFile::groupCalls, account, "group calls");
  // The FK seeds of the pending requests zero-fill themselves as they go.
  account.pending.clear();
  account.invites.clear();
  account.requestLog.clear();
  account.blocked.clear();
  account.note.clear();
}

void AppState::deleteAccount(AccountPtr account) {
  dropAccountData(account);
  models::MasterAccount& identity = account->master();
  identity.subs.removeOne(account);
  messenger_->dropAccount(*account);
  // Sub-accounts can share a SID. With two on one SID, deleting the first keeps the keys and
  // deleting the second removes them.
  if (std::ranges::empty(identity.accountsOf(account->sid()))) {
    std::vector<models::SidState> states;
    // The state is moved out before remove destroys the entry, so the delayed wipe still has the
    // seeds to clear.
    if (models::SidState* state = identity.sids.find(account->sid())) states.push_back(std::move(*state));
    identity.sids.remove(account->sid());
    wipeSidStatesLater(std::move(states));
  }
  if (current_ == account) current_ = nullptr;
  notifyListeners();
}

QCoro::Task<void> AppState::deleteAccountOnline(AccountPtr account) {
  QList<AccountPtr> released{account};
  co_await releasePush(std::move(released));
  deleteAccount(account);
}

QCoro::Task<void> AppState::deleteMaster(MasterPtr identity) {
  // deleteAccount removes the account from subs, hence the loop over a copy.
  for (const AccountPtr& account : QList(identity->subs)) deleteAccount(account);
  co_await messenger_->closeIdentity(identity->id);
  masters_.removeOne(identity);
  savedFriends_.erase(identity.get());
  if (master_ == identity) {
    master_ = nullptr;
    current_ = nullptr;
  }

  // A storage failure is held back so that the keys in memory are still cleared and the listeners
  // told. Inside the try block, the first failure skips the removals after it.
  std::exception_ptr failure;
  try {
    co_await secrets_.remove(masterKeyEntry(identity->id));
    co_await secrets_.remove(mnemonicEntry(identity->id));
    // The identity has already left masters_. The flush waits for any running save and saves
    // without it, before its stored data is deleted.
    co_await flush();
    co_await store_.deleteIdentity(identity->id);
  } catch (...) {
    failure = std::current_exception();
  }

  std::vector<models::SidState> states;
  // These are the SIDs still left after the sub-accounts were deleted.
  for (auto& [sid, state] : identity->sids) states.push_back(std::move(state));
  identity->sids.clear();
  wipeSidStatesLater(std::move(states));
  identity->localKey = SecretBytes();
  notifyListeners();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> AppState::deleteMasterOnline(MasterPtr identity) {
  QList<AccountPtr> open;
  for (const AccountPtr& account : identity->openAccounts()) open.append(account);
  co_await releasePush(std::move(open));
  co_await deleteMaster(identity);
}

QCoro::Task<void> AppState::releasePush(QList<AccountPtr> accounts) {
  co_await requireNetwork();
  // Without a release function there is nothing to tell the relay, and the removal goes on once
  // the network check passed.
  if (!pushRelease_) co_return;
  QCoro::Task<void> releasing = pushRelease_(std::move(accounts));
  std::exception_ptr failure;
  try {
    co_await std::move(releasing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) relayLog(QStringLiteral("release push failed: ") + logErr(failure));
  // Whatever went wrong, the caller sees a missing network; the real cause is only in the log.
  if (failure) throw NoNetworkException(t(QStringLiteral("请先连接网络")));
}

}  // namespace velaro::app
