/*
 * Converts MLS messages and the content inside them to and from wire bytes. MlsMessage writes the
 * version and wire format and then hands over to its body, which nests framed content and
 * authentication data. Optional parts have no presence flag: whether a sender index, confirmation
 * tag or membership tag follows is decided by a field read earlier, which fixes the order of
 * decoding. Numbers from the wire are range-checked before they become enum values.
 */
#include "mls/framing.h"

#include "mls/mls_error.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

// Rejecting 0 and 4 upwards before the cast matters because decode_body has no default case to
// catch a stray value.
ContentType decode_content_type(TlsReader& reader) {
  const std::uint8_t type = reader.u8();
  if (type < 1 || type > 3) fail_malformed("unknown content type");
  return static_cast<ContentType>(type);
}

void Sender::encode(TlsWriter& writer) const {
  writer.u8(static_cast<std::uint8_t>(type));
  // Only these two sender types have an index on the wire: a member takes five bytes, a new
  // member, who has no leaf yet, just the type byte.
  if (type == SenderType::Member || type == SenderType::External) writer.u32(index);
}

Sender Sender::decode(TlsReader& reader) {
  Sender out;
  const std::uint8_t type = reader.u8();
  if (type < 1 || type > 4) fail_malformed("unknown sender type");
  out.type = static_cast<SenderType>(type);
  // For the new-member types the index keeps its default of 0.
  if (out.type == SenderType::Member || out.type == SenderType::External) out.index = reader.u32();
  return out;
}

// The last branch assumes a Commit. Were a fourth alternative added to the variant without a
// branch here, std::get would throw.
void FramedContent::encode_body(TlsWriter& writer) const {
  if (const auto* application = std::get_if<ApplicationData>(&content))
    writer.opaque(application->data);
  else if (const auto* proposal = std::get_if<Proposal>(&content))
    proposal->encode(writer);
  else
    std::get<Commit>(content).encode(writer);
}

// A type outside the three cases leaves the content of `into` as it was, so pass one that
// decode_content_type has checked.
void FramedContent::decode_body(TlsReader& reader, ContentType type, FramedContent& into) {
  switch (type) {
    case ContentType::Application:
      into.content = ApplicationData{reader.opaque()};
      break;
    case ContentType::Proposal:
      into.content = Proposal::decode(reader);
      break;
    case ContentType::Commit:
      into.content = Commit::decode(reader);
      break;
  }
}

void FramedContent::encode(TlsWriter& writer) const {
  writer.opaque(group_id);
  writer.u64(epoch);
  sender.encode(writer);
  writer.opaque(authenticated_data);
  writer.u8(static_cast<std::uint8_t>(content_type()));
  encode_body(writer);
}

FramedContent FramedContent::decode(TlsReader& reader) {
  FramedContent out;
  out.group_id = reader.opaque();
  out.epoch = reader.u64();
  out.sender = Sender::decode(reader);
  out.authenticated_data = reader.opaque();
  // The type byte is consumed while the arguments are evaluated, hence before decode_body reads
  // on: a byte of 3 makes it read a Commit next.
  decode_body(reader, decode_content_type(reader), out);
  return out;
}

// The type is passed in because these fields do not record it. A commit gets its tag field even
// when the tag is still empty, so the layout stays the same.
void FramedContentAuthData::encode(TlsWriter& writer, ContentType type) const {
  writer.opaque(signature);
  if (type == ContentType::Commit) writer.opaque(confirmation_tag);
}

FramedContentAuthData FramedContentAuthData::decode(TlsReader& reader, ContentType type) {
  FramedContentAuthData out;
  out.signature = reader.opaque();
  if (type == ContentType::Commit) out.confirmation_tag = reader.opaque();
  return out;
}

// The wire format leads the encoding, so the same proposal framed as public and as private yields
// different bytes and thereby different proposal references.
void AuthenticatedContent::encode(TlsWriter& writer) const {
  writer.u16(static_cast<std::uint16_t>(wire_format));
  content.encode(writer);
  auth.encode(writer, content.content_type());
}

AuthenticatedContent AuthenticatedContent::decode(TlsReader& reader) {
  AuthenticatedContent out;
  const std::uint16_t wire_format = reader.u16();
  // Only public and private messages carry framed content; the formats 3 to 5 have bodies of their
  // own.
  if (wire_format != 1 && wire_format != 2) fail_malformed("content of an unknown wire format");
  out.wire_format = static_cast<WireFormat>(wire_format);
  out.content = FramedContent::decode(reader);
  out.auth = FramedContentAuthData::decode(reader, out.content.content_type());
  return out;
}

void PublicMessage::encode(TlsWriter& writer) const {
  content.encode(writer);
  auth.encode(writer, content.content_type());
  if (content.sender.type == SenderType::Member) writer.opaque(membership_tag);
}

PublicMessage PublicMessage::decode(TlsReader& reader) {
  PublicMessage out;
  out.content = FramedContent::decode(reader);
  out.auth = FramedContentAuthData::decode(reader, out.content.content_type());
  // The sender has been decoded as part of the content, so its type already tells whether a tag
  // follows.
  if (out.content.sender.type == SenderType::Member) out.membership_tag = reader.opaque();
  return out;
}

void PrivateMessage::encode(TlsWriter& writer) const {
  writer.opaque(group_id);
  writer.u64(epoch);
  writer.u8(static_cast<std::uint8_t>(content_type));
  writer.opaque(authenticated_data);
  writer.opaque(encrypted_sender_data);
  writer.opaque(ciphertext);
}

PrivateMessage PrivateMessage::decode(TlsReader& reader) {
  PrivateMessage out;
  out.group_id = reader.opaque();
  out.epoch = reader.u64();
  out.content_type = decode_content_type(reader);
  out.authenticated_data = reader.opaque();
  out.encrypted_sender_data = reader.opaque();
  out.ciphertext = reader.opaque();
  return out;
}

void MlsMessage::encode(TlsWriter& writer) const {
  writer.u16(kMls10);
  // The format is derived from the alternative held in body, so header and body cannot disagree.
  writer.u16(static_cast<std::uint16_t>(wire_format()));
  std::visit([&](const auto& message) { message.encode(writer); }, body);
}

MlsMessage MlsMessage::decode(TlsReader& reader) {
  if (reader.u16() != kMls10) fail_malformed("message of an unsupported protocol version");
  // The case numbers follow the order of alternatives in body: 3 gives a Welcome at index 2, for
  // which wire_format() returns 3 again.
  switch (reader.u16()) {
    case 1:
      return {PublicMessage::decode(reader)};
    case 2:
      return {PrivateMessage::decode(reader)};
    case 3:
      return {Welcome::decode(reader)};
    case 4:
      return {GroupInfo::decode(reader)};
    case 5:
      return {KeyPackage::decode(reader)};
    default:
      fail_malformed("message of an unknown wire format");
  }
}

}  // namespace velaro::mls
