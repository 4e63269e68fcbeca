/*
 * Derives keys with HKDF and PBKDF2 through OpenSSL and with Argon2id through libargon2. The HKDF
 * functions share run_hkdf, which does either the extract or the expand step; the combined form
 * chains the two through an intermediate key. Failures in OpenSSL surface as runtime_error, those
 * in libargon2 as Error.
 */
#include "crypto/kdf.h"

#include <argon2.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <stdexcept>
#include <string>

#include "base/error.h"
#include "crypto/openssl_check.h"

namespace velaro::crypto {

namespace {

EVP_KDF* hkdf_algorithm() {
  // Fetched once and kept for the life of the process, since a fetch searches OpenSSL's providers.
  static EVP_KDF* const kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  if (kdf == nullptr) throw std::runtime_error("EVP_KDF_fetch(HKDF)");
  return kdf;
}

const char* digest_name(HashAlg hash) { return hash == HashAlg::Sha256 ? "SHA256" : "SHA512"; }
std::size_t digest_size(HashAlg hash) { return hash == HashAlg::Sha256 ? 32 : 64; }

// OpenSSL wants a non-null pointer even for empty octet strings.
void* octets(ByteView bytes) {
  static unsigned char empty = 0;
  return bytes.empty() ? &empty : const_cast<std::uint8_t*>(bytes.data());
}

// Describes the step in a parameter list that OpenSSL reads up to its end marker. Six slots
// suffice for mode, digest, key, salt, info and the end.
SecretBytes run_hkdf(int mode, HashAlg hash, ByteView salt, ByteView key, ByteView info,
                     std::size_t length) {
  EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(hkdf_algorithm());
  if (ctx == nullptr) throw std::bad_alloc();
  OSSL_PARAM params[6];
  std::size_t n = 0;
  params[n++] = OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &mode);
  params[n++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST,
                                                 const_cast<char*>(digest_name(hash)), 0);
  params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, octets(key), key.size());
  // The salt belongs to extract and the info to expand, so each is passed only to its own step,
  // and left out when empty.
  if (mode != EVP_KDF_HKDF_MODE_EXPAND_ONLY && !salt.empty())
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, octets(salt), salt.size());
  if (mode != EVP_KDF_HKDF_MODE_EXTRACT_ONLY && !info.empty())
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, octets(info), info.size());
  params[n] = OSSL_PARAM_construct_end();

  SecretBytes out(length);
  const int ok = EVP_KDF_derive(ctx, out.data(), out.size(), params);
  // Freed before the result is checked, because openssl_check may throw.
  EVP_KDF_CTX_free(ctx);
  openssl_check(ok, "EVP_KDF_derive(HKDF)");
  return out;
}

}  // namespace

SecretBytes hkdf_extract(HashAlg hash, ByteView salt, ByteView ikm) {
  // The extracted key is one digest long: 32 bytes for SHA-256, 64 for SHA-512.
  return run_hkdf(EVP_KDF_HKDF_MODE_EXTRACT_ONLY, hash, salt, ikm, {}, digest_size(hash));
}

SecretBytes hkdf_expand(HashAlg hash, ByteView prk, ByteView info, std::size_t length) {
  // HKDF numbers its output blocks with a single byte, so there are at most 255: 8160 bytes with
  // SHA-256, 16320 with SHA-512.
  if (length > 255 * digest_size(hash)) throw std::invalid_argument("HKDF output too long");
  // An empty request is answered without calling OpenSSL.
  if (length == 0) return SecretBytes();
  return run_hkdf(EVP_KDF_HKDF_MODE_EXPAND_ONLY, hash, {}, prk, info, length);
}

SecretBytes hkdf(HashAlg hash, ByteView salt, ByteView ikm, ByteView info, std::size_t length) {
  SecretBytes prk = hkdf_extract(hash, salt, ikm);
  return hkdf_expand(hash, prk, info, length);
}

SecretBytes pbkdf2_hmac_sha512(ByteView password, ByteView salt, std::uint32_t iterations,
                               std::size_t length) {
  SecretBytes out(length);
  openssl_check(PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(octets(password)),
                                  static_cast<int>(password.size()),
                                  static_cast<const unsigned char*>(octets(salt)),
                                  static_cast<int>(salt.size()), static_cast<int>(iterations),
                                  EVP_sha512(), static_cast<int>(length), out.data()),
                "PKCS5_PBKDF2_HMAC");
  return out;
}

SecretBytes argon2id(ByteView password, ByteView salt, std::uint32_t time_cost,
                     std::uint32_t memory_kib, std::uint32_t parallelism, std::size_t length) {
  SecretBytes out(length);
  // Memory is counted in KiB, so 65536 means 64 MiB. libargon2 checks the parameters itself,
  // refusing for instance a salt under 8 bytes, and its return code becomes the Error below.
  const int rc = argon2id_hash_raw(time_cost, memory_kib, parallelism, octets(password),
                                   password.size(), octets(salt), salt.size(), out.data(),
                                   out.size());
  if (rc != ARGON2_OK) throw Error(std::string("Argon2id: ") + argon2_error_message(rc));
  return out;
}

}  // namespace velaro::crypto
