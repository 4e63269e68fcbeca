/*
 * Brings identities into the application from their words, adds sub-accounts to them and selects
 * which one is in use. addMaster derives the keys, stores the seed, lets adoptStored open or start
 * the local data, and then enters the identity. One whose data cannot be opened is still listed
 * but marked in unloaded_, and giving the same words again retries it. master_ and current_ hold
 * the selection, which enterMaster, exitMaster and switchTo change together. Profile changes first
 * queue the friends to be told and then send in the background.
 */
#include <algorithm>

#include "bindings/account.h"
#include "bindings/storage.h"
#include "l10n/localisation.h"
#include "models/friends.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "secret_store/secret_entries.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/messenger.h"
#include "state/app_state.h"
#include "state/relay_call.h"
#include "state/seed_text.h"

// Creating, selecting and setting up identities and their sub-accounts.
namespace velaro::app {
namespace {

StateError identityNotLoadedError() { return StateError(t(QStringLiteral("这个身份的本机数据打不开，暂时不能使用"))); }

}  // namespace

QCoro::Task<MasterPtr> AppState::addMaster(QList<QString> words, QString note, bool keepMnemonic) {
  QCoro::Task<MasterAccountKeys> deriving = deriveMasterAccount({.words = words});
  MasterAccountKeys derived = co_await std::move(deriving);
  for (const MasterPtr& identity : masters_) {
    if (identity->id != derived.id) continue;
    if (!isLoaded(*identity)) {
      // Shown empty because its data did not open: the words try it again.
      forgetUnloaded(MasterPtr(identity));
      // The list being walked has just lost an element, so the loop must not continue.
      break;
    }
    // An identity that is already loaded is not adopted again: its note is replaced, and neither
    // seed nor words are written.
    identity->note = note.trimmed();
    notifyListeners();
    co_return MasterPtr(identity);
  }

  // An entry that was there but did not read gives way to the one the words give.
  QCoro::Task<void> writingSeed = secrets_.write(masterKeyEntry(derived.id), seedText(derived.key));
  // readSeed later looks for the seed under this same entry, so it is written before the identity
  // is listed.
  co_await std::move(writingSeed);
  if (keepMnemonic) {
    // Joined with single spaces, which is how readMnemonic splits them again.
    QCoro::Task<void> writingWords =
        secrets_.write(mnemonicEntry(derived.id), SecretBytes::copyOf(words.join(u' ').toUtf8()));
    co_await std::move(writingWords);
  }
  // Works on a copy of the seed, because the original is still to be handed to adoptStored.
  SecretBytes localKey = localDbKey({.seed = SecretBytes::copyOf(derived.key.view())});
  store_.reopenIdentity(derived.id);
  const MasterPtr identity =
      co_await adoptStored(derived.id, std::move(derived.key), std::move(localKey), std::move(note));
  // An adopted identity opens on its first open account.
  enterMaster(identity);
  co_return identity;
}

// Opens the stored data of an identity and adds it to masters_. It returns only an identity that
// loaded; otherwise it lists an empty one and throws.
QCoro::Task<MasterPtr> AppState::adoptStored(QString id, SecretBytes seed, SecretBytes localKey, QString note) {
  // Tried anew: what an earlier try found no longer counts.
  loadFailures_.removeIf([&](const LoadFailure& failure) { return failure.identityId == id; });
  // Seed and key are passed as copies, since a second read may need them after the data was moved
  // aside.
  StoredIdentity stored =
      co_await readStoredIdentity(id, SecretBytes::copyOf(seed.view()), SecretBytes::copyOf(localKey.view()));
  if (stored.failure) {
    // What this seed cannot open is never written over: it moves aside as
    // it is, and the identity starts anew in its place.
    std::exception_ptr failure;
    try {
      QCoro::Task<QString> moving = store_.keepIdentityAside(id);
      const QString folder = co_await std::move(moving);
      // An empty folder name means nothing was moved. The second read is then skipped, the first
      // failure stands, and the identity is listed as unloaded below.
      if (!folder.isEmpty()) {
        relayLog(QStringLiteral("identity ") + logSid(id) + QStringLiteral(" did not open, kept aside"));
        keptAside_.append({id, folder});
        stored = co_await readStoredIdentity(id, std::move(seed), SecretBytes::copyOf(localKey.view()));
      }
    } catch (...) {
      failure = std::current_exception();
      relayLog(QStringLiteral("keep identity ") + logSid(id) + QStringLiteral(" aside failed: ") +
               logType(failure));
    }
    if (failure || stored.failure) {
      // Listed as one that did not load: never saved, so the others save on,
      // and the same words try it again.
      unloaded_.insert(stored.identity.get());
      // Like unloaded_, this is keyed by the object's address, so forgetUnloaded has to clear both
      // when it removes the identity.
      savedFriends_.insert_or_assign(stored.identity.get(), SavedFriends());
      loadFailures_.append({id, stored.failure.value_or(QStringLiteral("kept aside failed"))});
      masters_.append(stored.identity);
      notifyListeners();
      // Thrown after the identity was listed and listeners were told, so the caller gets an error
      // while the entry is already visible.
      throw identityNotLoadedError();
    }
  }
  // A stored identity keeps its note unless a new one is given.
  if (!stored.state || !note.trimmed().isEmpty()) stored.identity->note = note;
  // The friends, threads and unsent messages are brought in before the identity joins masters_, so
  // code that walks the list does not meet it half filled.
  co_await bringInStored(stored.identity, stored.state);
  for (const AccountPtr& account : stored.identity->subs) co_await outbox().restore(account);
  masters_.append(stored.identity);
  co_return stored.identity;
}

void AppState::forgetUnloaded(MasterPtr identity) {
  masters_.removeOne(identity);
  unloaded_.remove(identity.get());
  savedFriends_.erase(identity.get());
  // If the identity was the selected one, the selection is cleared too, so that master_ and
  // current_ do not point to something no longer listed.
  if (master_ == identity) {
    master_ = nullptr;
    current_ = nullptr;
  }
}

void AppState::enterMaster(MasterPtr identity) {
  switchMaster(identity);
  auto open = identity->openAccounts();
  // An identity without an open account is entered with no current account.
  current_ = open.empty() ? nullptr : *open.begin();
  notifyListeners();
}

void AppState::exitMaster() {
  switchMaster(nullptr);
  current_ = nullptr;
  notifyListeners();
}

QCoro::Task<void> AppState::exitMasterOnline() {
  if (master_) {
    // The open accounts are gathered and their push released before exitMaster, which clears the
    // master_ they are read from.
    QList<AccountPtr> open;
    for (const AccountPtr& account : master_->openAccounts()) open.append(account);
    co_await releasePush(std::move(open));
  }
  exitMaster();
}

QCoro::Task<std::optional<QList<QString>>> AppState::readMnemonic(MasterPtr identity) {
  QCoro::Task<std::optional<SecretBytes>> reading = secrets_.read(mnemonicEntry(identity->id));
  const std::optional<SecretBytes> words = co_await std::move(reading);
  // No value means the words were not kept on this device, which is an ordinary case and not an
  // error.
  if (!words) co_return std::nullopt;
  co_return QString::fromUtf8(words->view()).split(u' ');
}

QCoro::Task<SecretBytes> AppState::readSeed(MasterPtr identity) {
  QCoro::Task<std::optional<SecretBytes>> reading = secrets_.read(masterKeyEntry(identity->id));
  const std::optional<SecretBytes> text = co_await std::move(reading);
  // Unlike missing words, a missing seed is an error, because a sub-account cannot be derived
  // without it.
  if (!text) throw StateError(t(QStringLiteral("本机没有这个身份的种子，请重新导入助记词")));
  co_return seedFromText(*text);
}

QCoro::Task<void> AppState::registerOnRelay(AccountPtr account) {
  QCoro::Task<void> registering = direct().registration.registerAccount(account);
  co_await relayCall(std::move(registering));
}

QCoro::Task<AppState::AddSubResult> AppState::addSubAccount(MasterPtr identity, QString note, QString username,
                                                          QString password) {
  co_await requireNetwork();
  SubAccountKeys keys;
  {
    SecretBytes seed = co_await readSeed(identity);
    // The seed goes into the call and is wiped with its argument buffer.
    QCoro::Task<SubAccountKeys> deriving =
        deriveSubAccount({.master_seed = std::move(seed), .username = username, .password = password});
    keys = co_await std::move(deriving);
  }

  // Matched by uid, not by SID: an account with a known SID but another uid is added as a new one
  // and reported through sameSid.
  const auto sameUid = std::ranges::find_if(identity->subs, [&](const AccountPtr& sub) {
    return sub->keys.uid == keys.uid;
  });
  if (sameUid == identity->subs.end()) {
    // Asked before the new account is listed, as it would otherwise find itself, and before its
    // keys are moved away.
    const bool sameSid = !std::ranges::empty(identity->accountsOf(keys.sid));
    auto account = std::make_shared<models::SubAccount>(std::move(keys), *identity, note);
    // Registered before it is listed, so a failure leaves the identity's accounts as they were.
    // The ik_seed is cleared once registration is done.
    co_await registerOnRelay(account);
    account->keys.ik_seed = SecretBytes();
    identity->subs.append(account);
    // Registering could not put it on the identity's socket before it was listed.
    messenger_->subscribe(account);
    openIfNone(identity, account);
    co_return AddSubResult{.account = account, .sameSid = sameSid};
  }

  const AccountPtr account = *sameUid;
  // Remembered for two uses: putting the flag back if registration fails, and telling the caller
  // that the account was reopened.
  const bool wasClosed = account->closed;
  account->closed = false;
  // A known account without a device takes the newly derived keys and registers again. One that
  // has a device keeps its keys and merely resumes if it had been closed.
  if (!account->device()) {
    account->keys = std::move(keys);
    try {
      co_await registerOnRelay(account);
    } catch (...) {
      account->closed = wasClosed;
      throw;
    }
    account->keys.ik_seed = SecretBytes();
  } else if (wasClosed) {
    resumeLogged(account);
  }
  // Clears the derived seed where the account kept its own keys and this set was not taken over.
  keys.ik_seed = SecretBytes();
  openIfNone(identity, account);
  co_return AddSubResult{.account = account, .existed = true, .reopened = wasClosed};
}

namespace {

// The connected, real friends that still have to hear of the profile.
void queueProfileFor(models::SubAccount& account) {
  // Started afresh on every change, so friends left over from an earlier one are queued again only
  // if they are still connected.
  account.profileUnsent = {};
  for (const FriendPtr& contact : account.connectedFriends()) {
    if (!contact->demo) account.profileUnsent.insert(contact->sid);
  }
}

}  // namespace

void AppState::setSubNickname(AccountPtr account, const QString& nickname) {
  const QString normalized = models::normalizeNickname(nickname);
  // Compared after normalising, so input that comes out the same sends nothing to friends.
  if (normalized == account->nickname) return;
  account->nickname = normalized;
  // The queue is filled before the sending starts.
  queueProfileFor(*account);
  notifyListeners();
  startDetached(direct().profiles.sendProfileUpdates(account), QStringLiteral("profile updates"));
}

void AppState::setSubAvatar(AccountPtr account, const QString& avatarId, std::optional<QByteArray> image) {
  // Both flags are read first: the old image is about to be replaced and the new one moved away.
  const bool hadImage = account->avatarImage().has_value();
  const bool hasImage = image.has_value();
  // An image takes precedence over an avatar id, which is then blanked.
  account->avatar = hasImage ? QString() : avatarId;
  account->setAvatarImage(std::move(image));
  // Saved when an image is removed as well as when one is set; switching between two avatar ids
  // writes no image.
  if (hasImage || hadImage) startDetached(saveAvatars(account), QStringLiteral("save avatars"));
  queueProfileFor(*account);
  notifyListeners();
  startDetached(direct().profiles.sendProfileUpdates(account), QStringLiteral("profile updates"));
}

void AppState::setMasterNotify(models::MasterAccount& identity, NotifySwitches switches) {
  // Switches without a value stay as they are, so passing only messageSound = false leaves the
  // other four untouched.
  if (switches.messageSound) identity.messageSound = *switches.messageSound;
  if (switches.otherAccountSound) identity.otherAccountSound = *switches.otherAccountSound;
  if (switches.sentSound) identity.sentSound = *switches.sentSound;
  if (switches.messageVibrate) identity.messageVibrate = *switches.messageVibrate;
  if (switches.callRingtone) identity.callRingtone = *switches.callRingtone;
  notifyListeners();
}

void AppState::setMasterNote(models::MasterAccount& identity, const QString& note) {
  identity.note = note.trimmed();
  notifyListeners();
}

void AppState::setAutoAcceptFriends(models::MasterAccount& identity, bool on) {
  identity.autoAcceptFriends = on;
  notifyListeners();
}

bool AppState::isLocalAccount(const QString& sid) const {
  // Looks through all listed identities, not just the selected one.
  return std::ranges::any_of(masters_, [&](const MasterPtr& identity) {
    return !std::ranges::empty(identity->accountsOf(sid));
  });
}

void AppState::switchTo(AccountPtr account) {
  for (const MasterPtr& identity : masters_) {
    // The owning identity is selected before current_ is set, the same order enterMaster uses.
    if (identity.get() == &account->master()) switchMaster(identity);
  }
  current_ = std::move(account);
  notifyListeners();
}

bool AppState::relayDisconnected(const models::SubAccount& account) const {
  // An account that is not meant to be connected does not count as disconnected. Otherwise the
  // connection is looked up by identity, so sub-accounts of one identity share the answer.
  if (!messenger_->expectsConnection(account)) return false;
  return !messenger_->isConnected(account.master().id);
}

}  // namespace velaro::app
