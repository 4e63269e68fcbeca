/*
 * Writes and reads the commit structures of MLS in their TLS form. The encoding has no field tags,
 * so each decode must read in exactly the order its encode writes. The work nests: a Commit hands
 * over to its UpdatePath, which hands over to its leaf and nodes.
 */
#include "mls/commit.h"

#include "mls/tls_codec.h"

namespace velaro::mls {

void UpdatePathNode::encode(TlsWriter& writer) const {
  writer.opaque(encryption_key);
  write_list(writer, encrypted_path_secret);
}

UpdatePathNode UpdatePathNode::decode(TlsReader& reader) {
  UpdatePathNode out;
  out.encryption_key = reader.opaque();
  out.encrypted_path_secret = read_list<HpkeCiphertext>(reader);
  return out;
}

void UpdatePath::encode(TlsWriter& writer) const {
  leaf_node.encode(writer);
  write_list(writer, nodes);
}

UpdatePath UpdatePath::decode(TlsReader& reader) {
  UpdatePath out;
  out.leaf_node = LeafNode::decode(reader);
  out.nodes = read_list<UpdatePathNode>(reader);
  return out;
}

void Commit::encode(TlsWriter& writer) const {
  write_list(writer, proposals);
  write_optional(writer, path);
}

Commit Commit::decode(TlsReader& reader) {
  Commit out;
  out.proposals = read_list<ProposalOrRef>(reader);
  out.path = read_optional<UpdatePath>(reader);
  return out;
}

}  // namespace velaro::mls
