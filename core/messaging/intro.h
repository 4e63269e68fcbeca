#pragma once

#include <cstdint>
#include <string_view>

#include "base/bytes.h"
#include "wire/messaging_records.h"

// Friend introductions: a sub-account's SID, identity key, device-key
// certificate, an FK made for the recipient and its profile, carried by the
// system kinds "friend_req", "friend_accept" and "fk_renew".
namespace velaro::messaging {

// The system message of the given kind that carries the introduction as a
// `FriendIntro` record, whose `DkCert` and `Fk` are always present.
Bytes encode_intro(std::string_view kind, std::string_view message_id, std::string_view sender_sid,
                   std::int64_t ts, const Intro& intro);

// The key bundle checks applied to the keys the introduction carries, with
// the recipient's own SID as the FK's peer.
void verify_intro(const Intro& intro, std::string_view peer_sid, std::int64_t now);

}  // namespace velaro::messaging
