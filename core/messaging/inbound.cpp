/*
 * Decodes an inner message into one flat Inbound record and bounds much of what the sender put in
 * it. decode_inbound takes over the common fields, then the options, then one content record,
 * whose kind ends up in op. Faults are handled in two ways: an undecodable message, an
 * out-of-range time or a broken friend introduction throws, while a bad card, location, link
 * authorisation or reaction is left out and the rest is kept. For a group link, member_link_auth
 * decodes the message again and picks out one member's token.
 */
#include "messaging/inbound.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/checked_int.h"
#include "base/error.h"
#include "messaging/body_records.h"
#include "messaging/bounds.h"
#include "messaging/characters.h"
#include "messaging/decorators.h"
#include "messaging/message_pb.h"

namespace velaro::messaging {
namespace {

constexpr std::size_t kMaxLinkFieldBytes = 2048;
constexpr std::size_t kMaxAvatarBytes = 64;
constexpr std::string_view kSecureScheme = "https://";

// These kinds carry an encoded friend introduction as their payload; read_system decodes it
// instead of passing the bytes on.
bool is_intro_kind(std::string_view kind) {
  return kind == "friend_req" || kind == "friend_accept" || kind == "fk_renew";
}

std::string cut(std::string_view text, std::size_t chars) { return std::string(first_chars(text, chars)); }

// An over-long text is dropped, not refused.
std::string dropped_beyond(std::string text, std::size_t max_bytes) {
  // A text of exactly max_bytes is kept; one byte more gives an empty string.
  return text.size() <= max_bytes ? std::move(text) : std::string();
}

std::optional<LocationInfo> checked_location(pb::Location& l) {
  // isfinite is needed because NaN compares false with the limits and would pass them. The limits
  // themselves are allowed: a latitude of 90 stays, 90.1 drops the location.
  if (!std::isfinite(l.lat) || !std::isfinite(l.lng) || std::fabs(l.lat) > 90 || std::fabs(l.lng) > 180)
    return std::nullopt;
  return LocationInfo{.lat = l.lat,
                      .lng = l.lng,
                      .accuracy = std::isfinite(l.accuracy) && l.accuracy > 0 ? l.accuracy : 0,
                      .name = cut(l.name, 100),
                      .addr = cut(l.address, 200)};
}

// Sizes are in bytes except for the username and nickname, which count characters. A nickname that
// is too long is cut, whereas any other field over its limit drops the whole card.
std::optional<CardInfo> checked_card(pb::Card& c) {
  if (c.sid.empty() || c.sid.size() > 64 || char_count(c.username) > 64 || c.invite.size() > 1024 ||
      c.avatar.size() > 256)
    return std::nullopt;
  return CardInfo{.sid = std::move(c.sid),
                  .username = std::move(c.username),
                  .invite = std::move(c.invite),
                  .avatar = std::move(c.avatar),
                  .nickname = cut(c.nickname, 64)};
}

bool is_acceptable_callback(std::string_view callback) {
  return callback.size() <= kMaxLinkFieldBytes && (callback.empty() || callback.starts_with(kSecureScheme));
}

std::optional<LinkAuthInfo> checked_link_auth(Bytes token, const pb::LinkAuth& auth) {
  const auto exp = static_cast<std::int64_t>(auth.exp);  // read as signed: 2^63 and above count as negative
  if (token.size() != 32 || exp <= 0 || !is_acceptable_callback(auth.callback) ||
      auth.ext.size() > kMaxLinkFieldBytes)
    return std::nullopt;
  return LinkAuthInfo{.token = std::move(token), .exp = exp, .callback = auth.callback, .ext = auth.ext};
}

Intro intro_of(pb::FriendIntro fi) {
  // Both nested records are dereferenced below, so a missing one has to be refused here.
  if (!fi.dk_cert) throw Error("好友介绍缺少 dk_cert");
  if (!fi.fk) throw Error("好友介绍缺少 fk");
  const std::int64_t dk_created = require_signed_range(fi.dk_cert->created, "dk created");
  const std::int64_t fk_created = require_signed_range(fi.fk->created, "fk created");
  const std::int64_t fk_expires = require_signed_range(fi.fk->expires, "fk expires");
  return {.ns = std::move(fi.ns),
          .sid = std::move(fi.sid),
          .ik = std::move(fi.ik),
          .dk_pub = std::move(fi.dk_cert->dk_pub),
          .dk_created = dk_created,
          .dk_sig = std::move(fi.dk_cert->sig),
          .fk_pub = std::move(fi.fk->pub),
          .fk_created = fk_created,
          .fk_expires = fk_expires,
          .fk_sig = std::move(fi.fk->sig),
          .invite = std::move(fi.invite),
          .req_id = std::move(fi.req_id),
          .greeting = std::move(fi.greeting),
          .username = std::move(fi.username),
          .avatar = dropped_beyond(std::move(fi.avatar), kMaxAvatarBytes),
          .avatar_ver = dropped_beyond(std::move(fi.avatar_ver), kMaxAvatarBytes)};
}

// Options count only on text, media and PIN-sealed messages.
void read_options(pb::Options& opt, bool sealed, Inbound& in) {
  if (opt.burn) in.burn_ttl = snap_burn_ttl(opt.burn->ttl_s);
  in.pinned = opt.pin && !opt.burn && !sealed;  // a message that burns or is sealed is never shown pinned
  in.notice_id = dropped_beyond(std::move(opt.notice_id), kMaxIdBytes);
  in.reply_to = dropped_beyond(std::move(opt.reply_to), kMaxIdBytes);
}

void read_text(pb::Message& m, Inbound& in) {
  in.op = "text";
  in.text = std::move(m.text->content);
  in.mentions = std::move(m.text->mentions);
  in.link = m.text->link;
  if (m.location) in.location = checked_location(*m.location);
  if (m.card) in.card = checked_card(*m.card);
  // A group member gets its authorisation only through member_link_auth.
  if (in.link && in.gid.empty() && m.link_auth)
    in.link_auth = checked_link_auth(m.link_auth->gen_token, *m.link_auth);
}

void read_system(pb::System& system, Inbound& in) {
  if (system.kind.empty()) return;  // stays "unknown", its payload dropped
  if (is_intro_kind(system.kind)) {
    auto intro = decode_friend_intro_pb(system.payload);
    if (!intro) throw Error("好友介绍格式错误");
    in.intro = intro_of(std::move(*intro));
  } else {
    // Copied before the next line moves the payload away, so a keybook message has it in both
    // fields.
    if (system.kind == "keybook") in.keybook = system.payload;
    in.payload = std::move(system.payload);
  }
  // Moved last, because the branches above still compare the kind.
  in.op = std::move(system.kind);
}

// The first content record present decides the kind; the others are ignored.
void read_content(pb::Message& m, Inbound& in) {
  // A message with both text and media is read as text, so reordering these branches would change
  // how such messages are understood.
  if (m.text) {
    read_text(m, in);
  } else if (m.media) {
    in.op = "media";
    in.media = media_info(std::move(*m.media));
  } else if (m.sealed) {
    in.op = "sealed";
    in.sealed = encode_pin_sealed_pb(*m.sealed);
  } else if (m.recall) {
    in.op = "recall";
    in.target_id = std::move(m.recall->target_id);
  } else if (m.edit) {
    in.op = "edit";
    in.target_id = std::move(m.edit->target_id);
    // An edit without a text record still counts as an edit and leaves in.text as it was.
    if (m.edit->text) in.text = std::move(m.edit->text->content);
  } else if (m.receipt) {
    in.op = "receipt";
    in.receipt_kind = std::move(m.receipt->kind);
    in.receipt_ids = std::move(m.receipt->ids);
  } else if (m.pin) {
    in.op = "pin";
    in.target_id = std::move(m.pin->target_id);
    // Here pinned is the request to pin or unpin target_id; for chat content it comes from the
    // options.
    in.pinned = m.pin->pinned;
  } else if (m.reaction) {
    pb::Reaction& r = *m.reaction;
    if (!is_valid_id(r.target_id) || !is_valid_emoji(r.emoji))
      return;  // dropped: the message stays "unknown"
    in.op = "reaction";
    in.target_id = std::move(r.target_id);
    in.emoji = std::move(r.emoji);
    in.remove = r.remove;
  } else if (m.system) {
    read_system(*m.system, in);
  }
}

}  // namespace

Inbound decode_inbound(ByteView message) {
  auto decoded = decode_message_pb(message);
  if (!decoded) throw err_message_format();
  pb::Message& m = *decoded;
  Inbound in{.op = "unknown"};
  in.ts = require_signed_range(m.ts, "ts");
  in.id = std::move(m.id);
  in.from = std::move(m.from);
  in.fk_hash = std::move(m.fk_hash);
  // Has to be set before read_content, because read_text fills link_auth only when gid is empty.
  in.gid = std::move(m.gid);
  in.sender_name = cut(m.sender_name, kMaxSenderNameChars);
  if ((m.text || m.media || m.sealed) && m.opt) read_options(*m.opt, m.sealed.has_value(), in);
  read_content(m, in);
  return in;
}

// Gives nothing, rather than throwing, for bytes that do not decode and for anything but a group
// link.
std::optional<LinkAuthInfo> member_link_auth(ByteView message, std::string_view sid) {
  const auto m = decode_message_pb(message);
  if (!m || m->gid.empty() || !m->text || !m->text->link || !m->link_auth) return std::nullopt;
  const auto& members = m->link_auth->members;
  const auto member =
      std::find_if(members.begin(), members.end(), [&](const auto& each) { return each.sid == sid; });
  if (member == members.end()) return std::nullopt;
  // The token is the member's own, while expiry, callback and ext are shared by the group. If a
  // SID is listed twice, the first entry counts.
  return checked_link_auth(member->gen_token, *m->link_auth);
}

}  // namespace velaro::messaging
