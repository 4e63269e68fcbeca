/*
 * Runs the upkeep of sub-accounts and re-reads friends' bundles to notice a changed device key.
 * maintainAll awaits maintain for one due account after another; maintain rotates and expires
 * keys, clears old requests and logs, handles the friends one by one and ends with refreshFriends.
 * All accounts share one refresh slot and one pause deadline, so pacing and a rate limit hold
 * across them. The tasks can suspend in the middle of a loop, so the loops over sub-accounts and
 * friends run on copies of the lists.
 */
#include "services/messaging/maintenance.h"

#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/messaging/bundle_json.h"
#include "services/messaging/direct_messaging.h"
#include "relay_client/transient.h"
#include "services/messaging/failure_kinds.h"
#include "services/messaging/key_copies.h"
#include "runtime/uuid_v7.h"

namespace velaro::app::messaging {

namespace {

constexpr std::int64_t refreshEvery = 86'400;
constexpr std::int64_t requestLogKept = 604'800;
constexpr qint64 refreshPaceMs = 1'000;
// Seconds to pause after a 429 that names no retry time.
constexpr std::int64_t defaultPause = 60;

// Without both the own FK and the peer's there is nothing to rotate or refresh yet, so both friend
// loops pass such a contact over.
bool skipped(const Friend& contact) { return contact.demo || !contact.myFk || !contact.peerFkPub; }

}  // namespace

QCoro::Task<void> Maintenance::maintainAll(std::int64_t minGap) {
  const std::int64_t now = engine_.nowSeconds();
  for (MasterAccount* identity : engine_.state.identities()) {
    if (engine_.links.offlineIdentity(*identity)) continue;
    // The copy keeps the loop valid, and its accounts alive, if sub-accounts come or go while
    // maintain is suspended.
    const auto subs = identity->subs;
    for (const auto& account : subs) {
      // With a gap of 600, an account maintained 599 seconds ago is left out and one at 600 is
      // due.
      if (!account->closed && now - account->lastMaintain >= minGap) co_await maintain(account);
    }
  }
}

QCoro::Task<void> Maintenance::maintain(AccountPtr account) {
  if (!account->device()) co_return;
  const std::int64_t now = engine_.nowSeconds();
  // Stamped before the first await, so an overlapping maintainAll sees the account as done. A
  // failure further down does not make it due again early.
  account->lastMaintain = now;
  if (account->copyIn && !account->copyIn->done && account->copyIn->listComplete()) {
    startDetached(engine_.state.runContactCopy(account), QStringLiteral("contact copy"));
  }
  // A failed rotation is logged and goes no further, so expiry, groups and friends are still
  // handled.
  try {
    co_await engine_.bundles.rotateEk(account, now);
  } catch (const std::exception& failure) {
    relayLog(QStringLiteral("maintain %1 EK rotation failed: %2").arg(logSid(account->sid()), logErr(failure)));
  }
  if (const auto& prev = account->prevEk(); prev && now >= prev->expires) account->setPrevEk(std::nullopt);
  engine_.requests.expirePending(*account, now);
  engine_.groups.maintain(account, now);
  if (!account->profileUnsent.isEmpty()) {
    startDetached(engine_.profiles.sendProfileUpdates(account), QStringLiteral("profile updates"));
  }
  engine_.profiles.requestStaleAvatars(account, now);
  // Collected first and removed afterwards, so the log does not change while it is iterated. One
  // recent entry keeps a peer's whole log; a log with no entries counts as old and goes too.
  QList<QString> oldLogs;
  for (const auto& [sid, times] : account->requestLog) {
    if (std::ranges::all_of(times, [&](std::int64_t at) { return now - at >= requestLogKept; })) oldLogs.append(sid);
  }
  for (const QString& sid : oldLogs) account->requestLog.remove(sid);

  const auto friends = account->friends;
  for (const auto& contact : friends) {
    if (skipped(*contact)) continue;
    co_await maintainFriend(account, contact, now);
  }
  engine_.state.notifyListeners();
  // Last because it is paced: 30 due friends take at least 29 seconds, and maintainAll does not
  // reach the next account before that.
  co_await refreshFriends(account);
}

QCoro::Task<void> Maintenance::maintainFriend(AccountPtr account, FriendPtr contact, std::int64_t now) {
  engine_.bundles.dropExpiredFks(*contact, now);
  // An expiry of 0 means none is set. Disconnecting comes before the rotation below, which then
  // skips this friend; the keybook check still runs.
  if (contact->connected && contact->peerFkExpires != 0 && now >= contact->peerFkExpires) {
    relayLog(QStringLiteral("  peer FK of %1 expired: disconnected").arg(logSid(contact->sid)));
    contact->connected = false;
    contact->markChanged();
  }
  try {
    if (contact->connected) co_await engine_.bundles.rotateFk(account, contact, now);
    co_await engine_.keybooks.checkBooks(account, contact, now);
  } catch (const std::exception& failure) {
    relayLog(QStringLiteral("maintain %1 failed: %2").arg(logSid(contact->sid), logErr(failure)));
  }
}

// Refreshes connected friends whose last refresh is a day or more old. A pause or a 429 ends the
// run and schedules another; any other failure is logged and the next friend follows. The later
// run starts from the top, but friends already refreshed have a new lastRefresh and are passed
// over.
QCoro::Task<void> Maintenance::refreshFriends(AccountPtr account) {
  const auto friends = account->friends;
  for (const auto& contact : friends) {
    if (skipped(*contact) || !contact->connected) continue;
    if (engine_.nowSeconds() - contact->lastRefresh < refreshEvery) continue;
    if (!co_await paceRefresh()) {
      retryRefresh(account);
      co_return;
    }
    std::exception_ptr failure;
    try {
      co_await refreshFriend(account, contact);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) continue;
    if (relayStatus(failure) == 429) {
      const std::int64_t wait = relayRetryAfter(failure).value_or(defaultPause);
      relayLog(QStringLiteral("refresh rate limited, the rest wait %1s").arg(wait));
      // The deadline is shared, so runs for other accounts stop at their next paceRefresh as well.
      // A wait of 60 puts it 60,000 ms from now.
      refreshPausedUntilMs_ = engine_.nowMs() + wait * 1000;
      retryRefresh(account);
      co_return;
    }
    relayLog(QStringLiteral("refresh %1 failed: %2").arg(logSid(contact->sid), logErr(failure)));
  }
}

// Gives each caller its own start time and returns false while a pause is on. The slot is reserved
// before sleeping, so three calls at 10,000 ms with no slot pending go at 10,000, 11,000 and
// 12,000.
QCoro::Task<bool> Maintenance::paceRefresh() {
  if (engine_.nowMs() < refreshPausedUntilMs_) co_return false;
  const qint64 slot = std::max(refreshSlotMs_, engine_.nowMs());
  refreshSlotMs_ = slot + refreshPaceMs;
  if (slot > engine_.nowMs()) co_await engine_.clock.sleep(slot - engine_.nowMs());
  // Checked again because another refresh may have met a 429 during the sleep.
  co_return engine_.nowMs() >= refreshPausedUntilMs_;
}

void Maintenance::retryRefresh(AccountPtr account) {
  const qint64 delay = std::max<qint64>(0, refreshPausedUntilMs_ - engine_.nowMs());
  const QString uid = account->keys.uid;
  // One timer per account: emplace would leave an existing entry in place, so the old one is
  // removed first.
  refreshRetries_.erase(uid);
  refreshRetries_.emplace(uid, engine_.clock.startTimer(delay, [this, uid, account] {
    refreshRetries_.erase(uid);
    startDetached(refreshFriends(account), QStringLiteral("friend refresh"));
  }));
}

QCoro::Task<void> Maintenance::refreshFriend(AccountPtr account, FriendPtr contact) {
  if (contact->demo || !account->device()) co_return;
  const QString sid = contact->sid;
  const auto bundle = co_await engine_.relay.getBundle(sid);
  const std::int64_t now = engine_.nowSeconds();
  // Stamped once the relay has answered, even if the bundle is missing or fails verification, so
  // the next try is a day away. If the request itself throws, the friend stays due.
  contact->lastRefresh = now;
  contact->markChanged();
  if (!bundle) {
    relayLog(QStringLiteral("refresh %1: bundle missing").arg(logSid(sid)));
    contact->relayMissing = true;
    engine_.state.notifyListeners();
    co_return;
  }
  const BundleFields fields = readBundle(*bundle);
  const PeerBundle verified = engine_.bundles.verifyBundle(sid, *bundle, now);
  // Cleared only after verifyBundle has returned; a bundle that fails it leaves the mark as it
  // was.
  if (contact->relayMissing) {
    contact->relayMissing = false;
    engine_.state.notifyListeners();
  }
  // A different DK counts only if it is not older than the known one. With peerDkCreated at 1000,
  // a bundle created at 900 is ignored and one at 1000 is taken.
  const bool newDevice = contact->peerDkPub != verified.dk_pub && fields.dkCreated >= contact->peerDkCreated;
  if (!newDevice) co_return;
  // A renewal for this same DK is already waiting, so a later refresh does not send a second one
  // with another FK.
  if (const auto* pending = account->pending.find(sid); pending && pending->renew && pending->peerDkPub == verified.dk_pub) {
    co_return;
  }
  relayLog(QStringLiteral("refresh %1: DK changed, sending fk_renew").arg(logSid(sid)));
  FkKeys fk = newFk({.dk_seed = copySecret(account->device()->dk_seed), .sid = account->sid(), .peer_sid = sid, .now = now});
  const QString id = uuidV7(engine_.nowMs());
  const QByteArray body = encodeIntro({.kind = QStringLiteral("fk_renew"),
                                       .id = id,
                                       .from = account->sid(),
                                       .ts = engine_.nowMs(),
                                       .intro = engine_.requests.intro(*account, fk)});
  // Taken out before it is overwritten, so that a failed send can put it back.
  std::optional<models::PendingRequest> earlier;
  if (auto* held = account->pending.find(sid)) earlier = std::move(*held);
  account->pending.insertOrAssign(sid, models::PendingRequest{.peerSid = sid,
                                                              .myFk = std::move(fk),
                                                              .reqId = id,
                                                              .peerIk = verified.ik_pub,
                                                              .peerDkPub = verified.dk_pub,
                                                              .verified = contact->verified,
                                                              .note = {},
                                                              .greeting = {},
                                                              .peerName = std::nullopt,
                                                              .renew = true,
                                                              .sentAt = models::timeFromMilliseconds(engine_.nowMs()),
                                                              .ownMk = {},
                                                              .ownBooks = {}});
  std::exception_ptr failure;
  try {
    // The new FK is saved before the request leaves; otherwise a restart after sending could lose
    // the key that the request offered.
    co_await engine_.state.flush();
    co_await engine_.send.post(QStringLiteral("ek"), verified.ek_pub, sid, id, body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // If the outcome is unknown the peer may already hold the request, so the new pending entry
    // has to stay. Only a definite failure brings the earlier one back.
    if (!outcomeUnknown(failure)) engine_.requests.restorePending(*account, sid, std::move(earlier));
    std::rethrow_exception(failure);
  }
  contact->peerBooks.clear();
  contact->markChanged();
  engine_.state.notifyListeners();
}

}  // namespace velaro::app::messaging
