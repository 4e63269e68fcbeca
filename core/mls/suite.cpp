/*
 * Builds the suite's labelled key derivation, hashing and signing on the crypto primitives. Labels
 * and contents are framed with their lengths, so the boundary between them is unambiguous.
 * mls_label adds the protocol prefix for derivation and signatures, while ref_hash uses its label
 * as given.
 */
#include "mls/suite.h"

#include <algorithm>
#include <string>

#include "crypto/ed25519.h"
#include "crypto/hash.h"
#include "crypto/hmac.h"
#include "crypto/kdf.h"
#include "mls/mls_error.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

namespace {

using crypto::HashAlg;

std::string mls_label(std::string_view label) {
  std::string full = "MLS 1.0 ";
  full.append(label);
  return full;
}

// The struct { opaque label<V>; opaque content<V>; } that signatures, RefHash
// and EncryptContext share.
Bytes labelled_pair(std::string_view label, ByteView content) {
  TlsWriter writer;
  writer.opaque(as_bytes(label));
  writer.opaque(content);
  return writer.take();
}

// HKDF-Expand (RFC 5869) over HMAC-SHA256. OpenSSL's HKDF refuses an info
// longer than 32 KiB, and the group context that the joiner and epoch
// secrets take as context grows with the group's extensions past that.
SecretBytes hkdf_expand_sha256(ByteView prk, ByteView info, std::size_t length) {
  // The block counter is a single byte starting at 1, which limits the output to 255 * 32 = 8160
  // bytes.
  if (length > 255 * kHashSize) fail_invalid("HKDF-Expand asked for more than 255 blocks");
  SecretBytes out(length);
  SecretBytes block;
  Bytes input;
  for (std::size_t done = 0, counter = 1; done < length; ++counter) {
    // The previous block leads the input and is empty in the first round. For a length of 44,
    // round one gives 32 bytes and round two the other 12.
    input.assign(block.data(), block.data() + block.size());
    append(input, info);
    input.push_back(static_cast<std::uint8_t>(counter));
    block = crypto::hmac_sha256(prk, input);
    const std::size_t take = std::min(block.size(), length - done);
    std::copy_n(block.data(), take, out.data() + done);
    done += take;
  }
  // After more than one round the input still holds an earlier output block, which is key
  // material.
  secure_wipe(input);
  return out;
}

}  // namespace

Bytes hash(ByteView data) { return crypto::sha256(data); }

Bytes mac(ByteView key, ByteView data) { return crypto::hmac_sha256(key, data).to_bytes(); }

SecretBytes extract(ByteView salt, ByteView ikm) { return crypto::hkdf_extract(HashAlg::Sha256, salt, ikm); }

SecretBytes expand_with_label(ByteView secret, std::string_view label, ByteView context, std::size_t length) {
  TlsWriter info;
  // The length is part of the input, so a shorter output is not a prefix of a longer one. The cast
  // loses nothing for lengths that the expansion accepts.
  info.u16(static_cast<std::uint16_t>(length));
  info.opaque(as_bytes(mls_label(label)));
  info.opaque(context);
  return hkdf_expand_sha256(secret, info.bytes(), length);
}

SecretBytes derive_secret(ByteView secret, std::string_view label) {
  return expand_with_label(secret, label, {}, kHashSize);
}

SecretBytes derive_tree_secret(ByteView secret, std::string_view label, std::uint32_t generation,
                               std::size_t length) {
  TlsWriter context;
  context.u32(generation);
  return expand_with_label(secret, label, context.bytes(), length);
}

Bytes ref_hash(std::string_view label, ByteView value) { return crypto::sha256(labelled_pair(label, value)); }

Bytes sign_with_label(ByteView signature_seed, std::string_view label, ByteView content) {
  return crypto::ed25519_sign_with_seed(signature_seed, labelled_pair(mls_label(label), content));
}

bool verify_with_label(ByteView public_key, std::string_view label, ByteView content, ByteView signature) {
  // A key or signature of the wrong size counts as a failed verification, not as an error.
  if (public_key.size() != crypto::kEd25519PublicKeySize || signature.size() != crypto::kEd25519SignatureSize)
    return false;
  return crypto::ed25519_verify_strict(public_key, labelled_pair(mls_label(label), content), signature);
}

}  // namespace velaro::mls
