/*
 * Pins the protobuf bytes of the four call messages and the errors their decoders give. Encoder
 * output is compared as hex, and handwritten hex goes through h() into the decoders. Bad input
 * common to all kinds runs through the kDecoders table, with decode_error turning each failure
 * into its text.
 */
#include "call/call_codec.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>

#include "encoding/hex.h"
#include "support/failure.h"

namespace velaro::call {
namespace VELARO_FILE_SCOPE {

// The decoded result is dereferenced unchecked, so the text must be valid hex.
Bytes h(std::string_view text) { return *hex_decode(text); }

Bytes key_0_to_31() {
  Bytes key(32);
  std::iota(key.begin(), key.end(), 0);
  return key;
}

std::string decode_error(const std::function<void(ByteView)>& decode, ByteView bytes) {
  return testing::failure_of([&] { decode(bytes); });
}

// The lambdas drop the decoded message so that decoders with different return types fit one
// signature. The kind is also the prefix of the expected format error, so it must match what the
// decoder writes.
const struct {
  const char* kind;
  std::function<void(ByteView)> decode;
} kDecoders[] = {
    {"call_offer", [](ByteView b) { decode_call_offer(b); }},
    {"call_answer", [](ByteView b) { decode_call_answer(b); }},
    {"call_end", [](ByteView b) { decode_call_end(b); }},
    {"call_ice", [](ByteView b) { decode_call_ice(b); }},
};

TEST(CallCodec, OfferBytesAndRoundTrip) {
  const CallOffer offer{"c1", SecretBytes::copy_of(key_0_to_31()), "sdp", "video"};
  const Bytes bytes = encode_call_offer(offer);
  // Each field is a tag, a length and the content: 0a 02 is field 1 with the two bytes of "c1", 12
  // 20 is field 2 with the 32 key bytes, 1a 03 is "sdp" and 22 05 is "video".
  EXPECT_EQ(
      hex_encode(bytes),
      "0a0263311220000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f1a037364702205766964656f");
  EXPECT_EQ(decode_call_offer(bytes), offer);
  // Empty session description and media are not checked.
  EXPECT_EQ(decode_call_offer(encode_call_offer({"c1", SecretBytes::copy_of(key_0_to_31()), "", ""})),
            (CallOffer{"c1", SecretBytes::copy_of(key_0_to_31()), "", ""}));
}

TEST(CallCodec, OfferNeedsACallIdThenA32ByteKey) {
  const auto offer_error = [](const CallOffer& offer) {
    return decode_error(kDecoders[0].decode, encode_call_offer(offer));
  };
  EXPECT_EQ(offer_error({"c1", SecretBytes(), "sdp", "audio"}), "CallKey 长度应为 32 字节，实际 0");
  EXPECT_EQ(offer_error({"c1", SecretBytes::copy_of(Bytes(16, 1)), "sdp", "audio"}),
            "CallKey 长度应为 32 字节，实际 16");
  // Both the id and the key are wrong here, so the text shows that the id is checked first.
  EXPECT_EQ(offer_error({"", SecretBytes::copy_of(Bytes(16, 1)), "sdp", "audio"}), "缺少 call_id");
}

TEST(CallCodec, EveryDecoderHasItsOwnFormatError) {
  for (const auto& d : kDecoders) {
    EXPECT_EQ(decode_error(d.decode, {}), "缺少 call_id") << d.kind;                // all fields default
    EXPECT_EQ(decode_error(d.decode, h("00")), std::string(d.kind) + " 格式错误");  // field number 0
    // c3 opens a two-byte UTF-8 sequence, but 28 is not a continuation byte.
    EXPECT_EQ(decode_error(d.decode, h("0a02c328")), std::string(d.kind) + " 格式错误");  // call_id not UTF-8
    // The length promises five bytes and none follow.
    EXPECT_EQ(decode_error(d.decode, h("0a05")), std::string(d.kind) + " 格式错误");      // cut short
  }
}

TEST(CallCodec, AnswerAndUnknownFields) {
  const CallAnswer answer{"c1", "v=0"};
  EXPECT_EQ(hex_encode(encode_call_answer(answer)), "0a0263311203763d30");
  // An unknown varint field 5 is skipped; a repeated call_id keeps the last value.
  EXPECT_EQ(decode_call_answer(h("0a0178"
                                 "2801"
                                 "0a026331"
                                 "1203763d30")),
            answer);
}

TEST(CallCodec, EndDurationIsOmittedAtZeroAndKeepsLow32Bits) {
  // The bytes end after the reason: a zero duration writes no field 3.
  EXPECT_EQ(hex_encode(encode_call_end({"c", "hangup", 0})),
            "0a01631206"
            "68616e677570");
  // 18 is field 3 as a varint. 85 contributes 5, and the final 10 contributes 16 shifted left by
  // 28 bits, which is 2^32; keeping the low 32 bits leaves 5.
  EXPECT_EQ(decode_call_end(h("0a0163"
                              "188580808010")),
            (CallEnd{"c", "", 5}));  // 2^32 + 5
  const CallEnd end{"c", "busy", 4294967295u};
  EXPECT_EQ(decode_call_end(encode_call_end(end)), end);
  EXPECT_TRUE(encode_call_end({}).empty());
}

TEST(CallCodec, IceCandidatesKeepOrderAndEmptyEntries) {
  // The empty middle entry is written as 1200. In a repeated field it must not be dropped as an
  // empty single field is, or the list would come back shorter.
  const CallIce ice{"c", {"a", "", "b"}};
  const Bytes bytes = encode_call_ice(ice);
  EXPECT_EQ(hex_encode(bytes),
            "0a0163"
            "120161"
            "1200"
            "120162");
  EXPECT_EQ(decode_call_ice(bytes), ice);
  EXPECT_EQ(decode_call_ice(h("0a0163")), (CallIce{"c", {}}));
}

}  // namespace
}  // namespace velaro::call
