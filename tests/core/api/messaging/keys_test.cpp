/*
 * Walks two people from a published key bundle to a first message, passing the output of each step
 * on to the next. A friend request is sealed to the EK from the bundle, the keybook to the FK from
 * the request, and the message to one key of the keybook. Signed items are verified with the
 * identity of their maker and the sid they are meant for. Sealed items open only with the same
 * context they were sealed in.
 */
#include "api/messaging/keys.h"

#include <gtest/gtest.h>

#include "api/messaging/sealing.h"
#include "api/messaging/signing.h"
#include "core/messaging/test_identity.h"
#include "support/failure.h"

namespace velaro::api {
namespace VELARO_FILE_SCOPE {

using testing::failure_of;

using Person = messaging::testing::TestIdentity;
constexpr std::int64_t kNow = messaging::testing::kCreated;

// What opens a sealed envelope: the context it was sealed in, the
// recipient's seed and the sealed parts.
OpenStaticArgs opening(const SealStaticArgs& sealing, const SecretBytes& seed, const Sealed& sealed) {
  // Copies the sealing context unchanged, so a test that uses this helper shows the matching case.
  // The seed is copied because the caller keeps its own.
  return {.kind = sealing.kind,
          .seed = SecretBytes::copy_of(seed),
          .sid = sealing.sid,
          .id = sealing.id,
          .ts = sealing.ts,
          .key_id = sealed.key_id,
          .eph = sealed.eph,
          .nonce = sealed.nonce,
          .ct = sealed.ct};
}

// Alice befriends bob and writes to him, as the application does it.
TEST(KeysAndSealing, TheRoadOfAFriendshipAndItsFirstMessages) {
  const Person alice(1), bob(2);

  // bob checks alice's published bundle and sends a friend request to her EK
  const DeviceKeys& a = alice.device;
  // The keys used below come from the verified result, not from the raw bundle.
  const PeerBundle bundle = verify_bundle({.sid = alice.sid,
                                           .ik = alice.ik_pub,
                                           .dk_pub = a.dk_pub,
                                           .dk_created = a.dk_created,
                                           .dk_sig = a.dk_sig,
                                           .ek_pub = a.ek_pub,
                                           .ek_created = a.ek_created,
                                           .ek_expires = a.ek_expires,
                                           .ek_sig = a.ek_sig,
                                           .now = kNow});
  const FkKeys bob_fk = new_fk({.dk_seed = SecretBytes::copy_of(bob.device.dk_seed),
                                .sid = bob.sid,
                                .peer_sid = alice.sid,
                                .now = kNow});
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
  // The time inside the message is kNow * 1000, while the envelope around it carries kNow itself.
  const Bytes request = encode_intro(
      {.kind = "friend_req", .id = "m1", .from = bob.sid, .ts = kNow * 1000, .intro = bob_intro});
  const SealStaticArgs to_ek{
      .kind = "ek", .pub = bundle.ek_pub, .sid = alice.sid, .id = "m1", .ts = kNow, .plain = request};
  EXPECT_EQ(open_static(opening(to_ek, a.ek_seed, seal_static(to_ek))), request);
  // The FK signature was made for alice as the peer, so the intro is verified against her sid.
  EXPECT_NO_THROW(verify_intro(bob_intro, alice.sid, kNow));

  // alice accepts with her own FK for bob and hands him a keybook tied to it
  const FkKeys alice_fk = new_fk(
      {.dk_seed = SecretBytes::copy_of(a.dk_seed), .sid = alice.sid, .peer_sid = bob.sid, .now = kNow});
  // bob checks alice's FK with her DK. The sid roles are swapped compared with `new_fk`: alice is
  // now the peer.
  const PeerFk checked_fk = verify_fk(
      {.fk = encode_fk(alice_fk), .peer_sid = alice.sid, .peer_dk = a.dk_pub, .sid = bob.sid, .now = kNow});
  EXPECT_EQ(checked_fk, (PeerFk{alice_fk.pub, alice_fk.created, alice_fk.expires}));
  // The keybook names alice's FK for bob, which ties it to this one friendship.
  const OwnKeybook book = new_keybook({.dk_seed = SecretBytes::copy_of(a.dk_seed),
                                       .sid = alice.sid,
                                       .peer_sid = bob.sid,
                                       .seq = 0,
                                       .fk_pub = alice_fk.pub,
                                       .now = kNow});
  // `fk_hash` carries the key id of bob's FK, the one this message is sealed to.
  const Bytes book_msg = encode_keybook_msg(
      {.header = {.id = "m2", .from = alice.sid, .fk_hash = key_id_of(bob_fk.pub), .ts = kNow * 1000},
       .keybook = book.book});
  const SealStaticArgs to_fk{
      .kind = "fk", .pub = bob_fk.pub, .sid = bob.sid, .id = "m2", .ts = kNow, .plain = book_msg};
  EXPECT_EQ(open_static(opening(to_fk, bob_fk.seed, seal_static(to_fk))), book_msg);
  const PeerKeybook peer_book = verify_keybook(
      {.keybook = book.book, .peer_sid = alice.sid, .peer_dk = a.dk_pub, .sid = bob.sid, .now = kNow});
  // Stops the test here if the count is wrong, since the lines below index into the list.
  ASSERT_EQ(peer_book.pubs.size(), 1024u);

  // bob writes to one of alice's one-time keys, authenticated by his FK
  const Bytes text = {1, 2, 3};
  // Sealing takes bob's FK seed and the public half of alice's key 17. Opening therefore needs the
  // seed of key 17 and bob's public FK.
  const Sealed msg = seal_msg({.seed = SecretBytes::copy_of(bob_fk.seed),
                               .peer_mk = peer_book.pubs[17],
                               .sid = alice.sid,
                               .id = "m3",
                               .ts = kNow,
                               .plain = text});
  // Leaves the seed and the time open, so that each failing case below differs from the good one
  // in a single value.
  const auto opening_msg = [&](const SecretBytes& mk_seed, std::int64_t ts) {
    return OpenMsgArgs{.mk_seed = SecretBytes::copy_of(mk_seed),
                       .peer_fk = bob_fk.pub,
                       .sid = alice.sid,
                       .id = "m3",
                       .ts = ts,
                       .key_id = msg.key_id,
                       .eph = msg.eph,
                       .nonce = msg.nonce,
                       .ct = msg.ct};
  };
  EXPECT_EQ(open_msg(opening_msg(book.seeds[17], kNow)), text);
  // The time is bound into the sealed message: with the right key, a difference of 1 already makes
  // decryption fail.
  EXPECT_EQ(failure_of([&] { open_msg(opening_msg(book.seeds[17], kNow + 1)); }), "解密失败");
  // Seed 18 belongs to the same keybook but has another key id, and the mismatch is reported as
  // such instead of as a failed decryption.
  EXPECT_EQ(failure_of([&] { open_msg(opening_msg(book.seeds[18], kNow)); }), "key_id 与本地密钥不匹配");

  const EkKeys next_ek = new_ek(a.dk_seed.to_bytes(), alice.sid, kNow + 10);
  // The expiry counts from the creation time passed in, so the shift of 10 carries over to it.
  EXPECT_EQ(next_ek.expires, kNow + 10 + 2592000);
}

}  // namespace
}  // namespace velaro::api
