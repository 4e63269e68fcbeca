#pragma once

#include <string_view>

#include "base/bytes.h"
#include "wire/call_records.h"

namespace velaro::call {

// The two 32-byte media frame keys of a call, the caller's and the callee's,
// by HKDF-SHA256 from the call key under the call id. Checks the key length
// first, then "call_id 不能为空".
CallFrameKeys derive_call_frame_keys(ByteView call_key, std::string_view call_id);

}  // namespace velaro::call
