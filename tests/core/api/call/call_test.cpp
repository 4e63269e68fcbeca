/*
 * Encodes and decodes each of the four call signalling messages, expecting equal values back, and
 * derives the frame keys from a 32-byte secret and the call id.
 */
#include "api/call/call.h"

#include <gtest/gtest.h>

namespace velaro::api {
namespace VELARO_FILE_SCOPE {

TEST(CallApi, SignallingRoundTripsAndKeysDerive) {
  const CallOffer offer{"m1", SecretBytes::copy_of(Bytes(32, 4)), "v=0", "audio"};
  EXPECT_EQ(decode_call_offer(encode_call_offer(offer)), offer);
  EXPECT_EQ(decode_call_answer(encode_call_answer({"m1", "v=0"})), (CallAnswer{"m1", "v=0"}));
  EXPECT_EQ(decode_call_end(encode_call_end({"m1", "hangup", 61000})), (CallEnd{"m1", "hangup", 61000}));
  EXPECT_EQ(decode_call_ice(encode_call_ice({"m1", {"candidate:1"}})), (CallIce{"m1", {"candidate:1"}}));
  const CallFrameKeys keys = derive_call_frame_keys(Bytes(32, 4), "m1");
  EXPECT_EQ(keys.caller_key.size(), 32u);
  // Each direction needs its own key, so the two must differ.
  EXPECT_NE(keys.caller_key, keys.callee_key);
}

}  // namespace
}  // namespace velaro::api
