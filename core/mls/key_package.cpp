/*
 * Creates, signs, encodes and checks the key packages by which a client offers itself for adding
 * to a group. Creation runs from the inside out: create_key_package makes the init key pair,
 * create_leaf_node makes and signs the leaf, and the package signature then covers the encoded
 * leaf with its signature. The private halves never enter the package and go back to the caller
 * beside it. validate_key_package walks the same structure for a received package and fails at the
 * first broken rule.
 */
#include "mls/key_package.h"

#include "mls/hpke.h"
#include "mls/mls_error.h"
#include "mls/signer.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

namespace {
constexpr std::uint64_t kLifetimeLead = 3600;  // clocks that run behind
constexpr std::uint64_t kLifetimeLength = 84 * 24 * 3600;
}  // namespace

// The fields under the signature, in wire order. sign, signature_valid and encode share this, so a
// field added here must also be read at the same place in decode.
void KeyPackage::encode_content(TlsWriter& writer) const {
  writer.u16(version);
  writer.u16(cipher_suite);
  writer.opaque(init_key);
  leaf_node.encode(writer);
  extensions.encode(writer);
}

// Covers the signature as well, so take the ref only after sign.
Bytes KeyPackage::ref() const { return ref_hash("MLS 1.0 KeyPackage Reference", tls_encode(*this)); }

void KeyPackage::sign(ByteView signature_seed) {
  TlsWriter content;
  encode_content(content);
  signature = sign_with_label(signature_seed, "KeyPackageTBS", content.bytes());
}

bool KeyPackage::signature_valid() const {
  TlsWriter content;
  encode_content(content);
  // The key comes from the leaf itself, so package and leaf must be signed by the same signer.
  return verify_with_label(leaf_node.signature_key, "KeyPackageTBS", content.bytes(), signature);
}

void KeyPackage::encode(TlsWriter& writer) const {
  encode_content(writer);
  writer.opaque(signature);
}

KeyPackage KeyPackage::decode(TlsReader& reader) {
  KeyPackage out;
  out.version = reader.u16();
  out.cipher_suite = reader.u16();
  out.init_key = reader.opaque();
  out.leaf_node = LeafNode::decode(reader);
  out.extensions = ExtensionList::decode(reader);
  out.signature = reader.opaque();
  return out;
}

Capabilities default_capabilities() {
  Capabilities out;
  out.versions = {kMls10};
  out.cipher_suites = {kCipherSuite};
  out.credentials = {credential_type::kBasic};
  return out;
}

Lifetime default_lifetime(std::uint64_t now) {
  // The values are unsigned, so an early `now` is clamped instead of wrapping: 1000 starts at 0,
  // while 10000 starts at 6400 and ends at 7267600.
  return {now > kLifetimeLead ? now - kLifetimeLead : 0, now + kLifetimeLength};
}

LeafBundle create_leaf_node(const Signer& signer, Credential credential, const LeafOptions& options) {
  HpkeKeyPair encryption = hpke_generate_key_pair();
  LeafNode leaf;
  leaf.encryption_key = std::move(encryption.public_key);
  leaf.signature_key = signer.public_key();
  leaf.credential = std::move(credential);
  leaf.capabilities = options.capabilities;
  leaf.source = LeafNodeSource::KeyPackage;
  leaf.lifetime = options.lifetime;
  leaf.extensions = options.extensions;
  // Signs last, because the signature covers the fields set above. No group binding is needed for
  // this source.
  leaf.sign(signer.seed());
  return {std::move(leaf), std::move(encryption.private_key)};
}

KeyPackageBundle create_key_package(const Signer& signer, Credential credential,
                                    const KeyPackageOptions& options) {
  // A pair of its own, apart from the leaf's: validate_key_package refuses a package that uses one
  // key for both.
  HpkeKeyPair init = hpke_generate_key_pair();
  LeafBundle leaf = create_leaf_node(signer, std::move(credential), options.leaf);
  KeyPackage package;
  package.init_key = std::move(init.public_key);
  package.leaf_node = std::move(leaf.leaf);
  package.extensions = options.extensions;
  package.sign(signer.seed());
  return {std::move(package), std::move(init.private_key), std::move(leaf.encryption_private_key)};
}

void validate_key_package(const KeyPackage& key_package, std::optional<std::uint64_t> now,
                          const IdentityValidator* validate_identity, const ExtensionList* group_extensions) {
  require_valid(key_package.version == kMls10, "key package is not for MLS 1.0");
  require_valid(key_package.cipher_suite == kCipherSuite, "key package is not for cipher suite 1");
  require_valid(key_package.init_key.size() == kHpkeKeySize, "key package init key is not 32 bytes");
  LeafNodeRules rules;
  rules.source = LeafNodeSource::KeyPackage;
  rules.now = now;
  rules.validate_identity = validate_identity;
  rules.group_extensions = group_extensions;
  // Comes before the package signature check, which uses the leaf's signature key: its length has
  // been checked by then.
  validate_leaf_node(key_package.leaf_node, rules);
  require_valid(key_package.signature_valid(), "key package signature does not verify");
  require_valid(key_package.init_key != key_package.leaf_node.encryption_key,
                "key package init key equals its leaf encryption key");
}

}  // namespace velaro::mls
