/*
 * Wraps the Ed25519 and X25519 primitives with length checks, and turns each failure into an Error
 * whose text can be shown. The checking functions return nothing: coming back without an exception
 * means success.
 */
#include "account/signatures.h"

#include "base/error.h"
#include "base/error_texts.h"
#include "base/secret_bytes.h"
#include "crypto/ed25519.h"
#include "crypto/hash.h"
#include "crypto/x25519.h"

namespace velaro::account {

Bytes ed25519_sign(ByteView seed, std::string_view text) {
  if (seed.size() != crypto::kEd25519SeedSize) throw Error(texts::wrong_length_32("Ed25519 种子", seed.size()));
  return crypto::ed25519_sign_with_seed(seed, as_bytes(text));
}

// The item names what is being checked and appears in the texts of the later checks, but not in
// the one for key length.
void ed25519_verify(ByteView public_key, std::string_view item, std::string_view text, ByteView signature) {
  if (public_key.size() != crypto::kEd25519PublicKeySize)
    throw Error(texts::wrong_length_32("Ed25519 公钥", public_key.size()));
  if (!crypto::ed25519_is_point(public_key)) throw Error(texts::invalid_public_key(item));
  if (signature.size() != crypto::kEd25519SignatureSize) throw Error(texts::wrong_signature_length(item));
  if (!crypto::ed25519_verify_strict(public_key, as_bytes(text), signature))
    throw Error(texts::signature_check_failed(item));
}

Bytes key_id(ByteView key) {
  Bytes digest = crypto::sha512(key);
  digest.resize(kKeyIdSize);
  return digest;
}

void check_local_x25519_key(ByteView private_key, ByteView expected_id) {
  if (private_key.size() != crypto::kX25519KeySize)
    throw Error(texts::wrong_length_32("X25519 私钥", private_key.size()));
  // The id is computed from the public key, so that key is first derived from the private one.
  if (key_id(crypto::x25519_public(private_key)) != to_bytes(expected_id))
    throw Error("key_id 与本地密钥不匹配");
}

}  // namespace velaro::account
