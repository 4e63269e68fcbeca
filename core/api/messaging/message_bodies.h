#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "wire/message_body_records.h"

// The inner message bodies: the builders, the decorators that change one part
// of a body, and the reading of a received body.
namespace velaro::api {

Bytes encode_text(std::string id, std::string from, Bytes fk_hash, Bytes gid, std::int64_t ts,
                  std::string content, std::vector<std::string> mentions);
Bytes encode_link(std::string id, std::string from, Bytes fk_hash, Bytes gid, std::int64_t ts,
                  std::string content, std::optional<LinkAuthInfo> auth);
Bytes encode_card(std::string id, std::string from, Bytes fk_hash, Bytes gid, std::int64_t ts, CardInfo card,
                  std::string content);
Bytes encode_location(std::string id, std::string from, Bytes fk_hash, Bytes gid, std::int64_t ts,
                      LocationInfo location, std::string content);
Bytes encode_media(std::string id, std::string from, Bytes fk_hash, std::int64_t ts, MediaInfo media);
Bytes encode_edit(std::string id, std::string from, Bytes fk_hash, std::int64_t ts, std::string target_id,
                  std::string content);
Bytes encode_pin(std::string id, std::string from, Bytes fk_hash, std::int64_t ts, std::string target_id,
                 bool pinned);
Bytes encode_reaction(std::string id, std::string from, Bytes fk_hash, std::int64_t ts, std::string target_id,
                      std::string emoji, bool remove);
Bytes encode_recall(std::string id, std::string from, Bytes fk_hash, std::int64_t ts, std::string target_id);
Bytes encode_receipt(std::string id, std::string from, Bytes fk_hash, std::int64_t ts, std::string kind,
                     std::vector<std::string> ids);
Bytes encode_sealed(std::string id, std::string from, Bytes fk_hash, std::int64_t ts, Bytes sealed);
Bytes encode_system(std::string kind, std::string id, std::string from, Bytes fk_hash, std::int64_t ts,
                    Bytes payload);
Bytes encode_group_link(std::string id, std::string from, std::int64_t ts, std::string content,
                        LinkAuthInfo auth, std::vector<std::string> sids, std::vector<Bytes> tokens);

Bytes with_reply(Bytes inner, std::string reply_to);
Bytes with_burn(Bytes inner, std::uint32_t ttl_s);
Bytes with_pin(Bytes inner);
Bytes with_notice(Bytes inner, std::string notice_id);
Bytes with_gid(Bytes inner, Bytes gid);
Bytes with_sender_name(Bytes inner, std::string name);

Inbound decode_message(Bytes inner);
std::optional<LinkAuthInfo> group_link_auth(Bytes inner, std::string sid);

}  // namespace velaro::api
