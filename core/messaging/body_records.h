#pragma once

// Conversions between the records the app hands over (MediaInfo, CardInfo,
// LocationInfo, LinkAuthInfo) and the protocol-buffer records that carry them.

#include "messaging/message_pb.h"
#include "wire/message_body_records.h"

namespace velaro::messaging {

// Sizes and times written as they are (negative as 0); width, height and
// duration saturate at the largest 32-bit value.
pb::Media media_pb(MediaInfo media);

// Fails with "ct_size 超出范围", "size 超出范围" or "expires 超出范围", checked in
// that order, for a value that does not fit a signed 64-bit one.
MediaInfo media_info(pb::Media media);

// The accuracy goes onto the wire as the nearest 32-bit float.
pb::Location location_pb(LocationInfo location);

pb::Card card_pb(CardInfo card);

// A link authorisation without member tokens.
pb::LinkAuth link_auth_pb(LinkAuthInfo auth);

}  // namespace velaro::messaging
