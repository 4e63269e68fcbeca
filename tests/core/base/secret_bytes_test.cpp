/*
 * Checks that SecretBytes owns its bytes through copies and moves, and that wiping clears a
 * vector's memory and also happens when a scope is left by an exception.
 */
#include "base/secret_bytes.h"

#include <gtest/gtest.h>

namespace velaro {
namespace VELARO_FILE_SCOPE {

TEST(SecretBytes, CopiesAndMovesWithoutSharing) {
  const Bytes source{1, 2, 3};
  SecretBytes a = SecretBytes::copy_of(source);
  EXPECT_EQ(a.to_bytes(), source);
  SecretBytes b = std::move(a);
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  EXPECT_EQ(b.to_bytes(), source);
  EXPECT_EQ(b, SecretBytes::copy_of(source));
  EXPECT_FALSE(b == SecretBytes::copy_of(Bytes{1, 2}));
}

TEST(SecretBytes, NewBufferIsZero) {
  SecretBytes zero(4);
  EXPECT_EQ(zero.to_bytes(), Bytes(4, 0));
}

TEST(SecureWipe, ClearsTheWholeCapacityOfAVector) {
  Bytes secret{9, 9, 9, 9, 9, 9, 9, 9};
  secret.resize(2);  // the tail beyond size() still holds the secret
  // Pointer and capacity are taken before the wipe because the vector is empty afterwards. The
  // loop reads through this pointer, so it relies on secure_wipe keeping the allocation.
  const std::uint8_t* memory = secret.data();
  const std::size_t capacity = secret.capacity();
  secure_wipe(secret);
  EXPECT_TRUE(secret.empty());
  for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(memory[i], 0) << i;
}

TEST(WipeOnExit, WipesOnEveryPath) {
  Bytes secret{7, 7, 7};
  try {
    // Unwinding destroys the guard before the handler runs.
    WipeOnExit wipe(secret);
    throw std::runtime_error("fails midway");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(secret.empty());
}

}  // namespace
}  // namespace velaro
