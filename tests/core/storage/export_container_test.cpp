/*
 * Pins the byte layout and the error texts of the export container. Containers made by seal_export
 * are opened both by open_export and by hand, with the derived key and plain AES-GCM, so a layout
 * change made on both sides alike still fails. The refusal tests start from a valid container or
 * key and spoil one thing at a time.
 */
#include "storage/export_container.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "crypto/aead.h"
#include "encoding/hex.h"
#include "support/failure.h"

namespace velaro::storage {
namespace VELARO_FILE_SCOPE {

using testing::failure_of;

// Gives 64 consecutive byte values beginning at first, so master_key(1) has the right length but
// differs from master_key() in every byte.
Bytes master_key(std::uint8_t first = 0) {
  Bytes key(64);
  std::iota(key.begin(), key.end(), first);
  return key;
}

std::string open_error(ByteView key, ByteView container) {
  return failure_of([&] { open_export(key, container); });
}

TEST(ExportKey, TwoHkdfSha512Steps) {
  // Python: HKDF(SHA512, 32, salt=a5*16, info="im/export/aes") of
  //         HKDF(SHA512, 32, salt=None, info="im/export/v1") of bytes(range(64))
  EXPECT_EQ(hex_encode(derive_export_keys(master_key(), Bytes(16, 0xa5))),
            "f7badf688e31cabb2581e32fb6f6a463322c7d80a46ea67145ed1ecf79c87828");
}

TEST(ExportContainer, VersionSaltNonceThenAesGcm) {
  const Bytes plaintext = to_bytes(as_bytes(R"({"account":1})"));
  const Bytes container = seal_export(master_key(), plaintext);
  // The 45 bytes are 1 of version, 16 of salt, 12 of nonce and 16 of GCM tag.
  ASSERT_EQ(container.size(), plaintext.size() + 45);
  EXPECT_EQ(container[0], 0x01);
  const ByteView view(container);
  const SecretBytes key = derive_export_keys(master_key(), view.subspan(1, 16));
  const auto opened =
      crypto::aes_gcm_open(key, view.subspan(17, 12), as_bytes("im/export/v1"), view.subspan(29));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->to_bytes(), plaintext);
  EXPECT_EQ(open_export(master_key(), container).to_bytes(), plaintext);
}

TEST(ExportContainer, EmptyPlaintextAndFreshSalt) {
  const Bytes a = seal_export(master_key(), {});
  const Bytes b = seal_export(master_key(), {});
  ASSERT_EQ(a.size(), 45u);
  // Key and plaintext are equal, so only the random salt and nonce can set the two apart.
  EXPECT_NE(a, b);
  EXPECT_TRUE(open_export(master_key(), a).empty());
}

TEST(ExportContainer, RefusesInTheOrderOfItsChecks) {
  Bytes container = seal_export(master_key(), as_bytes("export"));
  // One byte below the minimum of 45, with an accepted version byte and a good key.
  EXPECT_EQ(open_error(master_key(), Bytes(44, 0x01)), "导出数据太短");
  Bytes wrong_version = container;
  wrong_version[0] = 0x02;
  EXPECT_EQ(open_error(master_key(), wrong_version), "导出数据版本不支持");
  EXPECT_EQ(open_error(Bytes(32), container), "主种子长度不对");
  EXPECT_EQ(open_error(master_key(1), container), "解密失败");
  // Starts at 1 because changing byte 0 gives the version error. A changed salt yields another
  // key, and a changed nonce, ciphertext or tag fails authentication, so all end in the same
  // message.
  for (std::size_t i = 1; i < container.size(); ++i) {
    Bytes changed = container;
    changed[i] ^= 0x80;
    EXPECT_EQ(open_error(master_key(), changed), "解密失败") << "byte " << i;
  }
}

TEST(ExportContainer, SealRefusesAShortMasterKey) {
  EXPECT_EQ(failure_of([] { seal_export(Bytes(63), as_bytes("x")); }), "主种子长度不对");
}

}  // namespace
}  // namespace velaro::storage
