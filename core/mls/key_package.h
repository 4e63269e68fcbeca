#pragma once

#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "base/secret_bytes.h"
#include "mls/extensions.h"
#include "mls/leaf_node.h"
#include "mls/leaf_validation.h"
#include "mls/suite.h"

namespace velaro::mls {

class Signer;
class TlsReader;
class TlsWriter;

struct KeyPackage {
  std::uint16_t version = kMls10;
  std::uint16_t cipher_suite = kCipherSuite;
  Bytes init_key;
  LeafNode leaf_node;
  ExtensionList extensions;
  Bytes signature;

  // KeyPackageRef: RefHash("MLS 1.0 KeyPackage Reference", the encoded package).
  Bytes ref() const;
  void sign(ByteView signature_seed);
  bool signature_valid() const;

  void encode(TlsWriter& writer) const;
  static KeyPackage decode(TlsReader& reader);
  bool operator==(const KeyPackage&) const = default;

 private:
  void encode_content(TlsWriter& writer) const;
};

// What a member's leaf says about it besides its credential and keys.
struct LeafOptions {
  Capabilities capabilities;
  Lifetime lifetime;
  ExtensionList extensions;
};

// A new leaf of source key_package, signed, with a fresh encryption key pair.
struct LeafBundle {
  LeafNode leaf;
  SecretBytes encryption_private_key;
};
LeafBundle create_leaf_node(const Signer& signer, Credential credential, const LeafOptions& options);

struct KeyPackageOptions {
  LeafOptions leaf;
  ExtensionList extensions;  // of the key package itself
};

// A key package with the private halves of its init key and leaf encryption key.
struct KeyPackageBundle {
  KeyPackage key_package;
  SecretBytes init_private_key;
  SecretBytes encryption_private_key;
};

// Capabilities of this layer: MLS 1.0, cipher suite 1, basic credentials.
Capabilities default_capabilities();

// One hour before `now` (Unix seconds) until 84 days after it.
Lifetime default_lifetime(std::uint64_t now);

KeyPackageBundle create_key_package(const Signer& signer, Credential credential,
                                    const KeyPackageOptions& options);

// The checks of a received key package: version, cipher suite, signatures,
// the leaf node's own rules (its lifetime against `now`, Unix seconds, when
// given; the group's extensions when given), distinct init and encryption keys.
// Fails with an Invalid MlsError.
void validate_key_package(const KeyPackage& key_package, std::optional<std::uint64_t> now,
                          const IdentityValidator* validate_identity = nullptr,
                          const ExtensionList* group_extensions = nullptr);

}  // namespace velaro::mls
