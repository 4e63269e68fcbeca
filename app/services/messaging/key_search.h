#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "bindings/secret_bytes.h"
#include "services/messaging/messaging_app_state.h"

// Which own key an inbox item was sealed to. The search order decides which
// kinds the item may carry: the EK takes friend requests and renewals, the
// FK of an outgoing request its acceptance, a friend's FK key traffic and
// chat, a one-time key chat only.
namespace velaro::app::messaging {

enum class KeyPath { ek, pendingFk, friendFk, mk };

// "EK", "pending FK", "friend FK" or "MK", as the log lines name them.
QString keyPathName(KeyPath path);

struct KeyMatch {
  KeyPath path = KeyPath::ek;
  SecretBytes seed;    // a copy of the secret that opens the item
  QString pendingSid;  // pendingFk: the peer of the request
  FriendPtr contact;   // friendFk and mk
  QString mkKeyId;     // mk: the one-time key to drop once the item is handled
};

// Base64url without padding of the core's key id of a public key; the ids
// of the own keys items are matched against are remembered.
QString keyIdText(const QByteArray& pub);
// The same for a key seen once, such as a new one-time key: not remembered.
QString newKeyIdText(const QByteArray& pub);

// The own key whose id text equals the item's key_id: the current EK, the
// previous EK before it expires, the FK of each outgoing request in map
// order, each friend's current, next and previous FK (the previous one
// before it expires), and last each friend's one-time keys.
std::optional<KeyMatch> findKey(const SubAccount& account, const QString& keyId, std::int64_t now);

// Of the own FKs held for the friend (current, previous, next), whether one
// has the key id the sender put into the inner as its FK hash.
bool isMyFkHash(const Friend& contact, const QByteArray& fkHash);

}  // namespace velaro::app::messaging
