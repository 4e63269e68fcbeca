/*
 * Takes items from the relay, opens them for a local account, passes the content on and
 * acknowledges them. handle picks the addressed accounts, lets dispatchItem find the key, decrypt
 * and route by key path, and then decides on the ack. An item without an ack stays on the relay,
 * so that decision separates keeping an item from dropping it. Acks gather in acks_, and flushAcks
 * sends them only after the state is saved, so changes must be marked dirty before an ack is
 * queued.
 */
#include "services/messaging/inbox_receiver.h"

#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/messaging/direct_messaging.h"
#include "relay_client/transient.h"
#include "services/messaging/failure_kinds.h"
#include "services/messaging/key_search.h"

namespace velaro::app::messaging {

namespace {

// Local accounts with the addressed SID. Closed or signed-out ones are only noted, because their
// presence bars dropping an item that the open ones refuse.
struct Candidates {
  QList<AccountPtr> open;
  bool anyClosed = false;
  bool any() const { return anyClosed || !open.isEmpty(); }
};

// Whether the inner may be taken from the friend whose key opened it.
bool innerOk(const Friend& contact, const Inbound& inner, const QString& envelopeId) {
  // These checks tie the decrypted content to its envelope and to the friend whose key opened it;
  // without them content could be taken under another id or sender.
  if (inner.id != envelopeId) return ignoreItem(QStringLiteral("inner id mismatch"));
  if (inner.from != contact.sid) return ignoreItem(QStringLiteral("inner from is not this friend"));
  if (!isMyFkHash(contact, inner.fk_hash)) return ignoreItem(QStringLiteral("inner fk_hash is not my FK"));
  return true;
}

QByteArray openStaticWith(const QString& kind, const KeyMatch& key, const SubAccount& account,
                          const Envelope& envelope) {
  return openStatic({.kind = kind,
                     .seed = SecretBytes::copyOf(key.seed.view()),
                     .sid = account.sid(),
                     .id = envelope.id,
                     .ts = envelope.ts,
                     .key_id = envelope.sealed.key_id,
                     .eph = envelope.sealed.eph,
                     .nonce = envelope.sealed.nonce,
                     .ct = envelope.sealed.ct});
}

// A one-time key opens with the sender's current FK, or with its previous
// one when the sender rotated meanwhile.
QByteArray openWithMk(const KeyMatch& key, const SubAccount& account, const Envelope& envelope) {
  // Each attempt copies the seed afresh, so the key still holds it for a second try.
  const auto open = [&](const QByteArray& peerFk) {
    return openMsg({.mk_seed = SecretBytes::copyOf(key.seed.view()),
                    .peer_fk = peerFk,
                    .sid = account.sid(),
                    .id = envelope.id,
                    .ts = envelope.ts,
                    .key_id = envelope.sealed.key_id,
                    .eph = envelope.sealed.eph,
                    .nonce = envelope.sealed.nonce,
                    .ct = envelope.sealed.ct});
  };
  const Friend& contact = *key.contact;
  std::exception_ptr first;
  if (contact.peerFkPub) {
    try {
      return open(*contact.peerFkPub);
    } catch (...) {
      first = std::current_exception();
    }
  }
  // If the previous FK fails too, its error is the one that surfaces; the first error is rethrown
  // only when there is no previous FK.
  if (contact.peerFkPrev) return open(*contact.peerFkPrev);
  if (first) std::rethrow_exception(first);
  throw StateError(QStringLiteral("the friend has no FK to open with"));
}

}  // namespace

// Ids that flushAcks has already taken out are no longer counted, even while the state is still
// being saved.
qsizetype InboxReceiver::queuedAcks() const {
  qsizetype count = 0;
  for (const auto& [identity, sids] : acks_) {
    for (const auto& [sid, ids] : sids) count += ids.size();
  }
  return count;
}

// frame is taken by value so that it lives in the coroutine across its suspensions; item only
// refers to it.
QCoro::Task<void> InboxReceiver::handle(nlohmann::json frame) {
  const nlohmann::json& item = frame;
  const auto to = textMember(item, "to");
  const auto id = textMember(item, "id");
  const QString idText = id.value_or(QStringLiteral("null"));
  const QString toText = to.value_or(QStringLiteral("null"));

  Candidates candidates;
  if (to) {
    for (MasterAccount* identity : engine_.state.identities()) {
      const bool offline = engine_.links.offlineIdentity(*identity);
      for (const auto& sub : identity->subs) {
        if (sub->sid() != *to) continue;
        if (sub->closed || offline) {
          candidates.anyClosed = true;
        } else {
          candidates.open.append(sub);
        }
      }
    }
  }
  if (candidates.any() && candidates.open.isEmpty()) {
    relayLog(QStringLiteral("recv id=%1 to=%2: account closed or signed out, kept on relay").arg(idText, toText));
    engine_.state.markDirty();
    co_return;
  }
  const AccountPtr chosen = candidates.open.value(0);
  AccountPtr acking;
  if (!chosen || !chosen->device() || !id) {
    relayLog(QStringLiteral("recv id=%1 to=%2: no local account/device, dropped").arg(idText, toText));
    // An account without a device still acks, so an item it cannot open does not stay on the
    // relay; without an id or an open account no ack is possible.
    if (chosen && id && to) acking = chosen;
  } else if (chosen->isSeen(*id)) {
    relayLog(QStringLiteral("recv id=%1 duplicate, dropped").arg(idText));
    // Acknowledged again, since the earlier ack may not have gone out, for example after a failed
    // save.
    acking = chosen;
  } else {
    std::exception_ptr failure;
    try {
      for (const auto& candidate : candidates.open) {
        if (co_await dispatchItem(candidate, item)) {
          // Marked before the ack is queued, so that the save ahead of the ack includes it.
          candidate->markSeen(*id);
          acking = candidate;
          break;
        }
      }
      // A closed sibling may be the one the item is for: it stays on the
      // relay until that account opens.
      if (!acking && !candidates.anyClosed) acking = chosen;
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      const bool transient = isTransient(failure);
      relayLog(QStringLiteral("recv id=%1 dispatch error%2: %3")
                   .arg(idText, transient ? QStringLiteral(" (transient, kept on relay)") : QString(), logErr(failure)));
      // A transient failure leaves the item for another delivery; any other is taken as lasting,
      // so the item is acknowledged and dropped.
      acking = transient ? AccountPtr() : chosen;
    }
  }

  engine_.state.markDirty();
  if (acking) queueAck(acking->master().id, *to, *id);
  // Taken out before the await, so that an item handled meanwhile does not find it. A failed
  // refill is only logged and leaves the queued ack as it is.
  const FriendPtr check = std::exchange(keyCheck_, nullptr);
  if (chosen && check) {
    try {
      co_await engine_.keybooks.checkBooks(chosen, check, engine_.nowSeconds());
    } catch (const std::exception& failure) {
      relayLog(QStringLiteral("keybook refill failed: ") + logErr(failure));
    }
  }
}

QCoro::Task<bool> InboxReceiver::dispatchItem(AccountPtr account, const nlohmann::json& item) {
  const Envelope envelope = readEnvelope(item);
  const std::int64_t now = engine_.nowSeconds();
  auto key = findKey(*account, envelope.keyIdText, now);
  if (AcceptsUnderWay& underWay = engine_.requests.acceptsUnderWay(); !key && underWay.offered(envelope.keyIdText)) {
    // The key may belong to an acceptance still in progress, so a miss is final only when a second
    // search, made with a fresh time after that settles, fails too.
    co_await underWay.untilSettled(envelope.keyIdText);
    key = findKey(*account, envelope.keyIdText, engine_.nowSeconds());
  }
  if (!key) {
    co_return ignoreItem(QStringLiteral("unknown key_id (pending=%1 friends=%2)")
                             .arg(account->pending.size())
                             .arg(account->friends.size()));
  }
  QByteArray opened;
  switch (key->path) {
    case KeyPath::ek:
      opened = openStaticWith(QStringLiteral("ek"), *key, *account, envelope);
      break;
    case KeyPath::pendingFk:
    case KeyPath::friendFk:
      opened = openStaticWith(QStringLiteral("fk"), *key, *account, envelope);
      break;
    case KeyPath::mk:
      opened = openWithMk(*key, *account, envelope);
      break;
  }
  const Inbound inner = decodeMessage({.inner = opened});
  if (relayLogOn()) {
    relayLog(QStringLiteral("recv id=%1 via %2 kind=%3 from=%4")
                 .arg(envelope.id, keyPathName(key->path), inner.op, logSid(inner.from)));
  }

  switch (key->path) {
    case KeyPath::ek:
      co_return co_await engine_.requestReceiver.onEkItem(account, inner, envelope.id);
    case KeyPath::pendingFk:
      co_return co_await engine_.requestReceiver.onAcceptance(account, key->pendingSid, inner, envelope.id);
    case KeyPath::friendFk:
      if (!innerOk(*key->contact, inner, envelope.id)) co_return false;
      co_return co_await engine_.dispatch.viaFriendFk(account, key->contact, inner);
    case KeyPath::mk: {
      // The key is used up once the item was looked at, whatever the answer;
      // only a failure keeps it, so that the item can be opened again.
      const FriendPtr contact = key->contact;
      bool handled = false;
      if (innerOk(*contact, inner, envelope.id)) handled = co_await engine_.dispatch.viaMk(account, contact, inner);
      contact->dropOwnMk(key->mkKeyId);
      // Only handled items ask for a key check; handle runs it after queueing the ack.
      if (handled) setKeyCheck(contact);
      co_return handled;
    }
  }
  co_return false;
}

void InboxReceiver::queueAck(const QString& identity, const QString& sid, const QString& id) {
  QList<QString>& ids = acks_[identity][sid];
  ids.append(id);
  // The limit counts one SID's ids, but a flush takes all of acks_. ids refers into that map, so
  // it must not be used once the flush has started.
  if (ids.size() >= ackBatch) {
    startDetached(flushAcks(), QStringLiteral("ack flush"));
  } else if (!ackTimer_.isActive()) {
    // A running timer is left as it is, so later acks do not push the flush back.
    ackTimer_ = engine_.clock.startTimer(ackDelayMs, [this] { startDetached(flushAcks(), QStringLiteral("ack flush")); });
  }
}

QCoro::Task<void> InboxReceiver::flushAcks() {
  ackTimer_.cancel();
  if (acks_.isEmpty()) co_return;
  // Taking the map before the await keeps apart acks queued during the save: their changes may not
  // be in it, so they wait for the next flush.
  const auto batch = std::exchange(acks_, {});
  try {
    co_await engine_.state.flush();
  } catch (const std::exception& failure) {
    relayLog(QStringLiteral("save state before ack failed, %1 batch(es) left on relay: %2")
                 .arg(batch.size())
                 .arg(logErr(failure)));
    // The batch is given up unsent. Its items stay on the relay, and on redelivery those already
    // marked seen are acknowledged as duplicates.
    co_return;
  }
  for (const auto& [identity, sids] : batch) {
    for (const auto& [sid, ids] : sids) engine_.links.ack(identity, sid, ids);
  }
}

}  // namespace velaro::app::messaging
