#pragma once

#include "base/bytes.h"
#include "wire/group_records.h"

// Group messages: sending, leaving, processing what arrives, and reading a
// group's state.
namespace velaro::api {

GroupSent group_encrypt(Bytes state, Bytes dk_seed, Bytes plaintext);
GroupSent group_leave(Bytes state, Bytes dk_seed);
GroupProcessed group_process(Bytes state, Bytes message);
GroupInfo group_info(Bytes state);

}  // namespace velaro::api
