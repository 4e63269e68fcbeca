/*
 * Encrypts single messages to an X25519 public key with HPKE in base mode, and opens them again.
 * Sealing makes an ephemeral key pair, derives a shared secret from the Diffie-Hellman result and
 * both public keys, and expands it into an AES-GCM key and nonce; opening repeats this from the
 * recipient's private key. HpkeInfo holds the part that depends only on the info, so it can serve
 * several recipients. The labelled functions at the end add the MLS label and context, which both
 * sides must give identically.
 */
#include "mls/hpke.h"

#include <string>

#include "crypto/aead.h"
#include "crypto/kdf.h"
#include "crypto/x25519.h"
#include "mls/mls_error.h"
#include "mls/suite.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

namespace {

using crypto::HashAlg;

constexpr std::uint8_t kModeBase = 0x00;
// KEM 0x0020 DHKEM(X25519, HKDF-SHA256), KDF 0x0001 HKDF-SHA256, AEAD 0x0001 AES-128-GCM.
constexpr std::uint8_t kKemSuiteId[] = {'K', 'E', 'M', 0x00, 0x20};
// The KEM's own derivations use the shorter id above and the key schedule uses this one, which
// keeps their outputs apart even for equal inputs.
constexpr std::uint8_t kHpkeSuiteId[] = {'H', 'P', 'K', 'E', 0x00, 0x20, 0x00, 0x01, 0x00, 0x01};

// The parts are joined without lengths, as HPKE prescribes; writing them as opaque would change
// every derived key.
Bytes labelled_input(ByteView suite_id, std::string_view label, ByteView data) {
  TlsWriter writer;
  writer.raw(as_bytes("HPKE-v1"));
  writer.raw(suite_id);
  writer.raw(as_bytes(label));
  writer.raw(data);
  return writer.take();
}

SecretBytes labelled_extract(ByteView suite_id, ByteView salt, std::string_view label, ByteView ikm) {
  Bytes input = labelled_input(suite_id, label, ikm);  // may hold a DH secret
  WipeOnExit wipe(input);
  return crypto::hkdf_extract(HashAlg::Sha256, salt, input);
}

// The output length is part of the input, so a 16-byte key starts from the bytes 00 10 and a
// 12-byte nonce from 00 0c. It has to fit in 16 bits.
SecretBytes labelled_expand(ByteView suite_id, ByteView prk, std::string_view label, ByteView info,
                            std::size_t length) {
  TlsWriter input;
  input.u16(static_cast<std::uint16_t>(length));
  input.raw(labelled_input(suite_id, label, info));
  return crypto::hkdf_expand(HashAlg::Sha256, prk, input.bytes(), length);
}

// Mixing in both public keys ties the secret to this exchange and not just to the raw
// Diffie-Hellman value.
SecretBytes extract_and_expand(ByteView dh, ByteView kem_context) {
  SecretBytes prk = labelled_extract(kKemSuiteId, {}, "eae_prk", dh);
  return labelled_expand(kKemSuiteId, prk, "shared_secret", kem_context, kHashSize);
}

struct AeadContext {
  SecretBytes key;
  SecretBytes nonce;
};

// key_schedule_context: the mode, the PSK id's hash and the info's hash.
Bytes schedule_context_of(ByteView info) {
  // Base mode has no PSK, but the hash of the empty id still belongs in the context.
  const SecretBytes psk_id_hash = labelled_extract(kHpkeSuiteId, {}, "psk_id_hash", {});
  const SecretBytes info_hash = labelled_extract(kHpkeSuiteId, {}, "info_hash", info);
  TlsWriter context;
  context.u8(kModeBase);
  context.raw(psk_id_hash);
  context.raw(info_hash);
  return context.take();
}

// The shared secret goes in as the salt and the absent PSK as empty key material. The base nonce
// is used unchanged, which is right for the first message of a context only.
AeadContext key_schedule(ByteView shared_secret, ByteView schedule_context) {
  const SecretBytes secret = labelled_extract(kHpkeSuiteId, shared_secret, "secret", {});
  return {labelled_expand(kHpkeSuiteId, secret, "key", schedule_context, kAeadKeySize),
          labelled_expand(kHpkeSuiteId, secret, "base_nonce", schedule_context, kAeadNonceSize)};
}

Bytes kem_context(ByteView enc, ByteView recipient_public) {
  TlsWriter writer;
  writer.raw(enc);
  writer.raw(recipient_public);
  return writer.take();
}

// The label gets the MLS prefix, so "Welcome" becomes the 15 bytes of "MLS 1.0 Welcome". Both
// parts carry lengths, so a label cannot run into the context.
Bytes encrypt_context(std::string_view label, ByteView context) {
  TlsWriter writer;
  writer.opaque(as_bytes(std::string("MLS 1.0 ").append(label)));
  writer.opaque(context);
  return writer.take();
}

}  // namespace

void HpkeCiphertext::encode(TlsWriter& writer) const {
  writer.opaque(kem_output);
  writer.opaque(ciphertext);
}

HpkeCiphertext HpkeCiphertext::decode(TlsReader& reader) {
  HpkeCiphertext out;
  out.kem_output = reader.opaque();
  out.ciphertext = reader.opaque();
  return out;
}

HpkeKeyPair hpke_generate_key_pair() {
  crypto::X25519KeyPair pair = crypto::x25519_generate();
  return {std::move(pair.private_key), std::move(pair.public_key)};
}

// Deterministic: the same input gives the same pair, which lets holders of a shared secret derive
// the same key without exchanging it.
HpkeKeyPair hpke_derive_key_pair(ByteView ikm) {
  const SecretBytes prk = labelled_extract(kKemSuiteId, {}, "dkp_prk", ikm);
  SecretBytes private_key = labelled_expand(kKemSuiteId, prk, "sk", {}, kHpkeKeySize);
  Bytes public_key = crypto::x25519_public(private_key);
  return {std::move(private_key), std::move(public_key)};
}

// Hashes the info once; seal and open reuse the result and do not change it.
HpkeInfo::HpkeInfo(ByteView info) : schedule_context_(schedule_context_of(info)) {}

// A new ephemeral key for each call gives each message its own key and nonce, also when the
// recipient and info repeat. Bad public keys throw.
HpkeCiphertext HpkeInfo::seal(ByteView public_key, ByteView aad, ByteView plaintext) const {
  if (public_key.size() != kHpkeKeySize) fail_invalid("HPKE public key is not 32 bytes");
  const HpkeKeyPair ephemeral = hpke_generate_key_pair();
  const auto dh = crypto::x25519_shared(ephemeral.private_key, public_key);
  if (!dh) fail_invalid("HPKE public key is of low order");
  const SecretBytes shared = extract_and_expand(*dh, kem_context(ephemeral.public_key, public_key));
  const AeadContext context = key_schedule(shared, schedule_context_);
  return {ephemeral.public_key, crypto::aes_gcm_seal(context.key, context.nonce, aad, plaintext)};
}

// Gives nullopt for a wrong size, a low-order point or a failed decryption, and leaves it to the
// caller to raise an error.
std::optional<SecretBytes> HpkeInfo::open(ByteView private_key, ByteView aad,
                                          const HpkeCiphertext& sealed) const {
  if (private_key.size() != kHpkeKeySize || sealed.kem_output.size() != kHpkeKeySize) return std::nullopt;
  const auto dh = crypto::x25519_shared(private_key, sealed.kem_output);
  if (!dh) return std::nullopt;
  // The public keys must go in as they did in seal, ephemeral first. The recipient's own is
  // computed again from its private key.
  const SecretBytes shared =
      extract_and_expand(*dh, kem_context(sealed.kem_output, crypto::x25519_public(private_key)));
  const AeadContext context = key_schedule(shared, schedule_context_);
  return crypto::aes_gcm_open(context.key, context.nonce, aad, sealed.ciphertext);
}

HpkeInfo labelled_info(std::string_view label, ByteView context) {
  return HpkeInfo(encrypt_context(label, context));
}

HpkeCiphertext encrypt_with_label(ByteView public_key, std::string_view label, ByteView context,
                                  ByteView plaintext) {
  return labelled_info(label, context).seal(public_key, {}, plaintext);
}

// A label or context other than the one used for sealing yields a different key, so it shows up as
// a failed decryption.
std::optional<SecretBytes> decrypt_with_label(ByteView private_key, std::string_view label, ByteView context,
                                              const HpkeCiphertext& sealed) {
  return labelled_info(label, context).open(private_key, {}, sealed);
}

}  // namespace velaro::mls
