/*
 * Converts the app's records to protocol-buffer ones, and media records back again. Signed numbers
 * are forced into the unsigned range on the way out, while the way back refuses what does not fit.
 * Arguments are taken by value so that their strings and bytes can be moved on.
 */
#include "messaging/body_records.h"

#include <limits>
#include <utility>

#include "base/checked_int.h"
#include "messaging/unsigned_field.h"

namespace velaro::messaging {
namespace {

// -5 becomes 0 and 5,000,000,000 becomes 4,294,967,295; a plain cast would keep the low 32 bits
// and give an unrelated number.
std::uint32_t saturated_u32(std::int64_t value) {
  if (value < 0) return 0;
  if (value > std::numeric_limits<std::uint32_t>::max()) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

}  // namespace

// Adjusted values are not marked: a size of -1 is written as 0 and media_info reads it back as 0.
pb::Media media_pb(MediaInfo media) {
  return {.kind = std::move(media.kind),
          .url = std::move(media.url),
          .file_key = std::move(media.file_key),
          .ct_sha256 = std::move(media.ct_sha256),
          .ct_size = zero_if_negative(media.ct_size),
          .name = std::move(media.name),
          .mime = std::move(media.mime),
          .size = zero_if_negative(media.size),
          .width = saturated_u32(media.width),
          .height = saturated_u32(media.height),
          .duration_ms = saturated_u32(media.duration_ms),
          .thumb = std::move(media.thumb),
          .expires = zero_if_negative(media.expires),
          .caption = std::move(media.caption),
          .sticker = media.sticker};
}

MediaInfo media_info(pb::Media media) {
  // The checks run before anything is moved, and their order decides the message: if ct_size and
  // expires are both too large, the error names ct_size. Width, height and duration go without a
  // check, being 32-bit values in the record.
  const std::int64_t ct_size = require_signed_range(media.ct_size, "ct_size");
  const std::int64_t size = require_signed_range(media.size, "size");
  const std::int64_t expires = require_signed_range(media.expires, "expires");
  return {.kind = std::move(media.kind),
          .url = std::move(media.url),
          .file_key = std::move(media.file_key),
          .ct_sha256 = std::move(media.ct_sha256),
          .ct_size = ct_size,
          .name = std::move(media.name),
          .mime = std::move(media.mime),
          .size = size,
          .width = media.width,
          .height = media.height,
          .duration_ms = media.duration_ms,
          .thumb = std::move(media.thumb),
          .expires = expires,
          .caption = std::move(media.caption),
          .sticker = media.sticker};
}

pb::Location location_pb(LocationInfo location) {
  // Only the accuracy loses precision here. Brace initialisation rejects an implicit narrowing, so
  // it needs the cast.
  return {.lat = location.lat,
          .lng = location.lng,
          .accuracy = static_cast<float>(location.accuracy),  // rounds to nearest
          .name = std::move(location.name),
          .address = std::move(location.addr)};
}

pb::Card card_pb(CardInfo card) {
  // Designated initialisers must follow the order in which the record declares its fields.
  return {.sid = std::move(card.sid),
          .username = std::move(card.username),
          .invite = std::move(card.invite),
          .avatar = std::move(card.avatar),
          .nickname = std::move(card.nickname)};
}

pb::LinkAuth link_auth_pb(LinkAuthInfo auth) {
  // The members stay empty here; group_link_message clears this token and adds one for each member
  // instead.
  return {.gen_token = std::move(auth.token),
          .exp = zero_if_negative(auth.exp),
          .callback = std::move(auth.callback),
          .ext = std::move(auth.ext)};
}

}  // namespace velaro::messaging
