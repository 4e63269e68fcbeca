#include "api/messaging/message_bodies.h"

#include <utility>

#include "messaging/builders.h"
#include "messaging/decorators.h"
#include "messaging/inbound.h"

namespace velaro::api {

using messaging::MessageHeader;
using messaging::pb::Message;

Bytes encode_text(std::string id, std::string from, Bytes fk_hash, Bytes gid, std::int64_t ts,
                  std::string content, std::vector<std::string> mentions) {
  return messaging::text_message({std::move(id), std::move(from), std::move(fk_hash), std::move(gid), ts},
                                 std::move(content), std::move(mentions));
}

Bytes encode_link(std::string id, std::string from, Bytes fk_hash, Bytes gid, std::int64_t ts,
                  std::string content, std::optional<LinkAuthInfo> auth) {
  return messaging::link_message({std::move(id), std::move(from), std::move(fk_hash), std::move(gid), ts},
                                 std::move(content), std::move(auth));
}

Bytes encode_card(std::string id, std::string from, Bytes fk_hash, Bytes gid, std::int64_t ts, CardInfo card,
                  std::string content) {
  return messaging::card_message({std::move(id), std::move(from), std::move(fk_hash), std::move(gid), ts},
                                 std::move(card), std::move(content));
}

Bytes encode_location(std::string id, std::string from, Bytes fk_hash, Bytes gid, std::int64_t ts,
                      LocationInfo location, std::string content) {
  return messaging::location_message({std::move(id), std::move(from), std::move(fk_hash), std::move(gid), ts},
                                     std::move(location), std::move(content));
}

Bytes encode_media(std::string id, std::string from, Bytes fk_hash, std::int64_t ts, MediaInfo media) {
  return messaging::media_message({std::move(id), std::move(from), std::move(fk_hash), {}, ts},
                                  std::move(media));
}

Bytes encode_edit(std::string id, std::string from, Bytes fk_hash, std::int64_t ts, std::string target_id,
                  std::string content) {
  return messaging::edit_message({std::move(id), std::move(from), std::move(fk_hash), {}, ts},
                                 std::move(target_id), std::move(content));
}

Bytes encode_pin(std::string id, std::string from, Bytes fk_hash, std::int64_t ts, std::string target_id,
                 bool pinned) {
  return messaging::pin_message({std::move(id), std::move(from), std::move(fk_hash), {}, ts},
                                std::move(target_id), pinned);
}

Bytes encode_reaction(std::string id, std::string from, Bytes fk_hash, std::int64_t ts, std::string target_id,
                      std::string emoji, bool remove) {
  return messaging::reaction_message({std::move(id), std::move(from), std::move(fk_hash), {}, ts},
                                     std::move(target_id), std::move(emoji), remove);
}

Bytes encode_recall(std::string id, std::string from, Bytes fk_hash, std::int64_t ts, std::string target_id) {
  return messaging::recall_message({std::move(id), std::move(from), std::move(fk_hash), {}, ts},
                                   std::move(target_id));
}

Bytes encode_receipt(std::string id, std::string from, Bytes fk_hash, std::int64_t ts, std::string kind,
                     std::vector<std::string> ids) {
  return messaging::receipt_message({std::move(id), std::move(from), std::move(fk_hash), {}, ts},
                                    std::move(kind), std::move(ids));
}

Bytes encode_sealed(std::string id, std::string from, Bytes fk_hash, std::int64_t ts, Bytes sealed) {
  return messaging::sealed_message({std::move(id), std::move(from), std::move(fk_hash), {}, ts}, sealed);
}

Bytes encode_system(std::string kind, std::string id, std::string from, Bytes fk_hash, std::int64_t ts,
                    Bytes payload) {
  return messaging::system_message({std::move(id), std::move(from), std::move(fk_hash), {}, ts},
                                   std::move(kind), std::move(payload));
}

Bytes encode_group_link(std::string id, std::string from, std::int64_t ts, std::string content,
                        LinkAuthInfo auth, std::vector<std::string> sids, std::vector<Bytes> tokens) {
  return messaging::group_link_message({std::move(id), std::move(from), {}, {}, ts}, std::move(content),
                                       std::move(auth), std::move(sids), std::move(tokens));
}

Bytes with_reply(Bytes inner, std::string reply_to) {
  return messaging::rewrite_message(inner, [&](Message& m) { messaging::set_reply(m, std::move(reply_to)); });
}

Bytes with_burn(Bytes inner, std::uint32_t ttl_s) {
  return messaging::rewrite_message(inner, [&](Message& m) { messaging::set_burn(m, ttl_s); });
}

Bytes with_pin(Bytes inner) {
  return messaging::rewrite_message(inner, [](Message& m) { messaging::set_pin(m); });
}

Bytes with_notice(Bytes inner, std::string notice_id) {
  return messaging::rewrite_message(inner,
                                    [&](Message& m) { messaging::set_notice(m, std::move(notice_id)); });
}

Bytes with_gid(Bytes inner, Bytes gid) {
  return messaging::rewrite_message(inner, [&](Message& m) { m.gid = std::move(gid); });
}

Bytes with_sender_name(Bytes inner, std::string name) {
  return messaging::rewrite_message(inner, [&](Message& m) { messaging::set_sender_name(m, name); });
}

Inbound decode_message(Bytes inner) { return messaging::decode_inbound(inner); }

std::optional<LinkAuthInfo> group_link_auth(Bytes inner, std::string sid) {
  return messaging::member_link_auth(inner, sid);
}

}  // namespace velaro::api
