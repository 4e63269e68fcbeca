/*
 * Checks the introduction that carries a sender's identity, DK certificate and FK to a new friend,
 * both its verification and its encoding. The fixture builds a valid Intro from alice to bob, and
 * the tests change fields and compare the error text of verify_intro. The checks go from the SID
 * through the DK certificate to the FK, so a fault early in that chain hides later ones. The
 * encoding tests decode the system message again, or compare its bytes, to see which fields are
 * written.
 */
#include "messaging/intro.h"

#include <gtest/gtest.h>

#include <functional>

#include "crypto/ed25519.h"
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

// Alice introduces herself to bob with her device keys and an FK made for him.
class FriendIntro : public ::testing::Test {
 protected:
  TestIdentity alice{1};
  TestIdentity bob{2};
  // The signature on this FK names bob, so the fixture's Intro verifies for his SID and for no
  // other.
  FkKeys fk = new_fk(alice.device.dk_seed, alice.sid, bob.sid, kCreated);

  // `invite`, `req_id` and `avatar` stay empty here; a case below fills them to show that they
  // don't affect verification.
  Intro intro() const {
    const DeviceKeys& d = alice.device;
    return {.ns = "default",
            .sid = alice.sid,
            .ik = alice.ik_pub,
            .dk_pub = d.dk_pub,
            .dk_created = d.dk_created,
            .dk_sig = d.dk_sig,
            .fk_pub = fk.pub,
            .fk_created = fk.created,
            .fk_expires = fk.expires,
            .fk_sig = fk.sig,
            .greeting = "hi",
            .username = "alice"};
  }

  static std::string check(const Intro& i, const std::string& peer, std::int64_t now) {
    return failure_of([&] { verify_intro(i, peer, now); });
  }
};

TEST_F(FriendIntro, VerifiesAtTheRecipientOnly) {
  EXPECT_EQ(check(intro(), bob.sid, kCreated), "(no error)");
  EXPECT_EQ(check(intro(), bob.sid, fk.expires - 1), "(no error)");
  EXPECT_EQ(check(intro(), bob.sid, fk.expires), "FK 已过期");
  // Nothing in the Intro changed. The recipient's SID is part of the signed FK text, so a third
  // person rebuilds a different text and the signature fails.
  EXPECT_EQ(check(intro(), TestIdentity(3).sid, kCreated), "FK：签名校验失败");
}

TEST_F(FriendIntro, ChecksInOrder) {
  struct Case {
    const char* what;
    std::function<void(Intro&)> change;
    std::string expected;
  };
  const Case cases[] = {
      {"profile fields are not checked",
       [](Intro& i) {
         i.ns.clear();
         i.invite.push_back('x');
         i.req_id.push_back('y');
         i.avatar.push_back('z');
       },
       "(no error)"},
      {"another SID, and no signatures",
       [&](Intro& i) {
         // bob's SID does not belong to alice's IK. Both signatures are empty too, so this error
         // shows that the SID comes first.
         i.sid = bob.sid;
         i.dk_sig.clear();
         i.fk_sig.clear();
       },
       "IK 与 SID 不匹配"},
      {"a short IK that gives the SID",
       [](Intro& i) {
         // The SID is computed again from the 31 bytes left, so the match passes and the
         // certificate check meets the short key.
         i.ik.pop_back();
         i.sid = account::identity_id_of(i.ik);
       },
       "Ed25519 公钥 长度应为 32 字节，实际 31"},
      {"a changed DK", [&](Intro& i) { i.dk_pub = bob.device.dk_pub; }, "DK 证书：签名校验失败"},
      {"a short DK certificate", [](Intro& i) { i.dk_sig.resize(63); }, "DK 证书：签名长度不对"},
      {"a 31-byte FK, also expired",
       [](Intro& i) {
         // The expiry of 0 is long past and the signature no longer fits, yet the key length is
         // what gets reported.
         i.fk_pub.pop_back();
         i.fk_expires = 0;
       },
       "FK 公钥 长度应为 32 字节，实际 31"},
      {"a changed FK time", [](Intro& i) { i.fk_created -= 1; }, "FK：签名校验失败"},
      {"a short FK signature", [](Intro& i) { i.fk_sig.pop_back(); }, "FK：签名长度不对"},
  };
  for (const auto& c : cases) {
    Intro i = intro();
    c.change(i);
    EXPECT_EQ(check(i, bob.sid, kCreated), c.expected) << c.what;
  }

  // a certificate over a 31-byte DK passes; that DK then fails as the FK's verifying key
  Intro short_dk = intro();
  short_dk.dk_pub.pop_back();
  // Without a new certificate over the 31 bytes the run would stop at the DK certificate and never
  // reach the FK's signature check.
  short_dk.dk_sig = crypto::ed25519_sign_with_seed(
      alice.ik_seed, as_bytes("im/dk-cert\n" + alice.sid + "\n" + base64url_encode(short_dk.dk_pub) + "\n" +
                              std::to_string(short_dk.dk_created)));
  EXPECT_EQ(check(short_dk, bob.sid, kCreated), "Ed25519 公钥 长度应为 32 字节，实际 31");
}

TEST_F(FriendIntro, EncodesAsASystemMessageOfTheGivenKind) {
  const auto message = decode_message_pb(encode_intro("friend_req", "m1", alice.sid, 1700000000123, intro()));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->v, 1u);
  EXPECT_EQ(message->id, "m1");
  EXPECT_EQ(message->from, alice.sid);
  // `ts` is in milliseconds, while the key times inside the payload are in seconds.
  EXPECT_EQ(message->ts, 1700000000123u);
  EXPECT_TRUE(message->fk_hash.empty());
  EXPECT_TRUE(message->gid.empty());
  ASSERT_TRUE(message->system);
  EXPECT_EQ(message->system->kind, "friend_req");
  // The payload is a complete encoded record of its own inside the message, so it takes a second
  // decoding.
  const auto carried = decode_friend_intro_pb(message->system->payload);
  ASSERT_TRUE(carried);
  const Intro i = intro();
  EXPECT_EQ(*carried, (pb::FriendIntro{.ns = "default",
                                       .sid = i.sid,
                                       .ik = i.ik,
                                       .dk_cert = pb::DkCert{i.dk_pub, kCreated, i.dk_sig},
                                       .fk = pb::Fk{i.fk_pub, kCreated, kCreated + 2592000, i.fk_sig},
                                       .greeting = "hi",
                                       .username = "alice"}));
}

// 0801 is the version, c202 the tag of field 40 (0x42 + 2 * 128 = 322 = 40 * 8 + 2), and 09 its
// length: 3 bytes for kind "x", 2 for the payload header and 4 for the payload. The empty id and
// sender and the negative time add nothing.
TEST(FriendIntroEncoding, WritesEmptyCertificatesAndLeavesNegativeTimesOut) {
  // kind "x" carrying an empty FriendIntro: only its two present records, 22 00 and 2A 00
  EXPECT_EQ(
      hex_encode(encode_intro("x", "", "", -1, Intro{.dk_created = -1, .fk_created = -1, .fk_expires = -1})),
      "0801"
      "c20209"
      "0a0178"
      "1204"
      "2200"
      "2a00");
  // Each time is judged by itself: `created` = 2 is written although the expiry beside it is
  // negative and left out.
  const Intro with_times{.dk_created = -1, .fk_created = 2, .fk_expires = -3};
  const auto message = decode_message_pb(encode_intro("fk_renew", "m", "S", 5, with_times));
  const auto carried = decode_friend_intro_pb(message->system->payload);
  EXPECT_EQ(carried->dk_cert, pb::DkCert{});
  EXPECT_EQ(carried->fk, (pb::Fk{.created = 2}));
}

}  // namespace
}  // namespace velaro::messaging
