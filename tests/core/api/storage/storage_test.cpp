#include "api/storage/storage.h"

#include <gtest/gtest.h>

#include "encoding/hex.h"
#include "support/failure.h"

namespace velaro::api {
namespace VELARO_FILE_SCOPE {

using testing::failure_of;

TEST(StorageApi, RandomKeysAreFreshThirtyTwoBytes) {
  const Bytes a = random_key();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, random_key());
}

// The master seed of the account tests' phrase and its local key, worked out
// apart from the code under test with Python's hashlib and hmac.
TEST(StorageApi, LocalDbKeyIsGoldenAndNeedsAWholeMasterSeed) {
  const Bytes master = *hex_decode(
      "17e4b5661796eeff8904550f8572289317ece7c1cc1316469f8f4c986c1ffd7b"
      "9f4c3aeac3e1713ffc21fa33707d09d57a2ece358d72111ef7c7658e7b33f2d5");
  EXPECT_EQ(hex_encode(local_db_key(master)),
            "c20c849a4270ad8cb9a92781ba3cbb9d000aaaa69b837dd18ffb06b6318b2874");
  EXPECT_EQ(failure_of([] { local_db_key(Bytes(32, 0)); }), "主种子长度不对");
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
