/*
 * Sorts the relay's answers by SID and picks what follows. An accepted SID loses its pending retry
 * and its recorded error. A refused one goes through onSubFailed, which depending on the code
 * tries again later, looks up the SID's bundle, or records that the relay does not know it.
 * subRetries_ holds the timer and attempt count of each SID, and bundleChecks_ stops a second
 * lookup while one is running.
 */
#include "relay_client/socket_frames.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/messaging/messenger.h"

// How the engine reacts when the relay accepts or refuses a SID's login.
namespace velaro::app {

void Messenger::onSocketReady(const QString& identityId, const Frame& frame) {
  const models::MasterAccount* master = identity(identityId);
  for (const QString& sid : frameSids(frame, "subs")) {
    // Done before the identity is looked at, so the timer goes even when that identity is not
    // found.
    dropRetry(sid);
    if (!master) continue;
    for (const auto& account : master->subs) {
      if (account->closed || account->sid() != sid || !account->relayError()) continue;
      account->setRelayError(std::nullopt);
      state_.notifyListeners();
    }
  }
  // One frame can report both outcomes, so refusals are handled after the accepted SIDs.
  if (const auto failed = frame.find("failed"); failed != frame.end() && failed->is_array()) {
    for (const auto& entry : *failed) {
      if (entry.is_object()) onSubFailed(identityId, frameText(entry, "sid"), frameText(entry, "code"));
    }
  }
}

void Messenger::onSocketError(const QString& identityId, const Frame& frame) {
  const QString code = frameText(frame, "code");
  // An error that names a SID is treated as that SID's refusal; without one it is only logged for
  // the connection.
  if (frame.contains("sid") && frame["sid"].is_string()) return onSubFailed(identityId, frameText(frame, "sid"), code);
  relayLog(QStringLiteral("relay error ") + code + QStringLiteral(" on connection ") + logSid(identityId));
}

void Messenger::onSubFailed(const QString& identityId, const QString& sid, const QString& code) {
  const models::MasterAccount* master = identity(identityId);
  if (!master) return;
  const std::shared_ptr<models::SubAccount> account = [&]() -> std::shared_ptr<models::SubAccount> {
    for (const auto& candidate : master->subs) {
      if (!candidate->closed && candidate->sid() == sid && candidate->device()) return candidate;
    }
    return nullptr;
  }();
  if (!account || !subscribable(*account)) return;
  relayLog(QStringLiteral("subscription of ") + logSid(sid) + QStringLiteral(" failed: ") + code);

  if (code == QLatin1String("replaced")) {
    // If another identity here subscribes the same SID, neither a check nor a retry follows, which
    // keeps the two from replacing each other in turn.
    for (const models::MasterAccount* other : state_.identities()) {
      if (other == master) continue;
      for (const auto& theirs : other->subs) {
        if (!theirs->closed && theirs->sid() == sid && subscribable(*theirs)) {
          relayLog(logSid(sid) + QStringLiteral(": also subscribed by another identity on this device, ignored"));
          return;
        }
      }
    }
    startDetached(checkOwnBundle(account), QStringLiteral("own bundle check"));
  } else if (code == QLatin1String("unauthorized")) {
    startDetached(checkOwnBundle(account), QStringLiteral("own bundle check"));
  } else if (code == QLatin1String("not_found")) {
    // Drops a waiting timer too, so no further login is tried for this SID from here.
    dropRetry(sid);
    setRelayError(*account);
  } else {
    retrySub(account);
  }
}

// There is one timer per SID, and the old one is cancelled before the next starts. The attempt
// count feeds the delay and grows until dropRetry erases the entry.
void Messenger::retrySub(const std::shared_ptr<models::SubAccount>& account) {
  SubRetry& retry = subRetries_[account->sid()];
  retry.timer.cancel();
  const qint64 delay = resubscribeDelayMs(retry.attempts, random_());
  retry.attempts += 1;
  relayLog(QStringLiteral("resubscribe ") + logSid(account->sid()) + QStringLiteral(" in %1s").arg(delay / 1000));
  // The timer does not keep the account alive; if it is gone when the timer fires, nothing
  // happens.
  std::weak_ptr<models::SubAccount> weak = account;
  retry.timer = clock_.startTimer(delay, [this, weak] {
    if (auto due = weak.lock()) resubscribe(due);
  });
}

void Messenger::resubscribe(const std::shared_ptr<models::SubAccount>& account) {
  if (account->closed || !subscribable(*account)) return;
  RelaySocket* socket = socketOf(account->master().id);
  if (!socket) return;
  // authSub needs the connection's nonce, so the SID can be added directly only when there is one;
  // otherwise the socket is started.
  if (socket->nonce()) {
    socket->addSub(authSub(*account, *socket->nonce()));
  } else {
    socket->start();
  }
}

void Messenger::dropRetry(const QString& sid) { subRetries_.erase(sid); }

void Messenger::setRelayError(models::SubAccount& account) {
  // Repeated refusals stop here and do not wake the listeners again.
  if (account.relayError() == QStringLiteral("not_found")) return;
  account.setRelayError(QStringLiteral("not_found"));
  state_.notifyListeners();
}

void Messenger::markInUseElsewhere(models::SubAccount& account) {
  if (account.inUseElsewhere()) return;
  relayLog(logSid(account.sid()) + QStringLiteral(": account is in use on another device, stop uploading"));
  account.markInUseElsewhere();
  state_.markDirty();
  state_.notifyListeners();
}

// No bundle: gone from the relay. Someone else's: in use elsewhere. Ours, or
// a check that failed: try the login again later.
QCoro::Task<void> Messenger::checkOwnBundle(std::shared_ptr<models::SubAccount> account) {
  const QString sid = account->sid();
  if (bundleChecks_.contains(sid)) co_return;
  // Entered before the first co_await; otherwise a second call could pass the test above while
  // this one waits for the relay.
  bundleChecks_.insert(sid);
  try {
    std::optional<nlohmann::ordered_json> bundle = co_await relay_.getBundle(sid);
    if (!bundle) {
      setRelayError(*account);
    } else if (!co_await foreignBundleFound(account, std::move(bundle))) {
      retrySub(account);
    }
  } catch (const std::exception& failure) {
    relayLog(QStringLiteral("own bundle check of ") + logSid(sid) + QStringLiteral(" failed: ") + logErr(failure));
    retrySub(account);
  }
  bundleChecks_.remove(sid);
}

}  // namespace velaro::app
