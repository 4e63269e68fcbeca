/*
 * Implements the key bookkeeping of a friend, along with its display name, avatar version and
 * nickname rules. Own one-time keys are counted over the keybooks in force, and the count is
 * cached under stamps that show when keys or books have changed. The peer's keys are handed out in
 * order from the oldest usable book. Methods that alter stored key state mark the friend changed,
 * so that the next save rewrites its row.
 */
#include "models/friends.h"

#include <QCryptographicHash>
#include <algorithm>

#include "models/graphemes.h"

namespace velaro::app::models {

namespace {

constexpr qsizetype nicknameLength = 20;

}  // namespace

Friend::Friend(QString peerSid, FriendOptions options)
    : sid(std::move(peerSid)),
      demo(options.demo),
      note(std::move(options.note)),
      verified(options.verified) {}

QString Friend::displayName(const QString& unknownUser) const {
  for (const QString* name : {&note, &nickname, &username}) {
    if (!name->isEmpty()) return *name;
  }
  return unknownUser;
}

void Friend::setPeerAvatarImage(std::optional<QByteArray> image) {
  // The version is taken before the image is moved away; without an image it is empty.
  peerAvatarImageVer_ = image ? avatarVersionOf(*image) : QString();
  peerAvatarImage_ = std::move(image);
}

QList<std::uint64_t> Friend::booksInForce(std::int64_t now) const {
  QList<std::uint64_t> stamps;
  for (auto book = ownBooks.crbegin(); book != ownBooks.crend(); ++book) {
    if (book->expires > now) stamps.append(book->keyIds.keysStamp());
  }
  return stamps;
}

std::int64_t Friend::ownMkLeft(std::int64_t now, std::int64_t enough) const {
  QList<std::uint64_t> books = booksInForce(now);
  // The cache holds the full count and the cap is applied on return, so calls with different caps
  // can share it. A book that expires drops out of the stamp list and forces a recount. With 5
  // keys left, a cap of 3 returns 3 and leaves 5 cached.
  if (!ownMkCount_ || ownMkCount_->keys != ownMk.keysStamp() || ownMkCount_->books != books) {
    std::int64_t left = 0;
    for (auto book = ownBooks.crbegin(); book != ownBooks.crend(); ++book) {
      if (book->expires <= now) continue;
      for (const QString& id : book->keyIds) left += ownMk.contains(id) ? 1 : 0;
    }
    ownMkCount_ = OwnMkCount{.keys = ownMk.keysStamp(), .books = std::move(books), .left = left};
  }
  return std::min(ownMkCount_->left, enough);
}

std::int64_t Friend::peerMkLeft(std::int64_t now) const {
  std::int64_t left = 0;
  for (const PeerKeybook& book : peerBooks) {
    // A usable book has next below its size, so each term is at least 1: 10 keys with next at 8
    // add 2.
    if (book.usableAt(now)) left += book.pubs.size() - book.next;
  }
  return left;
}

bool Friend::ready(std::int64_t now) const {
  return std::ranges::any_of(peerBooks, [&](const PeerKeybook& book) { return book.usableAt(now); });
}

std::optional<QByteArray> Friend::takePeerMk(std::int64_t now) {
  markChanged();
  // After this the first book is unexpired and has an unused key, so the index below is in range.
  // Advancing next keeps a key from being handed out twice.
  peerBooks.removeIf([&](const PeerKeybook& book) { return !book.usableAt(now); });
  if (peerBooks.isEmpty()) return std::nullopt;
  PeerKeybook& book = peerBooks.first();
  return book.pubs.at(book.next++);
}

void Friend::dropOwnMk(const QString& keyId) {
  markChanged();
  // Must be read before the removal, which changes the stamp. Only a count that was current may be
  // adjusted and given the new stamp; an outdated one is left for ownMkLeft to redo.
  const bool counted = ownMkCount_ && ownMkCount_->keys == ownMk.keysStamp();
  if (!ownMk.remove(keyId)) return;  // SecretBytes zero-fills the seed it held
  if (!counted) return;
  for (const OwnKeybook& book : ownBooks) {
    if (ownMkCount_->books.contains(book.keyIds.keysStamp()) && book.keyIds.contains(keyId)) --ownMkCount_->left;
  }
  ownMkCount_->keys = ownMk.keysStamp();
}

void Friend::resetBooks() {
  markChanged();
  ownMk.clear();
  ownBooks.clear();
  peerBooks.clear();
  peerKeybookSeq = 0;
  keybookRequestedAt = 0;
  myFkPrev.reset();
  myFkNext.reset();
  peerFkPrev.reset();
}

void Friend::wipeAllKeys() {
  resetBooks();
  myFk.reset();
  peerFkPub.reset();
}

QString normalizeNickname(const QString& nickname) {
  QString normalized = nickname;
  for (const char16_t control : {u'\r', u'\n', u'\t'}) normalized.replace(QChar(control), QChar(u' '));
  normalized = normalized.trimmed();
  const QString cut = firstGraphemes(normalized, nicknameLength);
  // The cut can end in a space, for instance when the twentieth character is one, so a shortened
  // name is trimmed again.
  return cut.size() == normalized.size() ? normalized : cut.trimmed();
}

QString avatarVersionOf(const QByteArray& image) {
  return QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).left(16).toHex());
}

bool looksLikeAvatarImage(const QByteArray& bytes) {
  // Only the leading bytes are compared; the minimum sizes turn away data that is little more than
  // a signature.
  const bool jpeg = bytes.size() >= 4 && bytes.startsWith(QByteArray::fromHex("ffd8ff"));
  const bool png = bytes.size() >= 9 && bytes.startsWith(QByteArray::fromHex("89504e47"));
  return jpeg || png;
}

}  // namespace velaro::app::models
