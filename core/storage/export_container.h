#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bytes.h"
#include "base/secret_bytes.h"
#include "crypto/aead.h"

// The versioned container in which an account travels to another device. Only
// a device that holds the same 64-byte master key opens it.
namespace velaro::storage {

inline constexpr std::uint8_t kExportVersion = 0x01;
inline constexpr std::size_t kExportSaltSize = 16;
inline constexpr std::size_t kExportNonceSize = 12;
// Version byte, salt and nonce in front, tag behind.
inline constexpr std::size_t kExportOverhead = 1 + kExportSaltSize + kExportNonceSize + crypto::kAeadTagSize;

// The container's AES-256 key: HKDF-SHA512 of the master key to a stage key,
// then HKDF-SHA512 of the stage key under the container's salt. Fails with
// "主种子长度不对" for a master key that is not 64 bytes.
SecretBytes derive_export_keys(ByteView master_key, ByteView salt);

// 0x01 || salt || nonce || AES-256-GCM ciphertext || tag.
Bytes seal_export(ByteView master_key, ByteView plaintext);

// Checks in this order: "导出数据太短", "导出数据版本不支持", "主种子长度不对", "解密失败".
SecretBytes open_export(ByteView master_key, ByteView container);

}  // namespace velaro::storage
