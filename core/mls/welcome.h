/*
 * Data types for bringing new members into a group, each with a matching encode and decode. A
 * Welcome holds one encrypted group info for all its new members and a list of entries with
 * encrypted group secrets, one per member. Decrypted, these become a GroupInfo, which is signed,
 * and a GroupSecrets, which has no signature of its own.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "base/secret_bytes.h"
#include "mls/extensions.h"
#include "mls/group_context.h"
#include "mls/hpke.h"
#include "mls/proposal.h"

namespace velaro::mls {

class TlsReader;
class TlsWriter;

struct GroupInfo {
  GroupContext group_context;
  ExtensionList extensions;
  Bytes confirmation_tag;
  std::uint32_t signer = 0;
  Bytes signature;

  void sign(ByteView signature_seed);
  bool signature_valid(ByteView signature_key) const;

  void encode(TlsWriter& writer) const;
  static GroupInfo decode(TlsReader& reader);
  bool operator==(const GroupInfo&) const = default;

 private:
  void encode_content(TlsWriter& writer) const;
};

struct GroupSecrets {
  SecretBytes joiner_secret;
  // Empty when there is no path secret to hand over; the encoding then has only a zero presence
  // byte.
  std::optional<SecretBytes> path_secret;
  std::vector<PreSharedKeyId> psks;

  void encode(TlsWriter& writer) const;
  static GroupSecrets decode(TlsReader& reader);
};

struct EncryptedGroupSecrets {
  Bytes new_member;  // KeyPackageRef
  HpkeCiphertext encrypted_group_secrets;

  void encode(TlsWriter& writer) const;
  static EncryptedGroupSecrets decode(TlsReader& reader);
  bool operator==(const EncryptedGroupSecrets&) const = default;
};

struct Welcome {
  // The default serves a Welcome built locally; decode replaces it with the value read.
  std::uint16_t cipher_suite = kCipherSuite;
  std::vector<EncryptedGroupSecrets> secrets;
  Bytes encrypted_group_info;

  void encode(TlsWriter& writer) const;
  static Welcome decode(TlsReader& reader);
  bool operator==(const Welcome&) const = default;
};

}  // namespace velaro::mls
