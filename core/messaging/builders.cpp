/*
 * Builds messages of the various kinds and returns them encoded. Each builder passes its header
 * and a lambda to build, which starts a record with new_message, lets the lambda set the body, and
 * encodes the result. reaction_message and sealed_message first check their input and throw before
 * a record is started; the others pass their arguments on without a check here.
 */
#include "messaging/builders.h"

#include <algorithm>
#include <utility>

#include "base/error.h"
#include "messaging/body_records.h"
#include "messaging/bounds.h"
#include "messaging/unsigned_field.h"

namespace velaro::messaging {
namespace {

pb::Text plain_text(std::string content, bool link = false) {
  return {.content = std::move(content), .link = link};
}

// The fill runs before build returns. The lambdas rely on this, as they capture the builder's
// parameters by reference and move out of them; keeping one for later would leave it with dangling
// references.
template <class Fill>
Bytes build(MessageHeader header, Fill fill) {
  pb::Message message = new_message(std::move(header));
  fill(message);
  return encode_message_pb(message);
}

}  // namespace

pb::Message new_message(MessageHeader header) {
  // Body fields are left unset for the caller to fill, and a negative time is written as 0.
  return {.v = 1,
          .id = std::move(header.id),
          .from = std::move(header.from),
          .fk_hash = std::move(header.fk_hash),
          .gid = std::move(header.gid),
          .ts = zero_if_negative(header.ts)};
}

Bytes text_message(MessageHeader header, std::string content, std::vector<std::string> mentions) {
  return build(std::move(header), [&](pb::Message& m) {
    m.text = pb::Text{.content = std::move(content), .mentions = std::move(mentions)};
  });
}

Bytes link_message(MessageHeader header, std::string url, std::optional<LinkAuthInfo> auth) {
  return build(std::move(header), [&](pb::Message& m) {
    // The address travels as ordinary text content, and the flag is what marks it as a link.
    m.text = plain_text(std::move(url), true);
    // Without an authorisation the field stays unset, which differs from an empty record.
    if (auth) m.link_auth = link_auth_pb(std::move(*auth));
  });
}

Bytes card_message(MessageHeader header, CardInfo card, std::string content) {
  return build(std::move(header), [&](pb::Message& m) {
    // The text goes beside the card in the same message, as location_message does with its place.
    m.text = plain_text(std::move(content));
    m.card = card_pb(std::move(card));
  });
}

Bytes location_message(MessageHeader header, LocationInfo location, std::string content) {
  return build(std::move(header), [&](pb::Message& m) {
    m.text = plain_text(std::move(content));
    m.location = location_pb(std::move(location));
  });
}

Bytes media_message(MessageHeader header, MediaInfo media) {
  return build(std::move(header), [&](pb::Message& m) { m.media = media_pb(std::move(media)); });
}

Bytes edit_message(MessageHeader header, std::string target_id, std::string content) {
  return build(std::move(header), [&](pb::Message& m) {
    // The new text sits inside the edit record, so the message's own text field stays unset.
    m.edit = pb::Edit{.target_id = std::move(target_id), .text = plain_text(std::move(content))};
  });
}

Bytes pin_message(MessageHeader header, std::string target_id, bool pinned) {
  // Pinning and unpinning share this record and differ only in the flag.
  return build(std::move(header),
               [&](pb::Message& m) { m.pin = pb::Pin{.target_id = std::move(target_id), .pinned = pinned}; });
}

Bytes reaction_message(MessageHeader header, std::string target_id, std::string emoji, bool remove) {
  // The limits count bytes, not characters: 1 to 64 for the id and 1 to 32 for the emoji, so a
  // joined family emoji of 25 bytes still fits. When both are wrong, the id's error is the one
  // thrown.
  if (!is_valid_id(target_id)) throw Error("回应的消息 id 不对");
  if (!is_valid_emoji(emoji)) throw Error("表情不对");
  return build(std::move(header), [&](pb::Message& m) {
    m.reaction = pb::Reaction{.target_id = std::move(target_id), .emoji = std::move(emoji), .remove = remove};
  });
}

Bytes recall_message(MessageHeader header, std::string target_id) {
  return build(std::move(header),
               [&](pb::Message& m) { m.recall = pb::Recall{.target_id = std::move(target_id)}; });
}

Bytes receipt_message(MessageHeader header, std::string kind, std::vector<std::string> ids) {
  return build(std::move(header), [&](pb::Message& m) {
    m.receipt = pb::Receipt{.kind = std::move(kind), .ids = std::move(ids)};
  });
}

Bytes sealed_message(MessageHeader header, ByteView sealed) {
  // The sealed bytes are parsed into a record and encoded again as part of the message, so bytes
  // that do not parse are refused here.
  auto record = decode_pin_sealed_pb(sealed);
  if (!record) throw err_message_format();
  return build(std::move(header), [&](pb::Message& m) { m.sealed = std::move(record); });
}

Bytes system_message(MessageHeader header, std::string kind, Bytes payload) {
  return build(std::move(header), [&](pb::Message& m) {
    // The payload is carried as plain bytes and not looked into.
    m.system = pb::System{.kind = std::move(kind), .payload = std::move(payload)};
  });
}

Bytes group_link_message(MessageHeader header, std::string url, LinkAuthInfo auth,
                         std::vector<std::string> sids, std::vector<Bytes> tokens) {
  return build(std::move(header), [&](pb::Message& m) {
    m.text = plain_text(std::move(url), true);
    // emplace returns a reference to the record inside the message, so the changes below apply to
    // it directly.
    auto& link_auth = m.link_auth.emplace(link_auth_pb(std::move(auth)));
    link_auth.gen_token.clear();  // group links carry a token per member only
    // Ids and tokens are paired by position, and the shorter list sets the count: three ids with
    // two tokens give two members.
    const std::size_t paired = std::min(sids.size(), tokens.size());
    for (std::size_t i = 0; i < paired; ++i)
      link_auth.members.push_back({.sid = std::move(sids[i]), .gen_token = std::move(tokens[i])});
  });
}

}  // namespace velaro::messaging
