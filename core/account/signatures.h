#pragma once

#include <string_view>

#include "base/bytes.h"

// Signing and checking the texts of signed_text.h, with the error texts that
// callers show.
namespace velaro::account {

inline constexpr std::size_t kKeyIdSize = 16;

// Fails with "Ed25519 种子 长度应为 32 字节，实际 {n}" for a seed of another length.
Bytes ed25519_sign(ByteView seed, std::string_view text);

// Checks in this order: key length, key is a curve point ("{item}：公钥无效"),
// signature length ("{item}：签名长度不对"), strict verification
// ("{item}：签名校验失败").
void ed25519_verify(ByteView public_key, std::string_view item, std::string_view text, ByteView signature);

// The first 16 bytes of SHA-512 of the key's bytes.
Bytes key_id(ByteView key);

// Fails with "key_id 与本地密钥不匹配" unless the id names the X25519 private key.
void check_local_x25519_key(ByteView private_key, ByteView key_id);

}  // namespace velaro::account
