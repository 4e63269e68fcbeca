#include "api/storage/storage.h"

#include <gtest/gtest.h>

#include "encoding/hex.h"

namespace velaro::api {
namespace {

TEST(StorageApi, RandomKeysAreFreshThirtyTwoBytes) {
  const Bytes a = random_key();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, random_key());
}

TEST(StorageApi, Sha256OfTheEmptyInput) {
  EXPECT_EQ(hex_encode(sha256({})), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(StorageApi, SealsRoundTrip) {
  const Bytes local_key(32, 1), master_key(64, 2), plaintext{1, 2, 3};
  EXPECT_EQ(open_local(local_key, "label", seal_local(local_key, "label", plaintext)), plaintext);
  EXPECT_EQ(open_export(
                {.seed = SecretBytes::copy_of(master_key),
                 .sealed = seal_export({.seed = SecretBytes::copy_of(master_key), .plaintext = plaintext})}),
            plaintext);
}

}  // namespace
}  // namespace velaro::api
