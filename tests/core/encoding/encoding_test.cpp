/*
 * Checks the text encodings against fixed tables, in both directions for Base58 and Base64url, and
 * feeds the decoders and the UTF-8 check input they must refuse. The decoders return an optional,
 * so a refusal differs from an empty result: the empty text decodes to zero bytes.
 */
#include <gtest/gtest.h>

#include "encoding/base58.h"
#include "encoding/base64url.h"
#include "encoding/hex.h"
#include "encoding/utf8.h"

namespace velaro {
namespace VELARO_FILE_SCOPE {

TEST(Base58, KnownValues) {
  struct Case {
    const char* hex;
    const char* text;
  };
  const Case cases[] = {
      {"", ""},
      {"00", "1"},
      {"0000", "11"},
      {"61", "2g"},
      {"626262", "a3gV"},
      {"636363", "aPEr"},
      {"516b6fcd0f", "ABnLTmg"},
      {"00eb15231dfceb60925886b67d065299925915aeb172c06647", "1NS17iag9jJgTHD1VXjvLCEnZuQ3rJDE9L"},
      {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
       "JEKNVnkbo3jma5nREBBJCDoXFVeKkD56V3xKrvRmWxFG"},
  };
  for (const auto& c : cases) {
    // Dereferenced unchecked, so the hex in the table must be well formed. Each leading zero byte
    // becomes one "1" in the text, as in 0000 and "11".
    const Bytes bytes = *hex_decode(c.hex);
    EXPECT_EQ(base58_encode(bytes), c.text) << c.hex;
    EXPECT_EQ(base58_decode(c.text), bytes) << c.text;
  }
}

TEST(Base58, RefusesCharactersOutsideTheAlphabet) {
  for (const char* text : {"0", "O", "I", "l", "abc+", "é"}) EXPECT_FALSE(base58_decode(text)) << text;
}

TEST(Base64Url, RoundTripsWithoutPadding) {
  struct Case {
    const char* plain;
    const char* encoded;
  };
  const Case cases[] = {{"", ""},         {"f", "Zg"},         {"fo", "Zm8"},
                        {"foo", "Zm9v"},  {"foob", "Zm9vYg"},  {"fooba", "Zm9vYmE"},
                        {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(base64url_encode(as_bytes(c.plain)), c.encoded);
    EXPECT_EQ(base64url_decode(c.encoded), to_bytes(as_bytes(c.plain)));
  }
  // The 16 bits split into 62, 63 and 60, the last padded with two zero bits; 62 and 63 are where
  // this alphabet differs from plain Base64.
  EXPECT_EQ(base64url_encode(Bytes{0xfb, 0xff}), "-_8");
  // 256 bits at 6 per character need 42.67, so 43 characters without padding.
  EXPECT_EQ(base64url_encode(Bytes(32, 0)).size(), 43u);
  EXPECT_EQ(base64url_encode(Bytes(16, 0)).size(), 22u);
  EXPECT_EQ(base64url_encode(Bytes(64, 0)).size(), 86u);
}

TEST(Base64Url, RefusesOtherForms) {
  // "Z" has too few bits for a byte, and "Zh" leaves nonzero bits after its one byte, which would
  // give "f" a second spelling.
  for (const char* text : {"Zg==", "Zm8=", "Z", "Zh", "Zm+v", "Zm/v", "Zm9v\n"})
    EXPECT_FALSE(base64url_decode(text)) << text;
}

TEST(Utf8, AcceptsWellFormedAndRefusesTheRest) {
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_TRUE(is_valid_utf8("abc"));
  EXPECT_TRUE(is_valid_utf8("密钥 🔑"));
  struct Case {
    std::string text;
    std::size_t position;
  };
  // The position is where the broken sequence starts, not where it stops: the cut character after
  // "ab" reports 2.
  const Case bad[] = {
      {"\xff", 0},           {"a\x80", 1},          {"\xc0\xaf", 0},      {"\xe0\x80\xaf", 0},
      {"\xed\xa0\x80", 0},   {"\xf4\x90\x80\x80", 0}, {"ab\xe4\xb8", 2},    {"\xf8\x88\x80\x80\x80", 0},
  };
  for (const auto& c : bad) EXPECT_EQ(first_invalid_utf8(c.text), c.position) << c.position;
}

}  // namespace
}  // namespace velaro
