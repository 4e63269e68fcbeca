/*
 * Finds the own secret an item was sealed to by comparing key ids, and tells whether an FK hash
 * names one of our FKs. Ids derived from public keys are cached in static tables, one for text and
 * one for raw bytes, since each item is compared with the same keys. The search stops at the first
 * match and hands back a copy of the seed, so the match stays usable when the account's keys
 * change.
 */
#include "bindings/messaging.h"
#include "services/messaging/key_search.h"

#include <QHash>

#include "models/base64url.h"

namespace velaro::app::messaging {

namespace {

SecretBytes copyOf(const SecretBytes& secret) { return SecretBytes::copyOf(secret.view()); }

bool matches(const std::optional<FkKeys>& fk, const QString& keyId) {
  return fk && keyIdText(fk->pub) == keyId;
}

}  // namespace

QString keyPathName(KeyPath path) {
  switch (path) {
    case KeyPath::ek:
      return QStringLiteral("EK");
    case KeyPath::pendingFk:
      return QStringLiteral("pending FK");
    case KeyPath::friendFk:
      return QStringLiteral("friend FK");
    case KeyPath::mk:
      return QStringLiteral("MK");
  }
  return {};
}

namespace {

// Every item is matched against the same few own public keys: their ids
// are remembered (public values only; main thread only).
template <class Id>
Id rememberedId(QHash<QByteArray, Id>& known, const QByteArray& pub, Id (*make)(const QByteArray&)) {
  if (const auto found = known.constFind(pub); found != known.cend()) return *found;
  // Bounds the table: at 4'096 entries it is emptied and refilled on demand, which costs
  // recomputation but never a wrong id.
  if (known.size() >= 4'096) known.clear();
  Id id = make(pub);
  known.insert(pub, id);
  // Returned by value, since a later insert or clear would invalidate a reference into the table.
  return id;
}

QByteArray keyIdBytes(const QByteArray& pub) { return keyIdOf({.pub = pub}); }

}  // namespace

QString newKeyIdText(const QByteArray& pub) { return QString::fromLatin1(models::toBase64Url(keyIdBytes(pub))); }

QString keyIdText(const QByteArray& pub) {
  static QHash<QByteArray, QString> known;
  return rememberedId(known, pub, &newKeyIdText);
}

std::optional<KeyMatch> findKey(const SubAccount& account, const QString& keyId, std::int64_t now) {
  if (const auto& device = account.device(); device && keyIdText(device->ek_pub) == keyId) {
    return KeyMatch{.path = KeyPath::ek, .seed = copyOf(device->ek_seed)};
  }
  // Expiry is checked for the previous EK but not for the current one, which opens items until it
  // is replaced.
  if (const auto& prev = account.prevEk(); prev && now < prev->expires && keyIdText(prev->pub) == keyId) {
    return KeyMatch{.path = KeyPath::ek, .seed = copyOf(prev->seed)};
  }
  for (const auto& [peerSid, request] : account.pending) {
    if (keyIdText(request.myFk.pub) == keyId) {
      return KeyMatch{.path = KeyPath::pendingFk, .seed = copyOf(request.myFk.seed), .pendingSid = peerSid};
    }
  }
  for (const auto& contact : account.friends) {
    const std::optional<FkKeys>* found = nullptr;
    if (matches(contact->myFk, keyId)) {
      found = &contact->myFk;
    } else if (matches(contact->myFkNext, keyId)) {
      // The next FK counts before the rotation completes, because the friend may have received the
      // update although our send failed.
      found = &contact->myFkNext;
    } else if (contact->myFkPrev && now < contact->myFkPrev->expires && matches(contact->myFkPrev, keyId)) {
      found = &contact->myFkPrev;
    }
    if (found) return KeyMatch{.path = KeyPath::friendFk, .seed = copyOf((*found)->seed), .contact = contact};
  }
  // A second pass, so that the FKs of all friends are tried before any one-time key. ownMk is
  // keyed by id text, which makes this a plain lookup.
  for (const auto& contact : account.friends) {
    if (const SecretBytes* seed = contact->ownMk.find(keyId)) {
      return KeyMatch{.path = KeyPath::mk, .seed = copyOf(*seed), .contact = contact, .mkKeyId = keyId};
    }
  }
  return std::nullopt;
}

bool isMyFkHash(const Friend& contact, const QByteArray& fkHash) {
  static QHash<QByteArray, QByteArray> known;
  // Expiry is not looked at here: a previous FK counts until dropExpiredFks removes it.
  for (const auto* fk : {&contact.myFk, &contact.myFkPrev, &contact.myFkNext}) {
    if (*fk && rememberedId(known, (*fk)->pub, &keyIdBytes) == fkHash) return true;
  }
  return false;
}

}  // namespace velaro::app::messaging
