/*
 * Computes HMAC tags of 32 or 64 bytes, returned as SecretBytes.
 */
#pragma once

#include "base/bytes.h"
#include "base/secret_bytes.h"

namespace velaro::crypto {

SecretBytes hmac_sha256(ByteView key, ByteView data);
SecretBytes hmac_sha512(ByteView key, ByteView data);

}  // namespace velaro::crypto
