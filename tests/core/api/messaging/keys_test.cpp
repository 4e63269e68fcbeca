#include "api/messaging/keys.h"

#include <gtest/gtest.h>

#include "api/messaging/sealing.h"
#include "api/messaging/signing.h"
#include "core/messaging/test_identity.h"
#include "support/failure.h"

namespace velaro::api {
namespace {

using testing::failure_of;

using Person = messaging::testing::TestIdentity;
constexpr std::int64_t kNow = messaging::testing::kCreated;

// Alice befriends bob and writes to him, as the application does it.
TEST(KeysAndSealing, TheRoadOfAFriendshipAndItsFirstMessages) {
  const Person alice(1), bob(2);

  // bob checks alice's published bundle and sends a friend request to her EK
  const DeviceKeys& a = alice.device;
  const PeerBundle bundle = verify_bundle(alice.sid, alice.ik_pub, a.dk_pub, a.dk_created, a.dk_sig, a.ek_pub,
                                          a.ek_created, a.ek_expires, a.ek_sig, kNow);
  const FkKeys bob_fk = new_fk(bob.device.dk_seed.to_bytes(), bob.sid, alice.sid, kNow);
  const Intro bob_intro{.ns = "default",
                        .sid = bob.sid,
                        .ik = bob.ik_pub,
                        .dk_pub = bob.device.dk_pub,
                        .dk_created = bob.device.dk_created,
                        .dk_sig = bob.device.dk_sig,
                        .fk_pub = bob_fk.pub,
                        .fk_created = bob_fk.created,
                        .fk_expires = bob_fk.expires,
                        .fk_sig = bob_fk.sig,
                        .username = "bob"};
  const Bytes request = encode_intro("friend_req", "m1", bob.sid, kNow * 1000, bob_intro);
  const Sealed to_ek = seal_static("ek", bundle.ek_pub, alice.sid, "m1", kNow, request);
  EXPECT_EQ(
      open_static("ek", a.ek_seed.to_bytes(), alice.sid, "m1", kNow, to_ek.key_id, to_ek.eph, to_ek.nonce, to_ek.ct),
      request);
  EXPECT_NO_THROW(verify_intro(bob_intro, alice.sid, kNow));

  // alice accepts with her own FK for bob and hands him a keybook tied to it
  const FkKeys alice_fk = new_fk(a.dk_seed.to_bytes(), alice.sid, bob.sid, kNow);
  const PeerFk checked_fk = verify_fk(encode_fk(alice_fk), alice.sid, a.dk_pub, bob.sid, kNow);
  EXPECT_EQ(checked_fk, (PeerFk{alice_fk.pub, alice_fk.created, alice_fk.expires}));
  const OwnKeybook book = new_keybook(a.dk_seed.to_bytes(), alice.sid, bob.sid, 0, alice_fk.pub, kNow);
  const Bytes book_msg = encode_keybook_msg("m2", alice.sid, key_id_of(bob_fk.pub), kNow * 1000, book.book);
  const Sealed to_fk = seal_static("fk", bob_fk.pub, bob.sid, "m2", kNow, book_msg);
  EXPECT_EQ(
      open_static("fk", bob_fk.seed.to_bytes(), bob.sid, "m2", kNow, to_fk.key_id, to_fk.eph, to_fk.nonce, to_fk.ct),
      book_msg);
  const PeerKeybook peer_book = verify_keybook(book.book, alice.sid, a.dk_pub, bob.sid, kNow);
  ASSERT_EQ(peer_book.pubs.size(), 1024u);

  // bob writes to one of alice's one-time keys, authenticated by his FK
  const Bytes text = {1, 2, 3};
  const Sealed msg = seal_msg(bob_fk.seed.to_bytes(), peer_book.pubs[17], alice.sid, "m3", kNow, text);
  EXPECT_EQ(
      open_msg(book.seeds[17].to_bytes(), bob_fk.pub, alice.sid, "m3", kNow, msg.key_id, msg.eph, msg.nonce, msg.ct),
      text);
  EXPECT_EQ(failure_of([&] {
              open_msg(book.seeds[17].to_bytes(), bob_fk.pub, alice.sid, "m3", kNow + 1, msg.key_id, msg.eph, msg.nonce,
                       msg.ct);
            }),
            "解密失败");
  EXPECT_EQ(failure_of([&] {
              open_msg(book.seeds[18].to_bytes(), bob_fk.pub, alice.sid, "m3", kNow, msg.key_id, msg.eph, msg.nonce,
                       msg.ct);
            }),
            "key_id 与本地密钥不匹配");

  const EkKeys next_ek = new_ek(a.dk_seed.to_bytes(), alice.sid, kNow + 10);
  EXPECT_EQ(next_ek.expires, kNow + 10 + 2592000);
}

}  // namespace
}  // namespace velaro::api
