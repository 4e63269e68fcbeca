#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <limits>
#include <optional>

#include "bindings/messaging_records.h"
#include "bindings/secret_bytes.h"
#include "models/ordered_map.h"

// A contact of a sub-account with all key material of the one-to-one channel:
// the peer's published keys, the own friend keys (FK) for this peer, the own
// one-time message keys (MK) handed out in keybooks, and the peer's keybooks.
namespace velaro::app::models {

// What is remembered of an own keybook sent to the peer; the secrets of its
// one-time keys are in the friend's ownMk.
struct OwnKeybook {
  std::int64_t seq = 0;
  std::int64_t created = 0;
  std::int64_t expires = 0;  // Unix seconds
  OrderedSet<QString> keyIds;
};

// A keybook received from the peer: one-time public keys, used in order.
struct PeerKeybook {
  std::int64_t seq = 0;
  std::int64_t expires = 0;
  QList<QByteArray> pubs;
  std::int64_t next = 0;  // index of the first unused key
  bool usedUp() const { return next >= pubs.size(); }
  // An expiry at the given second counts as expired.
  bool usableAt(std::int64_t now) const { return !usedUp() && expires > now; }
};

struct FriendOptions {
  bool demo = false;
  QString note;
  bool verified = false;
};

class Friend {
 public:
  Friend() = default;
  explicit Friend(QString sid, FriendOptions options = {});

  QString sid;
  bool demo = false;     // a demonstration contact: nothing is sent to it
  bool changed = false;  // the stored row is rewritten at the next save
  QString note;          // the user's own name for the friend
  QString avatar;        // preset avatar chosen by the user; shown instead of the peer's
  QString peerAvatar;
  std::int64_t peerAvatarAt = 0;  // stamp of the last profile accepted; older ones are ignored
  QString peerAvatarVer;          // when it differs from peerAvatarImageVer the image is asked for again
  std::int64_t profileReqAt = 0;  // memory only
  bool muted = false;
  bool verified = false;
  QString username;
  QString nickname;
  bool connected = true;
  bool reapplied = false;
  QString reapplyNote;
  bool relayMissing = false;
  std::int64_t lastRefresh = 0;
  std::optional<QByteArray> peerIk;
  std::optional<QByteArray> peerDkPub;
  std::int64_t peerDkCreated = 0;
  std::optional<QByteArray> peerFkPub;
  std::int64_t peerFkCreated = 0;
  std::int64_t peerFkExpires = 0;
  std::optional<QByteArray> peerFkPrev;
  std::int64_t peerFkPrevExpires = 0;
  std::optional<FkKeys> myFk;
  std::optional<FkKeys> myFkPrev;
  std::optional<FkKeys> myFkNext;
  OrderedMap<QString, SecretBytes> ownMk;  // seeds of own unused one-time keys, by key id
  QList<OwnKeybook> ownBooks;
  std::int64_t keybookRequestedAt = 0;
  QList<PeerKeybook> peerBooks;  // oldest first
  std::int64_t peerKeybookSeq = 0;
  OrderedMap<QString, std::int64_t> recalledEarly;  // message id to the second it is kept until

  void markChanged() { changed = true; }
  // The note, else the nickname, else the username, else the given text for
  // an unknown user.
  QString displayName(const QString& unknownUser) const;

  const std::optional<QByteArray>& peerAvatarImage() const { return peerAvatarImage_; }
  const QString& peerAvatarImageVer() const { return peerAvatarImageVer_; }
  void setPeerAvatarImage(std::optional<QByteArray> image);

  // Own one-time keys still unused in keybooks that expire after the second,
  // at most enough. The count is kept while the keys and the books in force
  // stay the same, and a key dropped through dropOwnMk is taken off it, so
  // the check after every received item looks up one key, not hundreds.
  std::int64_t ownMkLeft(std::int64_t now, std::int64_t enough = std::numeric_limits<std::int64_t>::max()) const;
  // Unused keys of the peer's keybooks that are usable at the second.
  std::int64_t peerMkLeft(std::int64_t now) const;
  bool ready(std::int64_t now) const;
  // The next one-time key of the peer, from the oldest usable keybook; books
  // used up or expired are dropped first. None when no book is left.
  std::optional<QByteArray> takePeerMk(std::int64_t now);
  void dropOwnMk(const QString& keyId);
  // Drops every keybook and one-time key and the FK pairs but the current one.
  void resetBooks();
  // Drops all own key material and the peer's current FK.
  void wipeAllKeys();

 private:
  // The last count of ownMkLeft and what it was taken over: the keys' stamp
  // and the key sets' stamps of the books in force, newest first.
  struct OwnMkCount {
    std::uint64_t keys = 0;
    QList<std::uint64_t> books;
    std::int64_t left = 0;
  };
  QList<std::uint64_t> booksInForce(std::int64_t now) const;

  std::optional<QByteArray> peerAvatarImage_;
  QString peerAvatarImageVer_;
  mutable std::optional<OwnMkCount> ownMkCount_;
};

// A nickname as it is kept and sent: line breaks and tabs become spaces, the
// ends are trimmed, and at most 20 user-perceived characters are kept.
QString normalizeNickname(const QString& nickname);
// The version of an avatar image: the first 16 bytes of its SHA-256, in hex.
QString avatarVersionOf(const QByteArray& image);
// Whether the bytes start a JPEG or a PNG.
bool looksLikeAvatarImage(const QByteArray& bytes);

}  // namespace velaro::app::models
