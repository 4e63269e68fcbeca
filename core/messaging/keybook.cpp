/*
 * Makes, wraps and checks batches of one-time X25519 keys. A new book draws its private keys in
 * one block, derives the public halves, hashes them, and signs that hash together with both SIDs,
 * the sequence, the times and the FK hash; the receiver rebuilds the signed text and the hash
 * before taking the keys out. The friend's SID is signed but not stored in the record, so both
 * sides must supply the same one. Key order matters throughout, since a pair is known only by its
 * position.
 */
#include "messaging/keybook.h"

#include <limits>

#include "account/signatures.h"
#include "account/signed_text.h"
#include "base/checked_int.h"
#include "base/error.h"
#include "base/error_texts.h"
#include "base/secret_bytes.h"
#include "crypto/hash.h"
#include "crypto/random.h"
#include "crypto/x25519.h"
#include "messaging/message_pb.h"
#include "messaging/unsigned_field.h"

namespace velaro::messaging {

namespace {

constexpr std::size_t kKeySize = 32;
// 1024 keys of 32 bytes make 32768 bytes, the size of the seed block and of the joined public keys
// alike.
constexpr std::size_t kPubsSize = kKeybookKeys * kKeySize;
constexpr std::size_t kBookHashSize = 64;

Error err_keybook_format() { return Error("密钥簿格式错误"); }

}  // namespace

OwnKeybook new_keybook(ByteView dk_seed, std::string_view owner_sid, std::string_view peer_sid,
                       std::int64_t seq, ByteView fk_pub, std::int64_t now) {
  // The private keys stay in `seeds`, which is wiped on every path, until the
  // book is complete.
  const SecretBytes seeds = crypto::random_secret(kPubsSize);
  auto seed_at = [&](std::size_t i) { return seeds.view().subspan(i * kKeySize, kKeySize); };
  OwnKeybook book;
  book.pubs = crypto::x25519_publics(seeds);
  Bytes pubs;
  pubs.reserve(kPubsSize);
  for (const Bytes& pub : book.pubs) append(pubs, pub);

  const std::uint64_t sequence = require_non_negative(seq, "seq");
  const std::uint64_t created = require_non_negative(now, "now");
  // Tested before the addition, because signed overflow is undefined. A now of 1700000000 gives
  // expires 1702592000.
  if (now > std::numeric_limits<std::int64_t>::max() - kKeybookValidity)
    throw Error(texts::must_not_be_negative("expires"));
  const std::int64_t expires = now + kKeybookValidity;

  pb::Keybook record{.sid = std::string(owner_sid),
                     .seq = sequence,
                     .created = created,
                     .expires = static_cast<std::uint64_t>(expires),
                     .book_hash = crypto::sha512(pubs),
                     .fk_hash = account::key_id(fk_pub)};
  // The signed text holds book_hash instead of the keys themselves, so the hash and the other
  // fields must be filled in before this call.
  record.sig = account::ed25519_sign(
      dk_seed, account::keybook_sign_text(owner_sid, peer_sid, record.seq, record.created, record.expires,
                                          record.book_hash, record.fk_hash));
  record.pubs = std::move(pubs);

  book.seq = seq;
  book.created = now;
  book.expires = expires;
  book.book = encode_keybook_pb(record);
  book.seeds.reserve(kKeybookKeys);
  // Copied in slice order, so that seeds[i] stays the private half of pubs[i].
  for (std::size_t i = 0; i < kKeybookKeys; ++i) book.seeds.push_back(SecretBytes::copy_of(seed_at(i)));
  return book;
}

Bytes encode_keybook_msg(std::string_view message_id, std::string_view sender_sid, ByteView fk_hash,
                         std::int64_t ts, ByteView keybook) {
  return encode_message_pb({.v = 1,
                            .id = std::string(message_id),
                            .from = std::string(sender_sid),
                            .fk_hash = to_bytes(fk_hash),
                            .ts = zero_if_negative(ts),
                            .system = pb::System{.kind = "keybook", .payload = to_bytes(keybook)}});
}

PeerKeybook verify_keybook(ByteView encoded, std::string_view owner_sid, ByteView owner_dk_pub,
                           std::string_view peer_sid, std::int64_t now) {
  const auto book = decode_keybook_pb(encoded);
  if (!book) throw err_keybook_format();
  if (book->sid != owner_sid) throw Error("密钥簿的簿主 SID 不对");
  // The text is rebuilt with the caller's peer_sid, so a book signed for another friend fails
  // here.
  account::ed25519_verify(owner_dk_pub, "密钥簿",
                          account::keybook_sign_text(book->sid, peer_sid, book->seq, book->created,
                                                     book->expires, book->book_hash, book->fk_hash),
                          book->sig);
  if (book->pubs.size() != kPubsSize) throw Error("密钥簿应正好 " + std::to_string(kKeybookKeys) + " 把公钥");
  // The signature reaches the keys only through book_hash, so they count as signed only once their
  // own SHA-512 equals it.
  if (book->book_hash.size() != kBookHashSize || book->book_hash != crypto::sha512(book->pubs))
    throw Error("密钥簿 book_hash 不匹配");
  const std::int64_t expires = require_signed_range(book->expires, "expires");
  // The expiry moment itself is too late: with expires 1702592000, a now of 1702591999 passes and
  // 1702592000 fails.
  if (now >= expires) throw Error("密钥簿已过期");
  PeerKeybook peer;
  peer.seq = require_signed_range(book->seq, "seq");
  peer.created = require_signed_range(book->created, "created");
  peer.expires = expires;
  peer.pubs.reserve(kKeybookKeys);
  for (std::size_t i = 0; i < kKeybookKeys; ++i)
    peer.pubs.push_back(to_bytes(ByteView(book->pubs).subspan(i * kKeySize, kKeySize)));
  return peer;
}

}  // namespace velaro::messaging
