/*
 * Publishes a sub-account's signed keys and replaces its EK and per-friend FKs before they expire.
 * rotateEk decides when, replaceEk swaps the keys in the account, saves and uploads through
 * putBundle, and after a 409 the registered bundle is read back to see whether it is ours. New
 * keys are saved before they leave the process, since a peer may seal to them as soon as it sees
 * them. SIDs whose upload ended with an unknown outcome wait in unconfirmedUploads_, which the
 * next rotateEk settles first.
 */
#include "services/messaging/key_bundles.h"

#include "relay_client/request_signer.h"
#include "runtime/log.h"
#include "services/messaging/bundle_json.h"
#include "services/messaging/direct_messaging.h"
#include "relay_client/transient.h"
#include "services/messaging/failure_kinds.h"
#include "services/messaging/key_copies.h"

namespace velaro::app::messaging {

namespace {

// Least remaining lifetime, in the units of now, at which a key is left alone: with 1'382'400 left
// nothing happens, with 1'382'399 the key is rotated.
constexpr std::int64_t rotateAhead = 1'382'400;

}  // namespace

QCoro::Task<void> KeyBundles::putBundle(AccountPtr account, DeviceKeys keys) {
  if (deletedSids.contains(account->sid())) throw StateError(QStringLiteral("account deleted"));
  // The JSON has to be built before the next statement moves dk_seed out of keys into the signer.
  const Json bundle = bundleJson(account->ikPub(), keys);
  co_await engine_.relay.putBundle(account->sid(), bundle,
                                   deviceKeySigner(std::make_shared<const SecretBytes>(std::move(keys.dk_seed))));
}

bool KeyBundles::ownBundle(const SubAccount& account, const Json& bundle) const {
  const auto& device = account.device();
  if (!device) throw StateError(QStringLiteral("no device keys"));
  const BundleFields fields = readBundle(bundle);
  if (fields.dkPub != device->dk_pub) return false;
  if (fields.ekPub == device->ek_pub) return true;
  const auto& prev = account.prevEk();
  // The relay may still hold the EK that replaceEk has just made the previous one, so that bundle
  // counts as ours too.
  return prev && fields.ekPub == prev->pub;
}

PeerBundle KeyBundles::verifyBundle(const QString& sid, const Json& bundle, std::int64_t now) const {
  const BundleFields fields = readBundle(bundle);
  // The qualified name reaches the free function; unqualified, this method would hide it.
  return velaro::app::verifyBundle({.sid = sid,
                                    .ik = fields.ik,
                                    .dk_pub = fields.dkPub,
                                    .dk_created = fields.dkCreated,
                                    .dk_sig = fields.dkSig,
                                    .ek_pub = fields.ekPub,
                                    .ek_created = fields.ekCreated,
                                    .ek_expires = fields.ekExpires,
                                    .ek_sig = fields.ekSig,
                                    .now = now});
}

QCoro::Task<void> KeyBundles::rotateEk(AccountPtr account, std::int64_t now) {
  if (!account->device()) throw StateError(QStringLiteral("no device keys"));
  if (account->inUseElsewhere()) co_return;
  // Settled before the age check: a further rotation now would push the old EK out of the previous
  // slot while the relay may still be publishing it. If the repeat throws, no rotation is tried.
  if (unconfirmedUploads_.contains(account->sid())) co_await repeatUnconfirmedUpload(account);
  if (account->device()->ek_expires - now >= rotateAhead) co_return;
  const DeviceKeys current = copyDeviceKeys(*account->device());
  // co_await is not allowed inside a catch handler, so the exception is kept and dealt with after
  // the block.
  std::exception_ptr failure;
  try {
    DeviceKeys old = copyDeviceKeys(current);
    co_await replaceEk(account, std::move(old), createdFor(now, current.ek_created));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (relayStatus(failure) != 409) std::rethrow_exception(failure);
    const auto registered = co_await engine_.relay.getBundle(account->sid());
    // Without a registered bundle there is nothing to compare with, so the original 409 goes to
    // the caller.
    if (!registered) std::rethrow_exception(failure);
    verifyBundle(account->sid(), *registered, now);
    if (!ownBundle(*account, *registered)) {
      engine_.links.markInUseElsewhere(*account);
      co_return;
    }
    relayLog(QStringLiteral("  EK upload 409 for %1, signing again with the registered created")
                 .arg(logSid(account->sid())));
    DeviceKeys restored = copyDeviceKeys(*account->device());
    // The new EK must not be dated before the registered one: with now 1000 and a registered
    // created of 1005, it is signed with 1005. A second refusal is not caught here and reaches the
    // caller.
    co_await replaceEk(account, std::move(restored), std::max(now, readBundle(*registered).ekCreated));
  }
  relayLog(QStringLiteral("  EK rotated for %1").arg(logSid(account->sid())));
}

QCoro::Task<void> KeyBundles::replaceEk(AccountPtr account, DeviceKeys old, std::int64_t created) {
  EkKeys ek = newEk({.dk_seed = copySecret(old.dk_seed), .sid = account->sid(), .now = created});
  DeviceKeys next = copyDeviceKeys(old);
  next.ek_seed = std::move(ek.seed);
  next.ek_pub = ek.pub;
  next.ek_created = ek.created;
  next.ek_expires = ek.expires;
  next.ek_sig = ek.sig;
  // Kept apart because next is moved into the upload, and the check after a failure still needs
  // the public key.
  const QByteArray nextEkPub = next.ek_pub;

  // setPrevEk overwrites the older previous EK, so a copy is set aside for putting both slots back
  // after a definite refusal.
  std::optional<EkKeys> keptPrev;
  if (account->prevEk()) keptPrev = copyEk(*account->prevEk());
  account->setPrevEk(ekOf(old));
  account->setDevice(copyDeviceKeys(next));

  std::exception_ptr failure;
  try {
    // Saving comes first: were the upload first, a crash in between would leave the relay
    // publishing an EK whose seed is lost.
    co_await engine_.state.flush();
    co_await putBundle(account, std::move(next));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;

  if (outcomeUnknown(failure)) {
    // The relay may publish the new EK yet: keep it, with the old one as the
    // previous EK, so that whichever the relay holds is ours and opens.
    try {
      const auto bundle = co_await engine_.relay.getBundle(account->sid());
      // The relay already shows the new EK, so the upload did succeed and the failure is dropped.
      if (bundle && readBundle(*bundle).ekPub == nextEkPub) co_return;
    } catch (const std::exception& unreadable) {
      relayLog(QStringLiteral("  EK upload of %1 unconfirmed, bundle read failed: %2")
                   .arg(logSid(account->sid()), logErr(unreadable)));
    }
    unconfirmedUploads_.insert(account->sid());
    engine_.state.markDirty();
    std::rethrow_exception(failure);
  }
  // Both slots go back together, and the state is marked dirty because the flush above may already
  // have saved the new keys.
  account->setDevice(std::move(old));
  account->setPrevEk(std::move(keptPrev));
  engine_.state.markDirty();
  std::rethrow_exception(failure);
}

// Uploads the stored keys again without making new ones. The SID leaves the set only after
// putBundle returns, so a failure here means another try at the next rotateEk.
QCoro::Task<void> KeyBundles::repeatUnconfirmedUpload(AccountPtr account) {
  DeviceKeys current = copyDeviceKeys(*account->device());
  co_await putBundle(account, std::move(current));
  unconfirmedUploads_.remove(account->sid());
}

QCoro::Task<void> KeyBundles::rotateFk(AccountPtr account, FriendPtr contact, std::int64_t now) {
  if (!contact->myFk) throw StateError(QStringLiteral("no own FK for the friend"));
  // A myFkNext left from an earlier failed send skips the age check, and the same key is announced
  // again instead of a new one being made.
  if (!contact->myFkNext && contact->myFk->expires - now >= rotateAhead) co_return;
  if (!contact->myFkNext) {
    if (!account->device()) throw StateError(QStringLiteral("no device keys"));
    contact->myFkNext = newFk(
        {.dk_seed = copySecret(account->device()->dk_seed), .sid = account->sid(), .peer_sid = contact->sid, .now = now});
  }
  contact->markChanged();
  // The friend may seal to the new FK as soon as the update arrives, so its seed is saved before
  // the send; findKey already accepts myFkNext.
  co_await engine_.state.flush();
  const QByteArray update = encodeFk({.fk = copyFk(*contact->myFkNext)});
  co_await engine_.send.sendSystem(account, contact, QStringLiteral("fk_update"), update);
  contact->myFkPrev = std::move(contact->myFk);
  contact->myFk = std::move(contact->myFkNext);
  // Moving from an optional leaves it engaged, so without the reset the next call would take the
  // emptied key for a pending one.
  contact->myFkNext.reset();
  contact->markChanged();
  relayLog(QStringLiteral("  FK rotated for %1").arg(logSid(contact->sid)));
  // Sent after the shift because sendKeybook binds the book to myFk, which is now the new key. A
  // failure here does not undo the rotation.
  co_await engine_.keybooks.sendKeybook(account, contact);
}

// Uses the same bound as findKey: a key expiring at 500 still opens items at 499 and is dropped at
// 500.
void KeyBundles::dropExpiredFks(Friend& contact, std::int64_t now) {
  if (contact.myFkPrev && now >= contact.myFkPrev->expires) {
    contact.myFkPrev.reset();
    contact.markChanged();
  }
  if (contact.peerFkPrev && now >= contact.peerFkPrevExpires) {
    contact.peerFkPrev.reset();
    contact.markChanged();
  }
}

}  // namespace velaro::app::messaging
