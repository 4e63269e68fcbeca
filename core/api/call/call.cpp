/*
 * Forwards call payloads to the codec in velaro::call, one encode and decode pair for each kind,
 * and derives frame keys. It keeps no state between calls.
 */
#include "api/call/call.h"

#include "base/secret_bytes.h"
#include "call/call_codec.h"
#include "call/frame_keys.h"

namespace velaro::api {

Bytes encode_call_offer(const CallOffer& offer) { return call::encode_call_offer(offer); }

CallOffer decode_call_offer(Bytes data) { return call::decode_call_offer(data); }
Bytes encode_call_answer(CallAnswer answer) { return call::encode_call_answer(answer); }
CallAnswer decode_call_answer(Bytes data) { return call::decode_call_answer(data); }
Bytes encode_call_end(CallEnd end) { return call::encode_call_end(end); }
CallEnd decode_call_end(Bytes data) { return call::decode_call_end(data); }
Bytes encode_call_ice(CallIce ice) { return call::encode_call_ice(ice); }
CallIce decode_call_ice(Bytes data) { return call::decode_call_ice(data); }

CallFrameKeys derive_call_frame_keys(Bytes call_key, std::string call_id) {
  // The guard runs after the derived keys have been built, and also when the derivation throws, so
  // this copy of the call key does not stay in memory.
  WipeOnExit wipe(call_key);
  return call::derive_call_frame_keys(call_key, call_id);
}

}  // namespace velaro::api
