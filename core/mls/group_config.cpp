/*
 * Writes and reads a group's settings as five 32-bit integers and three booleans, with no tags or
 * names between them, so encode and decode must list the same fields in the same order.
 */
#include "mls/group_config.h"

#include "mls/tls_codec.h"

namespace velaro::mls {

void GroupConfig::encode(TlsWriter& writer) const {
  writer.u32(ratchet.out_of_order_tolerance);
  writer.u32(ratchet.maximum_forward_distance);
  writer.u32(past_epochs);
  writer.u32(resumption_psk_epochs);
  writer.u32(padding);
  writer.boolean(encrypt_handshake);
  writer.boolean(accept_public_handshake);
  writer.boolean(ratchet_tree_in_welcome);
}

// Group::load goes on reading from the same reader, so a field missing here would shift the whole
// saved state after it.
GroupConfig GroupConfig::decode(TlsReader& reader) {
  GroupConfig out;
  out.ratchet.out_of_order_tolerance = reader.u32();
  out.ratchet.maximum_forward_distance = reader.u32();
  out.past_epochs = reader.u32();
  out.resumption_psk_epochs = reader.u32();
  out.padding = reader.u32();
  out.encrypt_handshake = reader.boolean();
  out.accept_public_handshake = reader.boolean();
  out.ratchet_tree_in_welcome = reader.boolean();
  return out;
}

}  // namespace velaro::mls
