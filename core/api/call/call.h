#pragma once

#include <string>

#include "base/bytes.h"
#include "wire/call_records.h"

// Call signalling payloads and the frame keys of a call.
namespace velaro::api {

Bytes encode_call_offer(const CallOffer& offer);
CallOffer decode_call_offer(Bytes data);
Bytes encode_call_answer(CallAnswer answer);
CallAnswer decode_call_answer(Bytes data);
Bytes encode_call_end(CallEnd end);
CallEnd decode_call_end(Bytes data);
Bytes encode_call_ice(CallIce ice);
CallIce decode_call_ice(Bytes data);
CallFrameKeys derive_call_frame_keys(Bytes call_key, std::string call_id);

}  // namespace velaro::api
