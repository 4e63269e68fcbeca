#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/bytes.h"
#include "base/secret_bytes.h"

// Cipher suite 0x0001, MLS_128_DHKEMX25519_AES128GCM_SHA256_Ed25519, and the
// labelled operations that MLS builds on it.
namespace velaro::mls {

inline constexpr std::uint16_t kMls10 = 1;
inline constexpr std::uint16_t kCipherSuite = 0x0001;

inline constexpr std::size_t kHashSize = 32;       // KDF.Nh
inline constexpr std::size_t kAeadKeySize = 16;    // AEAD.Nk
inline constexpr std::size_t kAeadNonceSize = 12;  // AEAD.Nn
inline constexpr std::size_t kHpkeKeySize = 32;    // X25519 keys
inline constexpr std::size_t kSignatureKeySize = 32;

Bytes hash(ByteView data);
Bytes mac(ByteView key, ByteView data);
SecretBytes extract(ByteView salt, ByteView ikm);

// ExpandWithLabel, DeriveSecret and DeriveTreeSecret; the label is given
// without its "MLS 1.0 " prefix.
SecretBytes expand_with_label(ByteView secret, std::string_view label, ByteView context, std::size_t length);
SecretBytes derive_secret(ByteView secret, std::string_view label);
SecretBytes derive_tree_secret(ByteView secret, std::string_view label, std::uint32_t generation,
                               std::size_t length);

// RefHash takes its label whole.
Bytes ref_hash(std::string_view label, ByteView value);

Bytes sign_with_label(ByteView signature_seed, std::string_view label, ByteView content);
bool verify_with_label(ByteView public_key, std::string_view label, ByteView content, ByteView signature);

}  // namespace velaro::mls
