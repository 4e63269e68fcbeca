#pragma once

#include <string>

#include "base/bytes.h"
#include "wire/group_records.h"

// The group payload codec.
namespace velaro::api {

GroupPayload decode_group_payload(std::string kind, Bytes data);
Bytes encode_group_payload(std::string kind, GroupPayload payload);

}  // namespace velaro::api
