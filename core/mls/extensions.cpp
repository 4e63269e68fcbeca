/*
 * Encodes, decodes and checks the extensions, capability lists, lifetimes and credentials that MLS
 * leaves and group contexts carry. Encoders write fields in exactly the order the matching
 * decoders read them, with no names or tags in between, so each pair has to change together.
 * Extension bodies stay opaque bytes; only the required-capabilities one is parsed further, when a
 * caller asks for it. Wire data that does not parse fails as malformed, while a list that parses
 * but breaks the group context rules fails as invalid.
 */
#include "mls/extensions.h"

#include <algorithm>
#include <cstdio>

#include "mls/mls_error.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

namespace {
bool contains(const std::vector<std::uint16_t>& list, std::uint16_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}
}  // namespace

// The range test works because the five constants run without a gap from 0x0001 to 0x0005: 0x0003
// is a default type, 0 and 0x0006 are not. A new default type outside that run needs its own test.
bool extension_type::is_default(std::uint16_t type) {
  return type >= kApplicationId && type <= kExternalSenders;
}

void Extension::encode(TlsWriter& writer) const {
  writer.u16(type);
  writer.opaque(data);
}

Extension Extension::decode(TlsReader& reader) {
  Extension out;
  out.type = reader.u16();
  out.data = reader.opaque();
  return out;
}

// The result points into items, so appending to or changing the list can leave it dangling.
const Extension* ExtensionList::find(std::uint16_t type) const {
  for (const Extension& extension : items)
    if (extension.type == type) return &extension;
  return nullptr;
}

// Replacing in place keeps the position of the entry and so the encoded order of the list, which
// hashes and signatures over the bytes depend on.
void ExtensionList::set(Extension extension) {
  for (Extension& existing : items) {
    if (existing.type == extension.type) {
      existing = std::move(extension);
      return;
    }
  }
  items.push_back(std::move(extension));
}

void ExtensionList::encode(TlsWriter& writer) const { write_list(writer, items); }

ExtensionList ExtensionList::decode(TlsReader& reader) {
  ExtensionList out{read_list<Extension>(reader)};
  // find stops at the first match, so a second entry of a type would be carried along but never
  // seen. Comparing each entry with the later ones rules that out.
  for (std::size_t i = 0; i < out.items.size(); ++i)
    for (std::size_t j = i + 1; j < out.items.size(); ++j)
      if (out.items[i].type == out.items[j].type) fail_malformed("an extension list names one type twice");
  return out;
}

bool Capabilities::supports_extension(std::uint16_t type) const {
  return extension_type::is_default(type) || contains(extensions, type);
}

// Types 1 to 7 count as supported even when proposals is empty; 0 and anything from 8 up has to be
// listed.
bool Capabilities::supports_proposal(std::uint16_t type) const {
  return (type >= 1 && type <= 7) || contains(proposals, type);
}

// No credential type is implied: even a basic credential has to be listed.
bool Capabilities::supports_credential(std::uint16_t type) const { return contains(credentials, type); }

void Capabilities::encode(TlsWriter& writer) const {
  write_u16_list(writer, versions);
  write_u16_list(writer, cipher_suites);
  write_u16_list(writer, extensions);
  write_u16_list(writer, proposals);
  write_u16_list(writer, credentials);
}

Capabilities Capabilities::decode(TlsReader& reader) {
  Capabilities out;
  out.versions = read_u16_list(reader);
  out.cipher_suites = read_u16_list(reader);
  out.extensions = read_u16_list(reader);
  out.proposals = read_u16_list(reader);
  out.credentials = read_u16_list(reader);
  return out;
}

// An empty requirement list is met by any capabilities, since all_of is true on an empty range.
// Going through the supports_ methods lets a requirement for a default type pass although the leaf
// does not list it.
bool RequiredCapabilities::satisfied_by(const Capabilities& capabilities) const {
  return std::all_of(extension_types.begin(), extension_types.end(),
                     [&](std::uint16_t t) { return capabilities.supports_extension(t); }) &&
         std::all_of(proposal_types.begin(), proposal_types.end(),
                     [&](std::uint16_t t) { return capabilities.supports_proposal(t); }) &&
         std::all_of(credential_types.begin(), credential_types.end(),
                     [&](std::uint16_t t) { return capabilities.supports_credential(t); });
}

void RequiredCapabilities::encode(TlsWriter& writer) const {
  write_u16_list(writer, extension_types);
  write_u16_list(writer, proposal_types);
  write_u16_list(writer, credential_types);
}

RequiredCapabilities RequiredCapabilities::decode(TlsReader& reader) {
  RequiredCapabilities out;
  out.extension_types = read_u16_list(reader);
  out.proposal_types = read_u16_list(reader);
  out.credential_types = read_u16_list(reader);
  return out;
}

// An absent extension gives nullopt, whereas one that is present but does not decode throws, so
// callers can tell the two apart.
std::optional<RequiredCapabilities> required_capabilities(const ExtensionList& extensions) {
  const Extension* extension = extensions.find(extension_type::kRequiredCapabilities);
  if (extension == nullptr) return std::nullopt;
  return tls_decode<RequiredCapabilities>(extension->data);
}

// The duplicate check of decode is repeated here because a list can also be assembled in code,
// without ever being decoded.
void validate_group_context_extensions(const ExtensionList& extensions) {
  const std::vector<Extension>& items = extensions.items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::uint16_t type = items[i].type;
    for (std::size_t j = i + 1; j < items.size(); ++j)
      require_valid(items[j].type != type, "the extension list names one type twice");
    if (type == extension_type::kApplicationId || type == extension_type::kRatchetTree ||
        type == extension_type::kExternalPub) {
      char text[64];
      std::snprintf(text, sizeof text, "extension type 0x%04x does not belong in a group context",
                    static_cast<unsigned>(type));
      fail_invalid(text);
    }
  }
  // The decoded value is dropped, as only the success of decoding matters. Any MlsError is turned
  // into an Invalid one, and a list without the extension passes.
  try {
    required_capabilities(extensions);
  } catch (const MlsError&) {
    fail_invalid("the required_capabilities extension does not decode");
  }
}

void Lifetime::encode(TlsWriter& writer) const {
  writer.u64(not_before);
  writer.u64(not_after);
}

Lifetime Lifetime::decode(TlsReader& reader) {
  Lifetime out;
  out.not_before = reader.u64();
  out.not_after = reader.u64();
  return out;
}

Credential Credential::basic(Bytes identity) {
  Credential out;
  out.type = credential_type::kBasic;
  out.identity = std::move(identity);
  return out;
}

// Only the field that belongs to the type is written; content in the other one is left out. For an
// unknown type the failure comes after the type is already in the writer, so the output must be
// discarded.
void Credential::encode(TlsWriter& writer) const {
  writer.u16(type);
  switch (type) {
    case credential_type::kBasic:
      writer.opaque(identity);
      break;
    case credential_type::kX509:
      write_opaque_list(writer, certificates);
      break;
    default:
      fail_malformed("credential of an unknown type");
  }
}

// An unknown type cannot be skipped, because the layout and length of what follows it are not
// known.
Credential Credential::decode(TlsReader& reader) {
  Credential out;
  out.type = reader.u16();
  switch (out.type) {
    case credential_type::kBasic:
      out.identity = reader.opaque();
      break;
    case credential_type::kX509:
      out.certificates = read_opaque_list(reader);
      break;
    default:
      fail_malformed("credential of an unknown type");
  }
  return out;
}

}  // namespace velaro::mls
