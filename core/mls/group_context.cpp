/*
 * Turns the group context into its MLS wire form and back; the encoding is also an input to the
 * epoch secret, so members must produce identical bytes for the same context.
 */
#include "mls/group_context.h"

#include "mls/tls_codec.h"

namespace velaro::mls {

// Byte strings carry a length, so neighbouring fields cannot run into each other.
void GroupContext::encode(TlsWriter& writer) const {
  writer.u16(version);
  writer.u16(cipher_suite);
  writer.opaque(group_id);
  writer.u64(epoch);
  writer.opaque(tree_hash);
  writer.opaque(confirmed_transcript_hash);
  extensions.encode(writer);
}

GroupContext GroupContext::decode(TlsReader& reader) {
  GroupContext out;
  out.version = reader.u16();
  out.cipher_suite = reader.u16();
  out.group_id = reader.opaque();
  out.epoch = reader.u64();
  out.tree_hash = reader.opaque();
  out.confirmed_transcript_hash = reader.opaque();
  out.extensions = ExtensionList::decode(reader);
  return out;
}

}  // namespace velaro::mls
