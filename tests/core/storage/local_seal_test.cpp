/*
 * Pins the format and the refusals of locally sealed blobs. Sealing is checked against a direct
 * XChaCha20-Poly1305 call as well as against open_local, which fixes the nonce position and the
 * associated data. The label isn't stored in the blob; it is only authenticated, so opening needs
 * the same label again.
 */
#include "storage/local_seal.h"

#include <gtest/gtest.h>

#include <string>

#include "crypto/aead.h"
#include "support/failure.h"

namespace velaro::storage {
namespace VELARO_FILE_SCOPE {

using testing::failure_of;

const Bytes kKey(32, 0x42);

std::string open_error(ByteView key, std::string_view label, ByteView sealed) {
  return failure_of([&] { open_local(key, label, sealed); });
}

TEST(LocalSeal, IsNonceCiphertextTagWithTheLabelInTheAssociatedData) {
  const Bytes plaintext = to_bytes(as_bytes("message log"));
  const Bytes sealed = seal_local(kKey, "logs/a", plaintext);
  // The 40 extra bytes are a 24-byte nonce in front and a 16-byte tag at the end.
  ASSERT_EQ(sealed.size(), plaintext.size() + 40);
  const auto opened = crypto::xchacha20poly1305_open(
      kKey, ByteView(sealed).first(24), as_bytes("im/local/v1\nlogs/a"), ByteView(sealed).subspan(24));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->to_bytes(), plaintext);
  EXPECT_EQ(open_local(kKey, "logs/a", sealed).to_bytes(), plaintext);
}

TEST(LocalSeal, EmptyPlaintextAndEmptyLabel) {
  const Bytes sealed = seal_local(kKey, "", {});
  ASSERT_EQ(sealed.size(), 40u);
  // With an empty label the associated data is still the prefix with its newline.
  EXPECT_TRUE(crypto::xchacha20poly1305_open(kKey, ByteView(sealed).first(24), as_bytes("im/local/v1\n"),
                                             ByteView(sealed).subspan(24)));
  EXPECT_TRUE(open_local(kKey, "", sealed).empty());
}

TEST(LocalSeal, FreshNonceEverySealing) {
  const Bytes a = seal_local(kKey, "x", as_bytes("same"));
  const Bytes b = seal_local(kKey, "x", as_bytes("same"));
  EXPECT_NE(a, b);
  EXPECT_EQ(open_local(kKey, "x", a), open_local(kKey, "x", b));
}

TEST(LocalSeal, RefusesOtherLabelsKeysAndChangedBlobs) {
  const Bytes sealed = seal_local(kKey, "notes", as_bytes("text"));
  // Labels are compared as exact bytes through the tag: case and a trailing newline both matter.
  EXPECT_EQ(open_error(kKey, "Notes", sealed), "解密失败");
  EXPECT_EQ(open_error(kKey, "notes\n", sealed), "解密失败");
  EXPECT_EQ(open_error(Bytes(32, 0x43), "notes", sealed), "解密失败");
  // Starts at 0, as the blob has no version byte: each byte belongs to the nonce, the ciphertext
  // or the tag.
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    Bytes changed = sealed;
    changed[i] ^= 0x01;
    EXPECT_EQ(open_error(kKey, "notes", changed), "解密失败") << "byte " << i;
  }
  // 43 of 44 bytes remain, enough to pass the length check, so the refusal comes from the tag.
  EXPECT_EQ(open_error(kKey, "notes", ByteView(sealed).first(sealed.size() - 1)), "解密失败");
}

TEST(LocalSeal, LengthChecksInOrder) {
  // 39 bytes can't hold nonce and tag; 40 can, so the next blob gets as far as decryption and
  // fails there.
  EXPECT_EQ(open_error(kKey, "", Bytes(39)), "本地密文太短");
  EXPECT_EQ(open_error(kKey, "", Bytes(40)), "解密失败");
  // The key is looked at before the blob.
  EXPECT_EQ(open_error(Bytes(31), "", Bytes(3)), "本地密钥 长度应为 32 字节，实际 31");
  EXPECT_EQ(failure_of([] { seal_local(Bytes(33), "", {}); }), "本地密钥 长度应为 32 字节，实际 33");
}

}  // namespace
}  // namespace velaro::storage
