/*
 * Encodes call messages and decodes the bytes again, expecting an equal record, then derives the
 * frame keys of a call. Broken bytes and a short key must come back as the core's error text.
 */
#include "bindings/call.h"

#include <gtest/gtest.h>

#include "core_test_support.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using testing::coreError;

CallOffer anOffer() {
  return {.call_id = "c1", .key = SecretBytes::copyOf(QByteArray(32, 4)), .sdp = "v=0", .media = "audio"};
}

TEST(CallBindings, SignallingRoundTripsAndFrameKeysDerive) {
  // anOffer() runs twice here, so the decoded key is compared with one made separately and can
  // match only by content.
  EXPECT_EQ(decodeCallOffer({.data = encodeCallOffer({.offer = anOffer()})}), anOffer());
  const CallEnd end{.call_id = "c1", .reason = "hangup", .duration_ms = 61000};
  EXPECT_EQ(decodeCallEnd({.data = encodeCallEnd({.end = end})}), end);
  const CallAnswer answer{.call_id = "c1", .sdp = "v=0"};
  EXPECT_EQ(decodeCallAnswer({.data = encodeCallAnswer({.answer = answer})}), answer);
  const CallIce ice{.call_id = "c1", .candidates = {"candidate:1 1 udp 1 10.0.0.1 5000 typ host"}};
  EXPECT_EQ(decodeCallIce({.data = encodeCallIce({.ice = ice})}), ice);
  EXPECT_EQ(coreError([] { decodeCallAnswer({.data = QByteArray::fromHex("00")}); }), "call_answer 格式错误");

  const CallFrameKeys keys =
      deriveCallFrameKeys({.call_key = SecretBytes::copyOf(QByteArray(32, 4)), .call_id = "c1"});
  EXPECT_EQ(keys.caller_key.size(), 32u);
  // One call key gives two different frame keys, so caller and callee do not share one.
  EXPECT_FALSE(keys.caller_key == keys.callee_key);
  EXPECT_EQ(coreError([] { deriveCallFrameKeys({.call_key = SecretBytes::copyOf("k"), .call_id = ""}); }),
            "CallKey 长度应为 32 字节，实际 1");
}

}  // namespace
}  // namespace velaro::app
