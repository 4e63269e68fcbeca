#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "base/bytes.h"
#include "protobuf/record.h"
#include "wire/group_records.h"

// A member's group credential: an MLS basic credential whose identity bytes
// name the sub-account (SID and identity key) and carry the identity key's
// certificate of the device key that signs the member's leaf.
namespace velaro::group {

inline constexpr std::uint16_t kBasicCredential = 0x0001;

namespace pb {

struct GroupIdentity {
  std::string sid;
  Bytes ik_pub;
  std::int64_t dk_created = 0;
  Bytes dk_cert_sig;
  static constexpr auto fields() {
    return std::tuple{protobuf::field(1, &GroupIdentity::sid), protobuf::field(2, &GroupIdentity::ik_pub),
                      protobuf::field(3, &GroupIdentity::dk_created),
                      protobuf::field(4, &GroupIdentity::dk_cert_sig)};
  }
  bool operator==(const GroupIdentity&) const = default;
};

}  // namespace pb

// Fails with "dk_created 不能为负数".
pb::GroupIdentity encode_mls_identity(const MlsIdentity& identity);

// The member's own credential, checked against the device key of the seed.
struct OwnCredential {
  Bytes identity;       // the encoded GroupIdentity: the basic credential's identity bytes
  Bytes signature_key;  // the device key's public key
};

// Fails with the seed-length text, then with the texts of check_member_dk_cert
// (an identity whose certificate names another device key fails here).
OwnCredential encode_group_identity(ByteView dk_seed, const pb::GroupIdentity& identity);

// A credential on its own: "凭证类型不对", "凭证格式错误", "SID 与 IK 不符".
pb::GroupIdentity verify_credential(std::uint16_t credential_type, ByteView identity);

// verify_credential, then "DK 证书时间超出范围" and the signature texts of
// "DK 证书" for the device-key certificate of `signature_key`, which is always
// the key that the MLS structure carries, never one from the credential.
pb::GroupIdentity check_member_dk_cert(std::uint16_t credential_type, ByteView identity,
                                       ByteView signature_key);

}  // namespace velaro::group
