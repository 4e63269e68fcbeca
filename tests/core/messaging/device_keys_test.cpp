/*
 * Checks how device, pre- and friend keys are made, encoded and verified. The IK signs the DK
 * certificate, and the DK signs both EK and FK. The signed texts are spelled out by hand, a label
 * and then fields split by newlines, so a format change in the tested code shows up as a failed
 * signature. The two fixtures start from valid keys, change a part and compare the error text;
 * `resigned` makes the signatures fit again when a later check is the target. Inputs with two
 * faults show which check runs first.
 */
#include "messaging/device_keys.h"

#include <gtest/gtest.h>

#include <functional>

#include "crypto/ed25519.h"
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

// Verifies over the raw bytes of `text`, so one different digit or newline gives false.
bool signs(ByteView pub, const std::string& text, ByteView sig) {
  return crypto::ed25519_verify_strict(pub, as_bytes(text), sig);
}

std::string b64(ByteView bytes) { return base64url_encode(bytes); }

TEST(DeviceKeys, TheIkCertifiesTheDkAndTheDkSignsTheFirstEk) {
  const TestIdentity alice(1);
  const DeviceKeys& d = alice.device;
  EXPECT_EQ(d.dk_pub, crypto::ed25519_public_from_seed(d.dk_seed));
  EXPECT_EQ(d.ek_pub, crypto::x25519_public(d.ek_seed));
  EXPECT_EQ(d.dk_created, kCreated);
  EXPECT_EQ(d.ek_created, kCreated);
  // 30 days of 86400 seconds: 1700000000 + 2592000 = 1702592000, the last number in the EK text
  // below.
  EXPECT_EQ(d.ek_expires, kCreated + 2592000);
  // The certificate text carries a creation time but no expiry; the EK text has both.
  const std::string cert = "im/dk-cert\n" + alice.sid + "\n" + b64(d.dk_pub) + "\n1700000000";
  EXPECT_TRUE(signs(alice.ik_pub, cert, d.dk_sig));
  const std::string ek = "im/ek\n" + alice.sid + "\n" + b64(d.ek_pub) + "\n1700000000\n1702592000";
  EXPECT_TRUE(signs(d.dk_pub, ek, d.ek_sig));
  // The IK does not vouch for an EK directly: a verifier has to go through the DK.
  EXPECT_FALSE(signs(alice.ik_pub, ek, d.ek_sig));
  // A second TestIdentity(1) gets another DK seed, so device keys from two instances with the same
  // number don't match.
  EXPECT_NE(TestIdentity(1).device.dk_seed, d.dk_seed);
}

TEST(PreKeys, AreFreshSignedByTheDkAndLastThirtyDays) {
  const TestIdentity alice(1);
  const EkKeys ek = new_ek(alice.device.dk_seed, alice.sid, 1700000000);
  EXPECT_EQ(ek.created, 1700000000);
  EXPECT_EQ(ek.expires, 1702592000);
  EXPECT_TRUE(signs(alice.device.dk_pub,
                    "im/ek\n" + alice.sid + "\n" + b64(ek.pub) + "\n1700000000\n1702592000", ek.sig));

  // The same arguments twice must give different keys: the seed is drawn at random, not derived
  // from the inputs.
  const FkKeys a = new_fk(alice.device.dk_seed, alice.sid, "BobSid", -10);
  const FkKeys b = new_fk(alice.device.dk_seed, alice.sid, "BobSid", -10);
  EXPECT_NE(a.seed, b.seed);
  EXPECT_NE(a.pub, b.pub);
  EXPECT_EQ(a.pub, crypto::x25519_public(a.seed));
  EXPECT_EQ(a.expires - a.created, 2592000);
  // Times are signed as plain decimals, minus sign included: -10 + 2592000 = 2591990. The friend's
  // SID stands before the key, which ties the FK to one recipient.
  EXPECT_TRUE(signs(alice.device.dk_pub, "im/fk\n" + alice.sid + "\nBobSid\n" + b64(a.pub) + "\n-10\n2591990",
                    a.sig));

  const Bytes short_seed(31, 1);
  EXPECT_EQ(failure_of([&] { new_ek(short_seed, "s", 0); }), "Ed25519 种子 长度应为 32 字节，实际 31");
  EXPECT_EQ(failure_of([&] { new_fk(short_seed, "s", "p", 0); }), "Ed25519 种子 长度应为 32 字节，实际 31");
  EXPECT_EQ(failure_of([&] { new_device_keys(Bytes(33, 1), "s", 0); }),
            "Ed25519 种子 长度应为 32 字节，实际 33");
}

TEST(EncodeFk, WritesThePublicPartWithNegativeTimesLeftOut) {
  const FkKeys fk{
      .seed = SecretBytes::copy_of(Bytes(32, 0xEE)), .pub = Bytes(32, 0x01), .created = -1, .expires = 300, .sig = Bytes(64, 0x02)};
  // 0a20 is field 1 with 32 bytes, 18ac02 is field 3 as the varint 300 (0x2C + 2 * 128), and 2240
  // is field 4 with 64 bytes. Field 2 is missing because `created` is negative. The seed's EE
  // bytes must not appear.
  EXPECT_EQ(hex_encode(encode_fk(fk)),
            "0a20" + hex_encode(Bytes(32, 0x01)) + "18ac02" + "2240" + hex_encode(Bytes(64, 0x02)));
  EXPECT_EQ(hex_encode(encode_fk(FkKeys{.seed = SecretBytes::copy_of(Bytes(32, 0xEE)), .created = -5, .expires = -5})), "");
}

// A friend's FK as the recipient checks it: made by alice for bob.
class VerifyFk : public ::testing::Test {
 protected:
  TestIdentity alice{1};
  std::string bob_sid = "BobSid";
  FkKeys fk = new_fk(alice.device.dk_seed, alice.sid, bob_sid, kCreated);

  // Gives the error text of verify_fk, or "(no error)" when it passes. `owner` and `peer` are
  // neighbours here, while verify_fk takes the DK between them; both are strings, so mixing them
  // up still compiles.
  std::string check(ByteView encoded, std::int64_t now, const std::string& owner, const std::string& peer,
                    ByteView dk_pub) {
    return failure_of([&] { verify_fk(encoded, owner, dk_pub, peer, now); });
  }
  std::string check(ByteView encoded, std::int64_t now) {
    return check(encoded, now, alice.sid, bob_sid, alice.device.dk_pub);
  }
  // Signs whatever the record holds, even a bad key length or time. The record's times are
  // unsigned, so 1 << 63 is signed as 9223372036854775808. The recipient's SID is in the text but
  // not in the record, so the verifier has to supply it.
  Bytes resigned(pb::Fk record) {
    record.sig = crypto::ed25519_sign_with_seed(
        alice.device.dk_seed,
        as_bytes("im/fk\n" + alice.sid + "\n" + bob_sid + "\n" + b64(record.pub) + "\n" +
                 std::to_string(record.created) + "\n" + std::to_string(record.expires)));
    return encode_fk_pb(record);
  }
};

TEST_F(VerifyFk, AcceptsItsOwnFkUntilItExpires) {
  const PeerFk peer = verify_fk(encode_fk(fk), alice.sid, alice.device.dk_pub, bob_sid, fk.expires - 1);
  EXPECT_EQ(peer, (PeerFk{fk.pub, fk.created, fk.expires}));
  // The expiry is exclusive: `expires - 1` passed above, `expires` itself fails.
  EXPECT_EQ(check(encode_fk(fk), fk.expires), "FK 已过期");
  EXPECT_EQ(check(encode_fk(fk), fk.created - 1000), "(no error)");  // made after now
}

TEST_F(VerifyFk, ChecksInOrder) {
  // 2^63 is one more than the largest signed 64-bit value: it fits the record but not a signed
  // time.
  const std::uint64_t too_big = 1ULL << 63;
  // Expires exactly at the `now` used below. Unsigned it still reports the signature, re-signed it
  // reports the expiry, so the signature is checked first.
  const pb::Fk base{.pub = fk.pub, .created = 5, .expires = kCreated};
  Bytes flipped = encode_fk(fk);
  flipped.back() ^= 1;  // the last byte of the signature
  struct Case {
    const char* what;
    Bytes encoded;
    std::string expected;
  };
  // ff is a cut-off varint, and 0801 sends field 1 as a varint where bytes belong, so both stop at
  // decoding. Empty input decodes to a record without fields and fails at the key length instead.
  const Case cases[] = {
      {"not a record", *hex_decode("ff"), "FK 格式错误"},
      {"a string field as a varint", *hex_decode("0801"), "FK 格式错误"},
      {"empty input", {}, "FK 公钥 长度应为 32 字节，实际 0"},
      {"31-byte key with an out-of-range time",
       resigned({.pub = Bytes(31, 1), .created = too_big, .expires = kCreated}),
       "FK 公钥 长度应为 32 字节，实际 31"},
      {"created out of range", resigned({.pub = fk.pub, .created = too_big, .expires = too_big}),
       "fk created 超出范围"},
      {"expires out of range", resigned({.pub = fk.pub, .created = 5, .expires = too_big}),
       "fk expires 超出范围"},
      {"no signature", encode_fk_pb(base), "FK：签名长度不对"},
      {"a changed signature", flipped, "FK：签名校验失败"},
      {"re-signed but expired", resigned(base), "FK 已过期"},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.encoded, kCreated), c.expected) << c.what;

  // Owner and peer swapped: the signed text names both in a fixed order.
  EXPECT_EQ(check(encode_fk(fk), kCreated, bob_sid, alice.sid, alice.device.dk_pub), "FK：签名校验失败");
  EXPECT_EQ(check(encode_fk(fk), kCreated, alice.sid, bob_sid, Bytes(31, 0)),
            "Ed25519 公钥 长度应为 32 字节，实际 31");
  EXPECT_EQ(check(encode_fk(fk), kCreated, alice.sid, bob_sid, alice.ik_pub), "FK：签名校验失败");
}

// A published key bundle of alice, checked by anyone.
class VerifyBundle : public ::testing::Test {
 protected:
  TestIdentity alice{1};

  // The arguments of verify_bundle in its own order. `bundle()` fills them by position, so a
  // reordered field must be moved there too.
  struct Bundle {
    std::string sid;
    Bytes ik, dk_pub;
    std::int64_t dk_created;
    Bytes dk_sig, ek_pub;
    std::int64_t ek_created, ek_expires;
    Bytes ek_sig;
    std::int64_t now;
  };

  Bundle bundle() const {
    const DeviceKeys& d = alice.device;
    return {alice.sid, alice.ik_pub, d.dk_pub,     d.dk_created, d.dk_sig,
            d.ek_pub,  d.ek_created, d.ek_expires, d.ek_sig,     d.ek_created + 1};
  }

  static std::string check(const Bundle& b) {
    return failure_of([&] {
      verify_bundle(b.sid, b.ik, b.dk_pub, b.dk_created, b.dk_sig, b.ek_pub, b.ek_created, b.ek_expires,
                    b.ek_sig, b.now);
    });
  }

  // Signs `b`'s certificate and EK again with alice's keys, so a later check is reached.
  Bundle resigned(Bundle b) const {
    // A replaced `dk_pub` gets a good certificate here, but the EK is still signed with alice's
    // real DK seed.
    b.dk_sig = crypto::ed25519_sign_with_seed(
        alice.ik_seed,
        as_bytes("im/dk-cert\n" + b.sid + "\n" + b64(b.dk_pub) + "\n" + std::to_string(b.dk_created)));
    b.ek_sig = crypto::ed25519_sign_with_seed(
        alice.device.dk_seed, as_bytes("im/ek\n" + b.sid + "\n" + b64(b.ek_pub) + "\n" +
                                       std::to_string(b.ek_created) + "\n" + std::to_string(b.ek_expires)));
    return b;
  }
};

TEST_F(VerifyBundle, GivesTheCheckedKeysBack) {
  const Bundle b = bundle();
  const PeerBundle peer = verify_bundle(b.sid, b.ik, b.dk_pub, b.dk_created, b.dk_sig, b.ek_pub, b.ek_created,
                                        b.ek_expires, b.ek_sig, b.ek_expires - 1);
  EXPECT_EQ(peer, (PeerBundle{b.ik, b.dk_pub, b.ek_pub, b.ek_expires}));
}

TEST_F(VerifyBundle, ChecksInOrder) {
  struct Case {
    const char* what;
    std::function<void(Bundle&)> change;
    std::string expected;
  };
  const Case cases[] = {
      {"nothing", [](Bundle&) {}, "(no error)"},
      {"a SID one character off, and no signatures",
       [](Bundle& b) {
         // Picks a letter that differs from the present one, so the SID surely changes. The
         // signatures are empty as well, yet the SID error is the one reported.
         b.sid.back() = b.sid.back() == 'a' ? 'b' : 'a';
         b.dk_sig.clear();
         b.ek_sig.clear();
       },
       "IK 与 SID 不匹配"},
      {"a 31-byte IK that gives the SID",
       [](Bundle& b) {
         // The SID is worked out again from the shortened IK, so the match passes and the key
         // length check is reached.
         b.ik.pop_back();
         b.sid = account::identity_id_of(b.ik);
       },
       "Ed25519 公钥 长度应为 32 字节，实际 31"},
      {"a changed certificate time", [](Bundle& b) { b.dk_created += 1; }, "DK 证书：签名校验失败"},
      {"a short certificate signature", [](Bundle& b) { b.dk_sig.pop_back(); }, "DK 证书：签名长度不对"},
      {"a 31-byte EK", [](Bundle& b) { b.ek_pub.pop_back(); }, "EK 公钥 长度应为 32 字节，实际 31"},
      {"an EK signed by the IK",
       [&](Bundle& b) {
         b.ek_sig = crypto::ed25519_sign_with_seed(
             alice.ik_seed, as_bytes("im/ek\n" + b.sid + "\n" + b64(b.ek_pub) + "\n" +
                                     std::to_string(b.ek_created) + "\n" + std::to_string(b.ek_expires)));
       },
       "EK：签名校验失败"},
      {"a changed EK expiry", [](Bundle& b) { b.ek_expires += 1; }, "EK：签名校验失败"},
      {"now at the expiry", [](Bundle& b) { b.now = b.ek_expires; }, "EK 已过期"},
      {"expired and badly signed EK",
       [](Bundle& b) {
         // Both faults at once: the signature error wins, so the expiry is judged after the EK
         // text has been verified.
         b.now = b.ek_expires;
         b.ek_sig[0] ^= 1;
       },
       "EK：签名校验失败"},
  };
  for (const auto& c : cases) {
    Bundle b = bundle();
    c.change(b);
    EXPECT_EQ(check(b), c.expected) << c.what;
  }

  // a certificate over a 31-byte DK passes; the DK then fails as a verifying key
  Bundle short_dk = bundle();
  short_dk.dk_pub.pop_back();
  EXPECT_EQ(check(resigned(short_dk)), "Ed25519 公钥 长度应为 32 字节，实际 31");
  // a certificate from the future and an EK valid for a year still pass
  Bundle odd_times = bundle();
  // 86400 is a day and 31536000 is 365 days. Creation times ahead of `now` pass as long as they
  // are signed.
  odd_times.dk_created = odd_times.now + 86400;
  odd_times.ek_created = odd_times.now + 86400;
  odd_times.ek_expires = odd_times.now + 31536000;
  EXPECT_EQ(check(resigned(odd_times)), "(no error)");
}

}  // namespace
}  // namespace velaro::messaging
