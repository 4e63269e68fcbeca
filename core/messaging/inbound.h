#pragma once

// Reading a received inner message: its kind is decided, the parts the app
// will trust are checked and bounded, and everything is flattened into one
// Inbound record. Parts out of bounds are dropped, not reported.

#include <optional>
#include <string_view>

#include "base/bytes.h"
#include "wire/message_body_records.h"

namespace velaro::messaging {

// Fails with "消息格式错误" for bytes that are not a message, with
// "{item} 超出范围" for a time or media size beyond the signed 64-bit range, and
// with the introduction's errors for a malformed friend introduction.
Inbound decode_inbound(ByteView message);

// The link authorisation that a group link message holds for the member `sid`;
// nothing (never an error) when there is none or it does not pass the checks.
std::optional<LinkAuthInfo> member_link_auth(ByteView message, std::string_view sid);

}  // namespace velaro::messaging
