#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bytes.h"
#include "base/secret_bytes.h"

namespace velaro::crypto {

enum class HashAlg { Sha256, Sha512 };

// RFC 5869. An empty salt counts as a string of zero bytes of the hash's length.
SecretBytes hkdf_extract(HashAlg hash, ByteView salt, ByteView ikm);
SecretBytes hkdf_expand(HashAlg hash, ByteView prk, ByteView info, std::size_t length);
SecretBytes hkdf(HashAlg hash, ByteView salt, ByteView ikm, ByteView info, std::size_t length);

SecretBytes pbkdf2_hmac_sha512(ByteView password, ByteView salt, std::uint32_t iterations,
                               std::size_t length);

// Argon2id version 0x13; fails with an Error naming libargon2's reason.
SecretBytes argon2id(ByteView password, ByteView salt, std::uint32_t time_cost,
                     std::uint32_t memory_kib, std::uint32_t parallelism, std::size_t length);

}  // namespace velaro::crypto
