#include "crypto/hmac.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace velaro::crypto {

namespace {
SecretBytes hmac(const char* digest, std::size_t size, ByteView key, ByteView data) {
  SecretBytes out(size);
  std::size_t written = 0;
  // A null key pointer with length 0 is refused by OpenSSL; any valid address will do.
  static const unsigned char kEmpty = 0;
  const unsigned char* key_data = key.empty() ? &kEmpty : key.data();
  if (EVP_Q_mac(nullptr, "HMAC", nullptr, digest, nullptr, key_data, key.size(), data.data(),
                data.size(), out.data(), out.size(), &written) == nullptr ||
      written != size)
    throw std::runtime_error("EVP_Q_mac");
  return out;
}
}  // namespace

SecretBytes hmac_sha256(ByteView key, ByteView data) { return hmac("SHA256", 32, key, data); }
SecretBytes hmac_sha512(ByteView key, ByteView data) { return hmac("SHA512", 64, key, data); }

}  // namespace velaro::crypto
