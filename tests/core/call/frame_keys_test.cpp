/*
 * Checks that a 32-byte call key and a call id yield separate caller and callee frame keys,
 * against values computed independently, and that bad input is refused in a fixed order.
 */
#include "call/frame_keys.h"

#include <gtest/gtest.h>

#include <numeric>

#include "encoding/hex.h"
#include "support/failure.h"

namespace velaro::call {
namespace VELARO_FILE_SCOPE {

Bytes key_0_to_31() {
  Bytes key(32);
  std::iota(key.begin(), key.end(), 0);
  return key;
}

std::string derive_error(ByteView key, std::string_view call_id) {
  return testing::failure_of([&] { derive_call_frame_keys(key, call_id); });
}

TEST(FrameKeys, HkdfSha256UnderTheCallId) {
  // Python: HKDF(SHA256, 32, salt=b"call-1", info=b"zq/talk/r7/caller").derive(bytes(range(32))), and
  // "/callee"
  const CallFrameKeys keys = derive_call_frame_keys(key_0_to_31(), "call-1");
  EXPECT_EQ(hex_encode(keys.caller_key), "10e200bb584107a9b1e131df7832ee75575251d9ad424846eeec39d4302519f0");
  EXPECT_EQ(hex_encode(keys.callee_key), "486ba2652b38aba8e6ac18f109d625a2af1fcc0ce44308eab4adbbfa5029d23e");
  // The id is the HKDF salt, so changing it alone must change both keys.
  const CallFrameKeys other = derive_call_frame_keys(key_0_to_31(), "call-2");
  EXPECT_NE(other.caller_key, keys.caller_key);
  EXPECT_NE(other.callee_key, keys.callee_key);
}

TEST(FrameKeys, KeyLengthIsCheckedBeforeTheCallId) {
  // Key and id are both wrong here, and the length error wins. The empty id is reported only once
  // the key has 32 bytes, as in the last case.
  EXPECT_EQ(derive_error(Bytes(31), ""), "CallKey 长度应为 32 字节，实际 31");
  EXPECT_EQ(derive_error(Bytes(33), "c"), "CallKey 长度应为 32 字节，实际 33");
  EXPECT_EQ(derive_error(Bytes(32), ""), "call_id 不能为空");
}

}  // namespace
}  // namespace velaro::call
