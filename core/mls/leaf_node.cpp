/*
 * Encodes, decodes and signs leaf nodes, and encodes and decodes parent nodes. A leaf's source
 * decides both which extra field goes on the wire and whether the signature is bound to a group.
 * encode_content is the common base of the wire form and the signed form; encode appends the
 * signature, to_be_signed the binding.
 */
#include "mls/leaf_node.h"

#include "mls/mls_error.h"
#include "mls/suite.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

void LeafNode::encode_content(TlsWriter& writer) const {
  writer.opaque(encryption_key);
  writer.opaque(signature_key);
  credential.encode(writer);
  capabilities.encode(writer);
  writer.u8(static_cast<std::uint8_t>(source));
  // Only the field that belongs to the source is written, and decode must branch the same way. A
  // lifetime left on an update leaf is neither sent nor signed, yet operator== still compares it.
  switch (source) {
    case LeafNodeSource::KeyPackage:
      lifetime.encode(writer);
      break;
    case LeafNodeSource::Update:
      break;
    case LeafNodeSource::Commit:
      writer.opaque(parent_hash);
      break;
  }
  extensions.encode(writer);
}

Bytes LeafNode::to_be_signed(const LeafNodeGroupBinding& binding) const {
  TlsWriter writer;
  encode_content(writer);
  // A key package leaf is signed before its group is known. The other sources add group id and
  // leaf index, so their signature does not verify in another group or at another position.
  if (source != LeafNodeSource::KeyPackage) {
    writer.opaque(binding.group_id);
    writer.u32(binding.leaf_index);
  }
  return writer.take();
}

void LeafNode::sign(ByteView signature_seed, const LeafNodeGroupBinding& binding) {
  signature = sign_with_label(signature_seed, "LeafNodeTBS", to_be_signed(binding));
}

bool LeafNode::signature_valid(const LeafNodeGroupBinding& binding) const {
  return verify_with_label(signature_key, "LeafNodeTBS", to_be_signed(binding), signature);
}

void LeafNode::encode(TlsWriter& writer) const {
  encode_content(writer);
  writer.opaque(signature);
}

LeafNode LeafNode::decode(TlsReader& reader) {
  LeafNode out;
  out.encryption_key = reader.opaque();
  out.signature_key = reader.opaque();
  out.credential = Credential::decode(reader);
  out.capabilities = Capabilities::decode(reader);
  // The raw byte is matched before it becomes an enum value, so 0 or 4 is refused instead of
  // yielding a source no switch handles.
  const std::uint8_t source = reader.u8();
  switch (source) {
    case 1:
      out.source = LeafNodeSource::KeyPackage;
      out.lifetime = Lifetime::decode(reader);
      break;
    case 2:
      out.source = LeafNodeSource::Update;
      break;
    case 3:
      out.source = LeafNodeSource::Commit;
      out.parent_hash = reader.opaque();
      break;
    default:
      fail_malformed("unknown leaf node source");
  }
  out.extensions = ExtensionList::decode(reader);
  out.signature = reader.opaque();
  return out;
}

void ParentNode::encode(TlsWriter& writer) const {
  writer.opaque(encryption_key);
  writer.opaque(parent_hash);
  write_u32_list(writer, unmerged_leaves);
}

ParentNode ParentNode::decode(TlsReader& reader) {
  ParentNode out;
  out.encryption_key = reader.opaque();
  out.parent_hash = reader.opaque();
  out.unmerged_leaves = read_u32_list(reader);
  return out;
}

}  // namespace velaro::mls
