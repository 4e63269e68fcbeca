#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"

namespace velaro::mls {

class TlsReader;
class TlsWriter;

namespace extension_type {
inline constexpr std::uint16_t kApplicationId = 0x0001;
inline constexpr std::uint16_t kRatchetTree = 0x0002;
inline constexpr std::uint16_t kRequiredCapabilities = 0x0003;
inline constexpr std::uint16_t kExternalPub = 0x0004;
inline constexpr std::uint16_t kExternalSenders = 0x0005;
// The types every client supports without listing them in its capabilities.
bool is_default(std::uint16_t type);
}  // namespace extension_type

namespace credential_type {
inline constexpr std::uint16_t kBasic = 0x0001;
inline constexpr std::uint16_t kX509 = 0x0002;
}  // namespace credential_type

struct Extension {
  std::uint16_t type = 0;
  Bytes data;

  void encode(TlsWriter& writer) const;
  static Extension decode(TlsReader& reader);
  bool operator==(const Extension&) const = default;
};

// An extension list; at most one extension of each type.
struct ExtensionList {
  std::vector<Extension> items;

  const Extension* find(std::uint16_t type) const;
  // Replaces an extension of the same type or appends.
  void set(Extension extension);

  void encode(TlsWriter& writer) const;
  static ExtensionList decode(TlsReader& reader);
  bool operator==(const ExtensionList&) const = default;
};

struct Capabilities {
  std::vector<std::uint16_t> versions;
  std::vector<std::uint16_t> cipher_suites;
  std::vector<std::uint16_t> extensions;
  std::vector<std::uint16_t> proposals;
  std::vector<std::uint16_t> credentials;

  bool supports_extension(std::uint16_t type) const;
  bool supports_proposal(std::uint16_t type) const;
  bool supports_credential(std::uint16_t type) const;

  void encode(TlsWriter& writer) const;
  static Capabilities decode(TlsReader& reader);
  bool operator==(const Capabilities&) const = default;
};

struct RequiredCapabilities {
  std::vector<std::uint16_t> extension_types;
  std::vector<std::uint16_t> proposal_types;
  std::vector<std::uint16_t> credential_types;

  bool satisfied_by(const Capabilities& capabilities) const;

  void encode(TlsWriter& writer) const;
  static RequiredCapabilities decode(TlsReader& reader);
  bool operator==(const RequiredCapabilities&) const = default;
};

// The required-capabilities extension of a list, decoded, if there is one.
std::optional<RequiredCapabilities> required_capabilities(const ExtensionList& extensions);

// The rules of a list meant for a group context: one extension of each type,
// none of the types that belong in leaves or group info, and a
// required-capabilities extension that decodes. Fails with an Invalid MlsError.
void validate_group_context_extensions(const ExtensionList& extensions);

struct Lifetime {
  std::uint64_t not_before = 0;
  std::uint64_t not_after = 0;

  bool covers(std::uint64_t now) const { return not_before <= now && now <= not_after; }

  void encode(TlsWriter& writer) const;
  static Lifetime decode(TlsReader& reader);
  bool operator==(const Lifetime&) const = default;
};

struct Credential {
  std::uint16_t type = credential_type::kBasic;
  Bytes identity;                   // basic
  std::vector<Bytes> certificates;  // x509, end-entity first

  static Credential basic(Bytes identity);

  void encode(TlsWriter& writer) const;
  static Credential decode(TlsReader& reader);
  bool operator==(const Credential&) const = default;
};

}  // namespace velaro::mls
