/*
 * Tests signing and verifying with Ed25519, the short ids of keys and the check that a local
 * X25519 key belongs to an id. Failures are compared by their full message, which also shows which
 * check came first.
 */
#include "account/signatures.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "crypto/ed25519.h"
#include "crypto/x25519.h"
#include "encoding/hex.h"

namespace velaro::account {
namespace VELARO_FILE_SCOPE {

const Bytes kSeed(32, 7);

// Turns the outcome into text so that success and failure fit one table. Exceptions other than
// Error pass through and fail the test.
std::string failure_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.message();
  }
  return "(no error)";
}

TEST(Ed25519Sign, RefusesASeedOfAnotherLength) {
  EXPECT_EQ(failure_of([] { ed25519_sign(Bytes(31, 0), "x"); }), "Ed25519 种子 长度应为 32 字节，实际 31");
  EXPECT_EQ(ed25519_sign(kSeed, "x").size(), 64u);
}

TEST(Ed25519Verify, ChecksInOrderWithTheItemName) {
  const Bytes good_key = crypto::ed25519_public_from_seed(kSeed);
  const Bytes good_sig = ed25519_sign(kSeed, "im/ek\nA");
  const Bytes not_a_point = *hex_decode("0200000000000000000000000000000000000000000000000000000000000000");
  const Bytes small_order = *hex_decode("0100000000000000000000000000000000000000000000000000000000000000");
  Bytes flipped = good_sig;
  // A single changed bit in a signature of the right length must be enough to fail.
  flipped[10] ^= 1;

  struct Case {
    Bytes key;
    std::string text;
    Bytes signature;
    std::string expected;
  };
  // The order is key length, key validity, signature length, then the signature itself. Only the
  // length message for the key leaves out the item name passed in. The small-order key gets past
  // the validity check and is refused at the last step.
  const Case cases[] = {
      {Bytes(31, 0), "im/ek\nA", good_sig, "Ed25519 公钥 长度应为 32 字节，实际 31"},
      // a key that is no point fails before the signature length is looked at
      {not_a_point, "im/ek\nA", Bytes(3, 0), "EK 签名：公钥无效"},
      {good_key, "im/ek\nA", Bytes(63, 0), "EK 签名：签名长度不对"},
      {good_key, "im/ek\nA", flipped, "EK 签名：签名校验失败"},
      {good_key, "im/ek\nB", good_sig, "EK 签名：签名校验失败"},
      {small_order, "im/ek\nA", Bytes(64, 0), "EK 签名：签名校验失败"},
      {good_key, "im/ek\nA", good_sig, "(no error)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure_of([&] { ed25519_verify(c.key, "EK 签名", c.text, c.signature); }), c.expected);
}

TEST(KeyId, FirstSixteenBytesOfSha512OfAnyInput) {
  // Empty input is allowed: this is the start of the SHA-512 digest of no bytes.
  EXPECT_EQ(hex_encode(key_id({})), "cf83e1357eefb8bdf1542850d66d8007");
  EXPECT_EQ(key_id(Bytes(1000, 1)).size(), 16u);
}

TEST(CheckLocalX25519Key, NeedsExactlyTheKeysId) {
  const auto pair = crypto::x25519_generate();
  const Bytes id = key_id(pair.public_key);
  EXPECT_EQ(failure_of([&] { check_local_x25519_key(pair.private_key, id); }), "(no error)");
  Bytes short_id(id.begin(), id.end() - 1);
  // Begins with the 16 correct bytes, so a comparison of just the common prefix would wrongly
  // accept it.
  Bytes long_id = id;
  long_id.push_back(0);
  for (const Bytes& wrong : {short_id, long_id, Bytes(16, 0)})
    EXPECT_EQ(failure_of([&] { check_local_x25519_key(pair.private_key, wrong); }), "key_id 与本地密钥不匹配");
  // The id is right here, so the message can only come from the check of the private key's length.
  EXPECT_EQ(failure_of([&] { check_local_x25519_key(Bytes(33, 0), id); }), "X25519 私钥 长度应为 32 字节，实际 33");
}

}  // namespace
}  // namespace velaro::account
