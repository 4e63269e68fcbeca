#pragma once

// The builders: one inner message of each kind, filled from its arguments and
// encoded. The app never assembles a message itself.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "messaging/message_pb.h"
#include "wire/message_body_records.h"

namespace velaro::messaging {

// The header in front of every message is the boundary's own record
// (MessageHeader, wire/message_body_records.h), handed through as it came.

// Version 1 and the header; no options, no content.
pb::Message new_message(MessageHeader header);

Bytes text_message(MessageHeader header, std::string content, std::vector<std::string> mentions);
Bytes link_message(MessageHeader header, std::string url, std::optional<LinkAuthInfo> auth);
Bytes card_message(MessageHeader header, CardInfo card, std::string content);
Bytes location_message(MessageHeader header, LocationInfo location, std::string content);
Bytes media_message(MessageHeader header, MediaInfo media);
Bytes edit_message(MessageHeader header, std::string target_id, std::string content);
Bytes pin_message(MessageHeader header, std::string target_id, bool pinned);

// Fails with "回应的消息 id 不对" unless `target_id` has 1 to 64 bytes, then
// with "表情不对" unless `emoji` has 1 to 32.
Bytes reaction_message(MessageHeader header, std::string target_id, std::string emoji, bool remove);

Bytes recall_message(MessageHeader header, std::string target_id);
Bytes receipt_message(MessageHeader header, std::string kind, std::vector<std::string> ids);

// Embeds the decoded PinSealed record; "消息格式错误" when it does not decode.
Bytes sealed_message(MessageHeader header, ByteView sealed);

Bytes system_message(MessageHeader header, std::string kind, Bytes payload);

// A link with one token per member: the i-th SID goes with the i-th token, up
// to the end of the shorter list. The token of `auth` itself is not sent.
Bytes group_link_message(MessageHeader header, std::string url, LinkAuthInfo auth,
                         std::vector<std::string> sids, std::vector<Bytes> tokens);

}  // namespace velaro::messaging
