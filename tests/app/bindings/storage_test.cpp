/*
 * Round trips of the two sealed forms: local data under a key derived from the master seed and
 * bound to an aad, and the export container, which takes the seed itself. Calls take their secrets
 * as fresh copies, so master and key stay usable throughout.
 */
#include "bindings/storage.h"

#include <gtest/gtest.h>

#include "core_test_support.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using testing::coreError;

TEST(StorageBindings, LocalSealingAndTheExportContainer) {
  EXPECT_EQ(randomKey().size(), 32);
  EXPECT_NE(randomKey(), randomKey());

  const SecretBytes master = SecretBytes::copyOf(QByteArray(64, 9));
  const SecretBytes key = localDbKey({.seed = SecretBytes::copyOf(master.view())});
  EXPECT_EQ(key.size(), 32u);
  const QByteArray sealed =
      sealLocal({.key = SecretBytes::copyOf(key.view()), .aad = "state", .plaintext = "secret notes"});
  EXPECT_EQ(openLocal({.key = SecretBytes::copyOf(key.view()), .aad = "state", .ciphertext = sealed}),
            "secret notes");
  // One byte cannot be a sealed text, so the error speaks of the length.
  EXPECT_EQ(coreError([&] {
              openLocal({.key = SecretBytes::copyOf(key.view()), .aad = "state", .ciphertext = "x"});
            }),
            "本地密文太短");

  const QByteArray exported =
      sealExport({.seed = SecretBytes::copyOf(master.view()), .plaintext = "account"});
  EXPECT_EQ(openExport({.seed = SecretBytes::copyOf(master.view()), .sealed = exported}), "account");
}

}  // namespace
}  // namespace velaro::app
