#include "crypto/x25519.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "crypto/random.h"
#include "encoding/hex.h"

namespace velaro::crypto {
namespace VELARO_FILE_SCOPE {

Bytes hex(std::string_view text) { return *hex_decode(text); }

Bytes joined(const std::vector<Bytes>& keys) {
  Bytes out;
  for (const Bytes& key : keys) append(out, key);
  return out;
}

TEST(X25519Public, MatchesTheRfcVectorsOneByOneAndTogether) {
  // RFC 7748, section 6.1.
  const Bytes alice = hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
  const Bytes bob = hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
  const Bytes alicePublic = hex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
  const Bytes bobPublic = hex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
  EXPECT_EQ(x25519_public(alice), alicePublic);
  EXPECT_EQ(x25519_public(bob), bobPublic);
  EXPECT_EQ(x25519_publics(joined({alice, bob})), (std::vector<Bytes>{alicePublic, bobPublic}));
}

// The keys made together are those made one by one, in order, for keys that
// the clamping changes, the all-zero key that only the ladder takes, and a
// run of random keys long enough for the products of the shared inversion.
TEST(X25519Public, TogetherEqualsOneByOne) {
  const std::vector<Bytes> edges{
      Bytes(32, 0x00),
      Bytes(32, 0xff),
      hex("0100000000000000000000000000000000000000000000000000000000000000"),
      hex("0700000000000000000000000000000000000000000000000000000000000080"),
      hex("0000000000000000000000000000000000000000000000000000000000000040"),
  };
  std::vector<Bytes> keys = edges;
  for (int i = 0; i < 300; ++i) keys.push_back(random_bytes(32));
  keys.push_back(Bytes(32, 0x00));
  const std::vector<Bytes> together = x25519_publics(joined(keys));
  ASSERT_EQ(together.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(together[i], x25519_public(keys[i])) << i;
  // These four clamp alike, whichever way each goes.
  for (std::size_t i : {0, 2, 3}) EXPECT_EQ(together[i], together[4]) << i;
}

TEST(X25519Public, TogetherRefusesAPartialKeyAndTakesNone) {
  EXPECT_THROW(x25519_publics(Bytes(33, 1)), std::invalid_argument);
  EXPECT_TRUE(x25519_publics({}).empty());
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::crypto
