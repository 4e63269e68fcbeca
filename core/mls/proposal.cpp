/*
 * Encodes and decodes proposals in the TLS wire format, each decode reading the fields in the
 * order its encode wrote them. Decoding goes from the outside in: ProposalOrRef reads an 8-bit
 * choice, Proposal a 16-bit type, and the type picks the struct that reads the body. A tag outside
 * the handled values fails as Malformed. Only the form is judged here; whether a proposal fits the
 * group is decided by validate_proposal.
 */
#include "mls/proposal.h"

#include "mls/mls_error.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

// Only the fields of the current type are written, with the nonce last for both. Values left in
// the other type's fields are lost on the wire, and a decoded copy then compares unequal, because
// operator== looks at all fields.
void PreSharedKeyId::encode(TlsWriter& writer) const {
  writer.u8(static_cast<std::uint8_t>(type));
  if (type == PskType::External) {
    writer.opaque(psk_id);
  } else {
    writer.u8(static_cast<std::uint8_t>(usage));
    writer.opaque(psk_group_id);
    writer.u64(psk_epoch);
  }
  writer.opaque(psk_nonce);
}

PreSharedKeyId PreSharedKeyId::decode(TlsReader& reader) {
  PreSharedKeyId out;
  const std::uint8_t type = reader.u8();
  if (type == 1) {
    out.type = PskType::External;
    out.psk_id = reader.opaque();
  } else if (type == 2) {
    out.type = PskType::Resumption;
    const std::uint8_t usage = reader.u8();
    // The range is checked before the cast, so that usage holds one of its named values; 0 or 4 is
    // refused.
    if (usage < 1 || usage > 3) fail_malformed("unknown resumption PSK usage");
    out.usage = static_cast<ResumptionUsage>(usage);
    out.psk_group_id = reader.opaque();
    out.psk_epoch = reader.u64();
  } else {
    fail_malformed("unknown PSK type");
  }
  out.psk_nonce = reader.opaque();
  return out;
}

void Add::encode(TlsWriter& writer) const { key_package.encode(writer); }
Add Add::decode(TlsReader& reader) { return {KeyPackage::decode(reader)}; }

void Update::encode(TlsWriter& writer) const { leaf_node.encode(writer); }
Update Update::decode(TlsReader& reader) { return {LeafNode::decode(reader)}; }

// The value travels as a bare 32-bit leaf index. A number past the end of the tree still decodes
// and is refused later by validate_proposal.
void Remove::encode(TlsWriter& writer) const { writer.u32(removed); }
Remove Remove::decode(TlsReader& reader) { return {reader.u32()}; }

void PreSharedKey::encode(TlsWriter& writer) const { psk.encode(writer); }
PreSharedKey PreSharedKey::decode(TlsReader& reader) { return {PreSharedKeyId::decode(reader)}; }

void ReInit::encode(TlsWriter& writer) const {
  writer.opaque(group_id);
  writer.u16(version);
  writer.u16(cipher_suite);
  extensions.encode(writer);
}

ReInit ReInit::decode(TlsReader& reader) {
  ReInit out;
  out.group_id = reader.opaque();
  out.version = reader.u16();
  out.cipher_suite = reader.u16();
  out.extensions = ExtensionList::decode(reader);
  return out;
}

void ExternalInit::encode(TlsWriter& writer) const { writer.opaque(kem_output); }
ExternalInit ExternalInit::decode(TlsReader& reader) { return {reader.opaque()}; }

void GroupContextExtensions::encode(TlsWriter& writer) const { extensions.encode(writer); }
GroupContextExtensions GroupContextExtensions::decode(TlsReader& reader) {
  return {ExtensionList::decode(reader)};
}

void Proposal::encode(TlsWriter& writer) const {
  // The type comes from the position in the variant and the visit then calls that alternative's
  // encode. A Remove of leaf 5 is written as 3 in 16 bits, then 5 in 32 bits.
  writer.u16(type());
  std::visit([&](const auto& proposal) { proposal.encode(writer); }, body);
}

Proposal Proposal::decode(TlsReader& reader) {
  switch (reader.u16()) {
    case proposal_type::kAdd:
      return {Add::decode(reader)};
    case proposal_type::kUpdate:
      return {Update::decode(reader)};
    case proposal_type::kRemove:
      return {Remove::decode(reader)};
    case proposal_type::kPsk:
      return {PreSharedKey::decode(reader)};
    case proposal_type::kReInit:
      return {ReInit::decode(reader)};
    case proposal_type::kExternalInit:
      return {ExternalInit::decode(reader)};
    case proposal_type::kGroupContextExtensions:
      return {GroupContextExtensions::decode(reader)};
    default:
      // No length stands before the body, so an unknown proposal cannot be skipped and decoding
      // has to stop.
      fail_malformed("proposal of an unknown type");
  }
}

void ProposalOrRef::encode(TlsWriter& writer) const {
  if (const auto* proposal = std::get_if<Proposal>(&value)) {
    writer.u8(1);
    proposal->encode(writer);
  } else {
    writer.u8(2);
    // With two alternatives in the variant, a value that is not a Proposal holds the reference
    // bytes, so this get succeeds.
    writer.opaque(std::get<Bytes>(value));
  }
}

ProposalOrRef ProposalOrRef::decode(TlsReader& reader) {
  switch (reader.u8()) {
    case 1:
      return {Proposal::decode(reader)};
    case 2:
      return {reader.opaque()};
    default:
      fail_malformed("unknown ProposalOrRef type");
  }
}

}  // namespace velaro::mls
