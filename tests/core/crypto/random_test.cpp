/*
 * Checks that random buffers have the requested length, zero included, and that two 32-byte draws
 * differ.
 */
#include "crypto/random.h"

#include <gtest/gtest.h>

namespace velaro::crypto {
namespace VELARO_FILE_SCOPE {

TEST(Random, FillsFreshBytes) {
  const Bytes a = random_bytes(32), b = random_bytes(32);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(random_bytes(0).empty());
  EXPECT_EQ(random_secret(24).size(), 24u);
}

}  // namespace
}  // namespace velaro::crypto
