#pragma once

#include "base/bytes.h"
#include "wire/call_records.h"

// The signalling payloads of a 1:1 call in their protocol-buffer form. The
// encoders never fail; each decoder fails with its one fixed text
// ("call_offer 格式错误", …) for bytes that do not decode, then with
// "缺少 call_id" for an empty call id.
namespace velaro::call {

// Wipes its working copy of the call key.
Bytes encode_call_offer(const CallOffer& offer);
// Also requires a 32-byte call key ("CallKey 长度应为 32 字节，实际 {n}").
CallOffer decode_call_offer(ByteView bytes);

Bytes encode_call_answer(const CallAnswer& answer);
CallAnswer decode_call_answer(ByteView bytes);

Bytes encode_call_end(const CallEnd& end);
CallEnd decode_call_end(ByteView bytes);

Bytes encode_call_ice(const CallIce& ice);
CallIce decode_call_ice(ByteView bytes);

}  // namespace velaro::call
