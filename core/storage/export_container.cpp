/*
 * Packs data under a key derived from the master key and a per-container salt, and unpacks it
 * again. Sealing draws a salt and a nonce, derives the key, encrypts and joins the parts; opening
 * cuts the same parts out by fixed offsets and derives the same key from the stored salt. Both
 * directions share derive_export_keys and the constants below, so a change to either must keep
 * them in step.
 */
#include "storage/export_container.h"

#include "account/account_error.h"
#include "base/error.h"
#include "crypto/aead.h"
#include "crypto/kdf.h"
#include "crypto/random.h"

namespace velaro::storage {

namespace {

// These strings feed the key derivation and the authentication tag, so changing one makes existing
// containers impossible to open. The stage info and the associated data have equal text but
// separate uses.
constexpr std::string_view kStageInfo = "im/export/v1";
constexpr std::string_view kKeyInfo = "im/export/aes";
constexpr std::string_view kAssociatedData = "im/export/v1";
constexpr std::size_t kExportKeySize = 32;

}  // namespace

SecretBytes derive_export_keys(ByteView master_key, ByteView salt) {
  account::require_master_key_size(master_key);
  // The salt is empty here, so the stage key depends on the master key alone; the second
  // derivation brings in the salt and makes the final key differ between containers.
  const SecretBytes stage =
      crypto::hkdf(crypto::HashAlg::Sha512, {}, master_key, as_bytes(kStageInfo), kExportKeySize);
  return crypto::hkdf(crypto::HashAlg::Sha512, salt, stage, as_bytes(kKeyInfo), kExportKeySize);
}

Bytes seal_export(ByteView master_key, ByteView plaintext) {
  // Salt and nonce are drawn before the key is looked at.
  const Bytes salt = crypto::random_bytes(kExportSaltSize);
  const Bytes nonce = crypto::random_bytes(kExportNonceSize);
  const SecretBytes key = derive_export_keys(master_key, salt);
  const Bytes sealed = crypto::aes_gcm_seal(key, nonce, as_bytes(kAssociatedData), plaintext);

  Bytes container;
  container.reserve(1 + salt.size() + nonce.size() + sealed.size());
  container.push_back(kExportVersion);
  append(container, salt);
  append(container, nonce);
  append(container, sealed);
  return container;
}

SecretBytes open_export(ByteView master_key, ByteView container) {
  // With a 16-byte tag the minimum is 1 + 16 + 12 + 16 = 45 bytes, which is a container with an
  // empty plaintext. This check keeps the version read and the slices below in range.
  if (container.size() < kExportOverhead) throw Error("导出数据太短");
  if (container[0] != kExportVersion) throw Error("导出数据版本不支持");
  const SecretBytes key = derive_export_keys(master_key, container.subspan(1, kExportSaltSize));
  // The nonce starts at offset 17 and the ciphertext with its tag at offset 29, matching the order
  // in which seal_export appends them.
  auto plaintext = crypto::aes_gcm_open(key, container.subspan(1 + kExportSaltSize, kExportNonceSize),
                                        as_bytes(kAssociatedData),
                                        container.subspan(1 + kExportSaltSize + kExportNonceSize));
  if (!plaintext) throw Error("解密失败");
  return std::move(*plaintext);
}

}  // namespace velaro::storage
