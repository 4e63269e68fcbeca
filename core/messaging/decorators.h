#pragma once

// The decorators: each decodes an inner message, changes one part of it and
// encodes it again. Fields the decoder skipped are not carried over.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "messaging/message_pb.h"

namespace velaro::messaging {

// Decodes `inner` ("消息格式错误" when it does not), applies `change` and
// encodes the result.
Bytes rewrite_message(ByteView inner, const std::function<void(pb::Message&)>& change);

// The nearest of 5, 10, 30, 60 and 300 seconds; a tie goes to the smaller.
std::uint32_t snap_burn_ttl(std::uint32_t seconds);

// Each of these refuses a message of the wrong kind first, then a bad
// argument, and creates the options record when the message has none.
void set_reply(pb::Message& message, std::string reply_to);
void set_notice(pb::Message& message, std::string notice_id);
void set_burn(pb::Message& message, std::uint32_t ttl_s);
void set_pin(pb::Message& message);

// Without white space at either end, cut to 100 characters.
void set_sender_name(pb::Message& message, std::string_view name);

}  // namespace velaro::messaging
