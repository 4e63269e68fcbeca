#include "crypto/ed25519.h"

#include <gtest/gtest.h>

#include "encoding/hex.h"

namespace velaro::crypto {
namespace VELARO_FILE_SCOPE {

Bytes h(const char* text) { return *hex_decode(text); }

// RFC 8032 section 7.1, test 1.
const char* kSeed = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
const char* kPublic = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
const char* kSignature =
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b";

TEST(Ed25519, MatchesRfc8032) {
  EXPECT_EQ(ed25519_public_from_seed(h(kSeed)), h(kPublic));
  EXPECT_EQ(ed25519_sign_with_seed(h(kSeed), {}), h(kSignature));
  EXPECT_TRUE(ed25519_verify_strict(h(kPublic), {}, h(kSignature)));
}

TEST(Ed25519, RefusesAnyChangedBit) {
  const Bytes message = to_bytes(as_bytes("im/ek"));
  const Bytes signature = ed25519_sign_with_seed(h(kSeed), message);
  for (std::size_t bit = 0; bit < signature.size() * 8; bit += 37) {
    Bytes forged = signature;
    forged[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    EXPECT_FALSE(ed25519_verify_strict(h(kPublic), message, forged)) << bit;
  }
  EXPECT_FALSE(ed25519_verify_strict(h(kPublic), as_bytes("im/fk"), signature));
}

TEST(Ed25519, TellsPointsFromOtherBytes) {
  struct Case {
    const char* key;
    bool point;
  };
  const Case cases[] = {
      {kPublic, true},
      // the neutral point and another point of small order are points all the same
      {"0100000000000000000000000000000000000000000000000000000000000000", true},
      {"ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", true},
      // y = p is not reduced, y = 2 has no x
      {"edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", false},
      {"0200000000000000000000000000000000000000000000000000000000000000", false},
      // x = 0 with the sign bit set
      {"0100000000000000000000000000000000000000000000000000000000000080", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ed25519_is_point(h(c.key)), c.point) << c.key;
  EXPECT_FALSE(ed25519_is_point(Bytes(31, 1)));
}

TEST(Ed25519, StrictCheckRefusesSmallOrderKeysAndNonCanonicalS) {
  // The neutral point as key with R = neutral and S = 0 satisfies the loose equation.
  const Bytes neutral = h("0100000000000000000000000000000000000000000000000000000000000000");
  Bytes trivial = neutral;
  trivial.resize(64, 0);
  EXPECT_FALSE(ed25519_verify_strict(neutral, as_bytes("anything"), trivial));

  // S + L verifies loosely but is not canonical.
  Bytes signature = h(kSignature);
  const Bytes order = h("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
  unsigned carry = 0;
  for (std::size_t i = 0; i < 32; ++i) {
    carry += signature[32 + i] + order[i];
    signature[32 + i] = static_cast<std::uint8_t>(carry);
    carry >>= 8;
  }
  EXPECT_FALSE(ed25519_verify_strict(h(kPublic), {}, signature));
}

}  // namespace
}  // namespace velaro::crypto
