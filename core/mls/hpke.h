#pragma once

#include <optional>
#include <string_view>

#include "base/bytes.h"
#include "base/secret_bytes.h"

namespace velaro::mls {

class TlsReader;
class TlsWriter;

// HPKE base mode (RFC 9180) with DHKEM(X25519, HKDF-SHA256), HKDF-SHA256 and
// AES-128-GCM, the HPKE half of cipher suite 1.

struct HpkeKeyPair {
  SecretBytes private_key;
  Bytes public_key;
};

struct HpkeCiphertext {
  Bytes kem_output;
  Bytes ciphertext;

  void encode(TlsWriter& writer) const;
  static HpkeCiphertext decode(TlsReader& reader);
  bool operator==(const HpkeCiphertext&) const = default;
};

HpkeKeyPair hpke_generate_key_pair();
HpkeKeyPair hpke_derive_key_pair(ByteView ikm);

// The part of the HPKE key schedule that depends on the info alone (its
// hash), made once for sealing to many recipients under one info: a
// Welcome's info holds the whole group and goes to every new member.
class HpkeInfo {
 public:
  explicit HpkeInfo(ByteView info);

  // SealBase for a single message (sequence number 0).
  HpkeCiphertext seal(ByteView public_key, ByteView aad, ByteView plaintext) const;
  // OpenBase; nothing when the ciphertext does not authenticate.
  std::optional<SecretBytes> open(ByteView private_key, ByteView aad, const HpkeCiphertext& sealed) const;

 private:
  Bytes schedule_context_;
};

// The info of EncryptWithLabel/DecryptWithLabel: the EncryptContext of the
// label (without its "MLS 1.0 " prefix) and context; they use no AAD.
HpkeInfo labelled_info(std::string_view label, ByteView context);

HpkeCiphertext encrypt_with_label(ByteView public_key, std::string_view label, ByteView context,
                                  ByteView plaintext);
std::optional<SecretBytes> decrypt_with_label(ByteView private_key, std::string_view label, ByteView context,
                                              const HpkeCiphertext& sealed);

}  // namespace velaro::mls
