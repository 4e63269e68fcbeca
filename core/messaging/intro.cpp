/*
 * Packs a friend introduction into a system message and checks the keys that an introduction
 * carries. On the way out the flat Intro becomes a nested FriendIntro record, is encoded on its
 * own, and travels as plain payload bytes inside a Message. The check takes an Intro that is
 * already decoded; it returns nothing, so a failure can only show as an exception.
 */
#include "messaging/intro.h"

#include "messaging/device_keys.h"
#include "messaging/message_pb.h"
#include "messaging/unsigned_field.h"

namespace velaro::messaging {

namespace {

// Times pass through zero_if_negative because a plain cast would turn -1 into
// 18446744073709551615.
pb::FriendIntro friend_intro_of(const Intro& intro) {
  return {.ns = intro.ns,
          .sid = intro.sid,
          .ik = intro.ik,
          .dk_cert =
              pb::DkCert{
                  .dk_pub = intro.dk_pub, .created = zero_if_negative(intro.dk_created), .sig = intro.dk_sig},
          .fk = pb::Fk{.pub = intro.fk_pub,
                       .created = zero_if_negative(intro.fk_created),
                       .expires = zero_if_negative(intro.fk_expires),
                       .sig = intro.fk_sig},
          .invite = intro.invite,
          .req_id = intro.req_id,
          .greeting = intro.greeting,
          .username = intro.username,
          .avatar = intro.avatar,
          .avatar_ver = intro.avatar_ver};
}

}  // namespace

Bytes encode_intro(std::string_view kind, std::string_view message_id, std::string_view sender_sid,
                   std::int64_t ts, const Intro& intro) {
  return encode_message_pb({.v = 1,
                            .id = std::string(message_id),
                            .from = std::string(sender_sid),
                            .ts = zero_if_negative(ts),
                            .system = pb::System{.kind = std::string(kind),
                                                 .payload = encode_friend_intro_pb(friend_intro_of(intro))}});
}

void verify_intro(const Intro& intro, std::string_view peer_sid, std::int64_t now) {
  // The device key is checked against the identity first, because the FK signature below is then
  // checked with that same dk_pub.
  verify_identity(intro.sid, intro.ik, intro.dk_pub, intro.dk_created, intro.dk_sig);
  require_fk_pub_size(intro.fk_pub);
  verify_signed_fk(intro.sid, peer_sid, intro.dk_pub, intro.fk_pub, intro.fk_created, intro.fk_expires,
                   intro.fk_sig, now);
}

}  // namespace velaro::messaging
