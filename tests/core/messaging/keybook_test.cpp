/*
 * Checks books of 1,024 one-time key pairs: making them, verifying them as the friend, and
 * wrapping them in a message. The DK signs the book's hash and not the keys, so verification has
 * to check the signature and then compare the hash with the keys. Tests share one book, take a
 * copy of its record, change it, and sign it again when a check behind the signature is the
 * target. The expected errors fix the order of the checks.
 */
#include "messaging/keybook.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "crypto/ed25519.h"
#include "crypto/hash.h"
#include "crypto/x25519.h"
#include "encoding/base64url.h"
#include "encoding/hex.h"
#include "messaging/message_pb.h"
#include "support/failure.h"
#include "test_identity.h"

namespace velaro::messaging {
namespace VELARO_FILE_SCOPE {

using testing::kCreated;
using testing::TestIdentity;
using ::velaro::testing::failure_of;

constexpr const char* kBob = "BobSid";

// One book made by alice for bob, shared by the tests: making it draws 1,024 keys.
struct SharedBook {
  // Members are initialised in the order they are declared, so `alice` and `fk_pub` must stay
  // above `book`, which uses both.
  TestIdentity alice{1};
  Bytes fk_pub = crypto::x25519_generate().public_key;
  OwnKeybook book = new_keybook(alice.device.dk_seed, alice.sid, kBob, 7, fk_pub, kCreated);
};

class Keybook : public ::testing::Test {
 protected:
  static const SharedBook& shared() {
    // Built on the first call and kept until the program ends.
    static const SharedBook made;
    return made;
  }
  // Pointers to const: a test can read the shared book but not alter it for the others.
  const TestIdentity* alice = &shared().alice;
  const Bytes* fk_pub = &shared().fk_pub;
  const OwnKeybook* book = &shared().book;

  // Takes alice's DK in every case; a test of another verifying key has to call verify_keybook
  // itself.
  std::string check(ByteView encoded, std::int64_t now, const std::string& owner,
                    const std::string& peer = kBob) {
    return failure_of([&] { verify_keybook(encoded, owner, alice->device.dk_pub, peer, now); });
  }
  std::string check(ByteView encoded, std::int64_t now) { return check(encoded, now, alice->sid); }

  // Decodes a new copy each time, so callers may change the result.
  pb::Keybook record() const { return *decode_keybook_pb(book->book); }

  // The record signed again by alice's DK, so the checks after the signature are reached.
  Bytes resigned(pb::Keybook r) const {
    // The friend's SID is signed but is not in the record. The keys are left out of the text and
    // are covered through `book_hash` alone.
    const std::string text = "im/keybook\n" + r.sid + "\n" + kBob + "\n" + std::to_string(r.seq) + "\n" +
                             std::to_string(r.created) + "\n" + std::to_string(r.expires) + "\n" +
                             base64url_encode(r.book_hash) + "\n" + base64url_encode(r.fk_hash);
    r.sig = crypto::ed25519_sign_with_seed(alice->device.dk_seed, as_bytes(text));
    return encode_keybook_pb(r);
  }
};

TEST_F(Keybook, HoldsMatchingKeyPairsAndASignedRecord) {
  EXPECT_EQ(book->seq, 7);
  EXPECT_EQ(book->created, kCreated);
  EXPECT_EQ(book->expires, kCreated + 2592000);
  ASSERT_EQ(book->seeds.size(), 1024u);
  ASSERT_EQ(book->pubs.size(), 1024u);
  Bytes all;
  for (std::size_t i = 0; i < 1024; ++i) {
    ASSERT_EQ(book->seeds[i].size(), 32u);
    ASSERT_EQ(book->pubs[i], crypto::x25519_public(book->seeds[i])) << i;
    // Keys are joined in index order to 1024 * 32 = 32768 bytes. The book's hash is taken over
    // this run, so the order counts.
    append(all, book->pubs[i]);
  }
  EXPECT_NE(book->pubs[0], book->pubs[1]);

  const pb::Keybook r = record();
  EXPECT_EQ(r.sid, alice->sid);
  EXPECT_EQ(r.seq, 7u);
  EXPECT_EQ(r.created, static_cast<std::uint64_t>(kCreated));
  EXPECT_EQ(r.expires, static_cast<std::uint64_t>(kCreated + 2592000));
  EXPECT_EQ(r.pubs, all);
  EXPECT_EQ(r.book_hash, crypto::sha512(all));
  Bytes fk_hash = crypto::sha512(*fk_pub);
  fk_hash.resize(16);
  EXPECT_EQ(r.fk_hash, fk_hash);
  // Decoding and encoding again gives the same bytes, so in the cases below a difference comes
  // from the change itself.
  EXPECT_EQ(encode_keybook_pb(r), book->book);
}

TEST_F(Keybook, VerifiesForTheFriendItWasMadeForUntilItExpires) {
  const PeerKeybook peer =
      verify_keybook(book->book, alice->sid, alice->device.dk_pub, kBob, book->expires - 1);
  EXPECT_EQ(peer, (PeerKeybook{book->seq, book->created, book->expires, book->pubs}));
  EXPECT_EQ(check(book->book, book->expires), "密钥簿已过期");
  // A `now` before the creation time passes; the book is not refused for being made in the future.
  EXPECT_EQ(check(book->book, book->created - 100), "(no error)");
  // A wrong friend shows up as a bad signature, because the record doesn't name the friend. A
  // wrong owner has its own error, as the record holds that SID.
  EXPECT_EQ(check(book->book, kCreated, alice->sid, "CarolSid"), "密钥簿：签名校验失败");
  EXPECT_EQ(check(book->book, kCreated, "CarolSid"), "密钥簿的簿主 SID 不对");
  EXPECT_EQ(failure_of([&] { verify_keybook(book->book, alice->sid, Bytes(31, 1), kBob, kCreated); }),
            "Ed25519 公钥 长度应为 32 字节，实际 31");
}

TEST_F(Keybook, ChecksInOrder) {
  // One above the largest signed 64-bit value.
  const std::uint64_t too_big = 1ULL << 63;
  auto changed = [&](const std::function<void(pb::Keybook&)>& change) {
    pb::Keybook r = record();
    change(r);
    return r;
  };
  struct Case {
    const char* what;
    Bytes encoded;
    std::string expected;
  };
  // 0a01ff is a one-byte string that is not valid UTF-8, so decoding fails. Dropping a key breaks
  // the hash as well, but the count is reported first. The last row shows that `fk_hash` is not
  // compared with anything: 3 signed bytes pass.
  const Case cases[] = {
      {"not a record", *hex_decode("0a01ff"), "密钥簿格式错误"},
      {"another owner, before the signature",
       encode_keybook_pb(changed([](pb::Keybook& r) { r.sid = "CarolSid"; })), "密钥簿的簿主 SID 不对"},
      {"a changed signature", encode_keybook_pb(changed([](pb::Keybook& r) { r.sig[3] ^= 1; })),
       "密钥簿：签名校验失败"},
      {"no signature", encode_keybook_pb(changed([](pb::Keybook& r) { r.sig.clear(); })),
       "密钥簿：签名长度不对"},
      // the signature covers book_hash, not the keys themselves
      {"1,023 keys",
       encode_keybook_pb(changed([](pb::Keybook& r) { r.pubs.erase(r.pubs.end() - 32, r.pubs.end()); })),
       "密钥簿应正好 1024 把公钥"},
      {"one key changed", encode_keybook_pb(changed([](pb::Keybook& r) { r.pubs[100] ^= 1; })),
       "密钥簿 book_hash 不匹配"},
      {"a short book hash that was signed", resigned(changed([](pb::Keybook& r) { r.book_hash.pop_back(); })),
       "密钥簿 book_hash 不匹配"},
      {"expires out of range", resigned(changed([&](pb::Keybook& r) { r.expires = too_big; })),
       "expires 超出范围"},
      {"expired, with seq out of range", resigned(changed([&](pb::Keybook& r) {
         // Expires exactly at `now`, which counts as expired and is reported before the bad `seq`.
         r.expires = kCreated;
         r.seq = too_big;
       })),
       "密钥簿已过期"},
      {"seq and created out of range", resigned(changed([&](pb::Keybook& r) {
         r.seq = too_big;
         r.created = too_big;
       })),
       "seq 超出范围"},
      {"created out of range", resigned(changed([&](pb::Keybook& r) { r.created = too_big; })),
       "created 超出范围"},
      {"another fk_hash, signed", resigned(changed([](pb::Keybook& r) { r.fk_hash = Bytes(3, 1); })),
       "(no error)"},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.encoded, kCreated), c.expected) << c.what;
}

TEST_F(Keybook, NewKeybookChecksItsNumbersAfterDrawingTheKeys) {
  const Bytes seed = alice->device.dk_seed.to_bytes();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    Bytes dk_seed;
    std::int64_t seq;
    std::int64_t now;
    std::string expected;
  };
  // `seq` is judged first, then `now`, then the expiry, then the seed. With `now` at the maximum,
  // adding 2592000 goes past the signed range and is reported as a negative expiry; at kMax -
  // 2592000 the expiry is exactly kMax and passes. The empty FK passed below is accepted.
  const Case cases[] = {
      {seed, -1, kCreated, "seq 不能为负数"},
      {Bytes(31, 1), -1, -1, "seq 不能为负数"},
      {seed, 0, -1, "now 不能为负数"},
      {seed, 0, kMax, "expires 不能为负数"},
      {seed, 0, kMax - 2592000, "(no error)"},
      {Bytes(31, 1), 0, kCreated, "Ed25519 种子 长度应为 32 字节，实际 31"},
      {seed, 0, 0, "(no error)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure_of([&] { new_keybook(c.dk_seed, alice->sid, kBob, c.seq, {}, c.now); }), c.expected)
        << c.seq << " " << c.now;
}

TEST(KeybookMsg, CarriesTheBookUnchangedAndLeavesANegativeTsOut) {
  // Fields 1 to 4 are followed directly by the system record, since the time of -1 is left out.
  // Its length 0d is 13: 9 bytes for the kind "keybook" and 4 for the payload.
  EXPECT_EQ(hex_encode(encode_keybook_msg("m", "S", Bytes{0xAA}, -1, Bytes{1, 2})),
            "0801"
            "12016d"
            "1a0153"
            "2201aa"
            "c2020d"
            "0a076b6579626f6f6b"
            "12020102");
  // A lone FF is no valid keybook record, yet it arrives intact: the payload is passed on without
  // being parsed.
  const auto message = decode_message_pb(encode_keybook_msg("m", "S", {}, 1700000000123, Bytes{0xFF}));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->ts, 1700000000123u);
  EXPECT_EQ(message->system, (pb::System{.kind = "keybook", .payload = {0xFF}}));
}

}  // namespace
}  // namespace velaro::messaging
