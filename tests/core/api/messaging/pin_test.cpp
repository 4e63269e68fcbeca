/*
 * Checks PIN-sealed messages from both directions, with the expected bytes worked out apart from
 * the code under test. What seal_pin produces is decoded and decrypted here with the crypto
 * primitives, and records built here from those primitives go to open_pin and pin_hint. A PIN and
 * salt pass through Argon2id to a 32-byte key, which seals the encoded content with
 * XChaCha20-Poly1305. The salt, costs, nonce and hint travel unencrypted beside the ciphertext, so
 * the hint can be read without the PIN. Failures are told apart by message text.
 */
#include "api/messaging/pin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "crypto/aead.h"
#include "crypto/kdf.h"
#include "encoding/hex.h"
#include "messaging/message_pb.h"
#include "support/failure.h"

namespace velaro::api {
namespace VELARO_FILE_SCOPE {

namespace pb = messaging::pb;
using testing::failure_of;

constexpr std::string_view kAad = "velaro-pin-v1";

// A bad record is reported but does not stop the test, because gtest's ASSERT macros need a
// function returning void; an empty record goes on instead.
pb::PinSealed record_of(const Bytes& sealed) {
  auto record = messaging::decode_pin_sealed_pb(sealed);
  EXPECT_TRUE(record);
  return record.value_or(pb::PinSealed{});
}

// Opens a record the long way, with the stored costs.
Bytes plaintext_of(const pb::PinSealed& r, std::string_view pin) {
  // Passes come before memory in this call, the reverse of their order in the record, and both are
  // integers, so a swap would still compile. One lane and 32 key bytes are fixed.
  const SecretBytes key = crypto::argon2id(as_bytes(pin), r.salt, r.kdf_t, r.kdf_m_kib, 1, 32);
  const auto plain = crypto::xchacha20poly1305_open(key, r.nonce, as_bytes(kAad), r.ct);
  EXPECT_TRUE(plain) << "does not open with " << pin;
  return plain ? plain->to_bytes() : Bytes{};
}

// A record as a peer could send it, here at the cheapest accepted cost.
struct HandSealed {
  std::string pin = "1234";
  Bytes salt = Bytes(16, 0x5A);
  std::uint32_t memory_kib = 8192;
  std::uint32_t passes = 1;
  Bytes nonce = Bytes(24, 0x4E);
  // Tag 0x52 is field 10, length-delimited (10 * 8 + 2 = 82), with 4 bytes inside: tag 0x0a for
  // field 1, length 2, then 0x68 0x69.
  Bytes plaintext = *hex_decode("52040a026869");  // text "hi"
  std::string hint;

  // Derives the key from the current field values on every call, so a test that changes the salt,
  // passes or PIN first still gets a record that opens.
  pb::PinSealed record() const {
    const SecretBytes key = crypto::argon2id(as_bytes(pin), salt, passes, memory_kib, 1, 32);
    return {.salt = salt,
            .kdf_m_kib = memory_kib,
            .kdf_t = passes,
            .nonce = nonce,
            .ct = crypto::xchacha20poly1305_seal(key, nonce, as_bytes(kAad), plaintext),
            .hint = hint};
  }
  Bytes bytes() const { return messaging::encode_pin_sealed_pb(record()); }
};

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Sealing runs Argon2id at 64 MiB and 3 passes, so these tests seal sparingly.

TEST(SealPin, SealsTheTextUnderTheFixedCosts) {
  const std::string hint = repeat("提", 60);
  const Bytes sealed = seal_pin({.text = "secret", .media = std::nullopt, .pin = "Ab12Cd34", .hint = hint});
  const pb::PinSealed r = record_of(sealed);
  EXPECT_EQ(r.salt.size(), 16u);
  EXPECT_EQ(r.kdf_m_kib, 65536u);
  EXPECT_EQ(r.kdf_t, 3u);
  EXPECT_EQ(r.nonce.size(), 24u);
  // The cut counts characters, not bytes: each one takes 3 bytes in UTF-8, so 150 of the 180 bytes
  // remain and no character is split.
  EXPECT_EQ(r.hint, repeat("提", 50));
  EXPECT_EQ(pin_hint(sealed), repeat("提", 50));
  EXPECT_EQ(hex_encode(plaintext_of(r, "Ab12Cd34")), "52080a06736563726574");  // text "secret", nothing else

  EXPECT_EQ(open_pin(sealed, "Ab12Cd34"), PinOpened{.text = "secret"});
  EXPECT_EQ(failure_of([&] { open_pin(sealed, "ab12cd34"); }), "PIN 码不对");  // letters keep their case
}

// Equal input must still give a new salt and nonce, since repeating a nonce under one key would
// reveal how two plaintexts differ.
TEST(SealPin, EverySealIsFresh) {
  const pb::PinSealed a =
      record_of(seal_pin({.text = "same", .media = std::nullopt, .pin = "1234", .hint = ""}));
  const pb::PinSealed b =
      record_of(seal_pin({.text = "same", .media = std::nullopt, .pin = "1234", .hint = ""}));
  EXPECT_NE(a.salt, b.salt);
  EXPECT_NE(a.nonce, b.nonce);
  EXPECT_NE(a.ct, b.ct);
}

TEST(SealPin, SealsAnAttachmentInsteadOfTheText) {
  const MediaInfo media{.kind = "image",
                        .url = "https://blob",
                        .file_key = Bytes(32, 1),
                        .ct_size = 9,
                        .width = 5'000'000'000,
                        .height = -4,
                        .caption = "c"};
  const Bytes sealed = seal_pin({.text = "not sent", .media = media, .pin = "abcd", .hint = ""});
  EXPECT_EQ(pin_hint(sealed), "");
  MediaInfo expected = media;
  // Values are clamped to the unsigned 32-bit range, not wrapped: wrapping would turn
  // 5,000,000,000 into 705,032,704, and -4 into a huge height.
  expected.width = 4'294'967'295;  // written as encode_media writes it
  expected.height = 0;
  EXPECT_EQ(open_pin(sealed, "abcd"), (PinOpened{.text = "", .media = expected}));
}

TEST(SealPin, AnEmptyTextIsAnEmptyTextRecord) {
  const std::string hint = repeat("h", 50);
  const Bytes sealed = seal_pin({.text = "", .media = std::nullopt, .pin = "0000", .hint = hint});
  const pb::PinSealed r = record_of(sealed);
  EXPECT_EQ(r.hint, hint);
  // Field 10 is written with length 0, so an empty text still differs on the wire from a record
  // with no content. The 50-character hint sits exactly at the limit and stays whole.
  EXPECT_EQ(hex_encode(plaintext_of(r, "0000")), "5200");
}

TEST(SealPin, RefusesAPinOfTheWrongForm) {
  // Lengths 3 and 9 fall just outside 4–8. The full-width digits and "é" show that only ASCII
  // letters and digits count.
  const char* pins[] = {"123", "123456789", "12 4", "12-4", "１２３４", "", "abcé", "Ab1!"};
  for (const char* pin : pins)
    EXPECT_EQ(failure_of([&] { seal_pin({.text = "t", .media = std::nullopt, .pin = pin, .hint = ""}); }),
              "PIN 码应为 4–8 位数字或字母")
        << pin;
}

TEST(OpenPin, OpensARecordAtAnyAcceptedCost) {
  HandSealed hand;
  hand.pin = "not a valid pin!";  // opening tries whatever it is given
  EXPECT_EQ(open_pin(hand.bytes(), "not a valid pin!"), PinOpened{.text = "hi"});
  EXPECT_EQ(failure_of([&] { open_pin(hand.bytes(), "1234"); }), "PIN 码不对");
  hand.salt = Bytes(8, 1);  // the shortest salt Argon2 takes
  hand.passes = 2;
  EXPECT_EQ(open_pin(hand.bytes(), hand.pin), PinOpened{.text = "hi"});
}

TEST(OpenPin, AnyChangeToTheSealedPartFails) {
  const pb::PinSealed good = HandSealed{}.record();
  auto changed = [&](auto change) {
    // Each case edits its own copy without resealing, so it differs from the good record in one
    // place.
    pb::PinSealed r = good;
    change(r);
    return messaging::encode_pin_sealed_pb(r);
  };
  // The changed costs, 2 passes and 8200 KiB, are still within the accepted range. They therefore
  // get past the range check, derive another key and fail as a wrong PIN does.
  const Bytes tampered[] = {
      changed([](pb::PinSealed& r) { r.ct[0] ^= 1; }),
      changed([](pb::PinSealed& r) { r.ct.back() ^= 0x80; }),
      changed([](pb::PinSealed& r) { r.ct.pop_back(); }),
      changed([](pb::PinSealed& r) { r.ct.clear(); }),
      changed([](pb::PinSealed& r) { r.nonce[23] ^= 1; }),
      changed([](pb::PinSealed& r) { r.salt[0] ^= 1; }),
      changed([](pb::PinSealed& r) { r.kdf_t = 2; }),
      changed([](pb::PinSealed& r) { r.kdf_m_kib = 8200; }),
  };
  for (const Bytes& sealed : tampered) EXPECT_EQ(failure_of([&] { open_pin(sealed, "1234"); }), "PIN 码不对");
}

// The accepted ranges are 8192 to 262144 KiB and 1 to 10 passes. The row with a 12-byte nonce also
// has bad costs, yet reports the format error, which fixes the order: nonce length, then costs,
// then derivation.
TEST(OpenPin, ChecksTheRecordBeforeAnyKeyIsDerived) {
  struct Case {
    const char* what;
    std::uint32_t memory_kib;
    std::uint32_t passes;
    std::size_t nonce_size;
    const char* failure;
  };
  // A 4-byte salt makes Argon2 stop before it allocates anything, so a cost that
  // passes the range check shows as "PIN 码计算失败" at once.
  const Case cases[] = {
      {"memory below the range", 8191, 1, 24, "PIN 码参数不支持"},
      {"memory above the range", 262145, 1, 24, "PIN 码参数不支持"},
      {"no passes", 8192, 0, 24, "PIN 码参数不支持"},
      {"eleven passes", 8192, 11, 24, "PIN 码参数不支持"},
      {"a 12-byte nonce comes first", 1, 0, 12, "消息格式错误"},
      {"no nonce", 8192, 1, 0, "消息格式错误"},
      {"the largest costs", 262144, 10, 24, "PIN 码计算失败："},
      {"the smallest costs", 8192, 1, 24, "PIN 码计算失败："},
  };
  for (const auto& c : cases) {
    const Bytes sealed = messaging::encode_pin_sealed_pb({.salt = Bytes(4, 1),
                                                          .kdf_m_kib = c.memory_kib,
                                                          .kdf_t = c.passes,
                                                          .nonce = Bytes(c.nonce_size, 2),
                                                          .ct = Bytes(20, 3)});
    // Compares only the start of the message, leaving room for a reason after the colon.
    EXPECT_EQ(failure_of([&] { open_pin(sealed, "1234"); }).substr(0, std::string(c.failure).size()),
              c.failure)
        << c.what;
  }
}

TEST(OpenPin, ReadsTheOpenedContent) {
  struct Case {
    const char* what;
    const char* plaintext;
    PinOpened opened;
  };
  // Tag 0x52 holds text and 0x5a (field 11) holds media, which wins even when the text comes
  // first.
  const Case cases[] = {
      {"text", "52040a026869", {.text = "hi"}},
      {"no content", "", {}},
      {"media and text: the media", "52040a0268695a040a02696d", {.media = MediaInfo{.kind = "im"}}},
      {"other fields are ignored", "0801120269643a021801aa01030a0174", {}},
  };
  for (const auto& c : cases) {
    HandSealed hand;
    hand.plaintext = *hex_decode(c.plaintext);
    EXPECT_EQ(open_pin(hand.bytes(), hand.pin), c.opened) << c.what;
  }
  // The second row puts a non-UTF-8 byte in field 2, which is ignored when well formed but must
  // still decode. The others hold 2^63, one more than a signed 64-bit integer can take.
  const char* failing[][2] = {
      {"ff", "消息格式错误"},
      {"1201ff", "消息格式错误"},
      {"5a0b2880808080808080808001", "ct_size 超出范围"},  // 2^63
      {"5a0b4080808080808080808001", "size 超出范围"},
      {"5a0b6880808080808080808001", "expires 超出范围"},
  };
  for (const auto& [plaintext, failure] : failing) {
    HandSealed hand;
    hand.plaintext = *hex_decode(plaintext);
    EXPECT_EQ(failure_of([&] { open_pin(hand.bytes(), hand.pin); }), failure) << plaintext;
  }
}

TEST(PinHint, ReadsTheStoredHintWithoutThePin) {
  HandSealed hand;
  hand.hint = repeat("x", 60);  // stored longer than seal_pin would
  EXPECT_EQ(pin_hint(hand.bytes()), hand.hint);
  // This record has no nonce or costs, so reading a hint must not depend on the checks open_pin
  // makes.
  EXPECT_EQ(pin_hint(messaging::encode_pin_sealed_pb({.hint = "生日"})), "生日");
  // Zero bytes decode as a message with every field unset, so this gives an empty hint, not a
  // failure.
  EXPECT_EQ(pin_hint({}), "");
  // In turn: a field cut off before its length, a string byte that is not UTF-8, and a tag with no
  // value.
  for (const Bytes& bad : {Bytes{0x0a}, Bytes{0x32, 0x01, 0xFF}, Bytes{0x08}}) {
    EXPECT_EQ(failure_of([&] { pin_hint(bad); }), "消息格式错误");
    EXPECT_EQ(failure_of([&] { open_pin(bad, "1234"); }), "消息格式错误");
  }
}

}  // namespace
}  // namespace velaro::api
