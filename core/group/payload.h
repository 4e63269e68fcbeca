#pragma once

#include <string_view>

#include "base/bytes.h"
#include "wire/group_records.h"

// Group payloads: a kind and the encoding of that kind's record, which the
// application handles through the one flat GroupPayload.
namespace velaro::group {

// "未知的群系统消息 {kind}" for a kind that is none of the eight (compared byte
// for byte); "群系统消息格式错误" for bytes that are no record of the kind;
// "expires 超出范围" for an admin proposal's expiry above the signed range.
GroupPayload decode_group_payload(std::string_view kind, ByteView payload);

// The kind's record from the fields it carries; the other fields are ignored.
// "expires 不能为负数" for an admin proposal with a negative expiry.
Bytes encode_group_payload(std::string_view kind, const GroupPayload& payload);

}  // namespace velaro::group
