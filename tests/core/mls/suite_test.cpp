#include "mls/suite.h"

#include <gtest/gtest.h>

#include "encoding/hex.h"

namespace velaro::mls {
namespace VELARO_FILE_SCOPE {

// Golden values from Python's hmac module, HKDF-Expand written out by hand.
TEST(ExpandWithLabel, TakesAContextOfAnyLength) {
  const Bytes secret(32, 0x11);
  const Bytes context(40'000, 0x5a);  // a large group's context
  EXPECT_EQ(hex_encode(expand_with_label(secret, "joiner", context, 32)),
            "5fa84d9b8aadec5da2d573f6edf0d051b816104021aa152d5c1467dcb1476315");
  EXPECT_EQ(hex_encode(expand_with_label(secret, "key", {}, 48)),
            "3a51da694042e30065c3c947031411aa6badc41ebfbfaa814dfbcb6618babb17"
            "94048371cd6757fc3c0d064fc97faf32");
}

}  // namespace
}  // namespace velaro::mls
