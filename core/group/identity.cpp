/*
 * Builds and checks the credential that ties a member's leaf key to an account. The chain has two
 * links: the SID must derive from the identity key, and that key must have signed a certificate
 * over the leaf's signature key. This member's own credential passes through the same check as
 * everyone else's.
 */
#include "group/identity.h"

#include "account/identity_id.h"
#include "account/signatures.h"
#include "account/signed_text.h"
#include "base/checked_int.h"
#include "base/error.h"
#include "base/error_texts.h"
#include "crypto/ed25519.h"

namespace velaro::group {

pb::GroupIdentity encode_mls_identity(const MlsIdentity& identity) {
  require_non_negative(identity.dk_created, "dk_created");
  return {identity.sid, identity.ik_pub, identity.dk_created, identity.dk_cert_sig};
}

OwnCredential encode_group_identity(ByteView dk_seed, const pb::GroupIdentity& identity) {
  if (dk_seed.size() != crypto::kEd25519SeedSize)
    throw Error(texts::wrong_length_32("Ed25519 种子", dk_seed.size()));
  OwnCredential own{protobuf::encode(identity), crypto::ed25519_public_from_seed(dk_seed)};
  // Run on the member's own data so that a seed and certificate that do not belong together fail
  // here rather than at the other members.
  check_member_dk_cert(kBasicCredential, own.identity, own.signature_key);
  return own;
}

pb::GroupIdentity verify_credential(std::uint16_t credential_type, ByteView identity) {
  if (credential_type != kBasicCredential) throw Error("凭证类型不对");
  auto decoded = protobuf::decode<pb::GroupIdentity>(identity);
  if (!decoded) throw Error("凭证格式错误");
  // Ties the claimed SID to the key; without this, a signature by `ik_pub` would prove nothing
  // about the SID.
  if (account::identity_id_of(decoded->ik_pub) != decoded->sid) throw Error("SID 与 IK 不符");
  return std::move(*decoded);
}

pb::GroupIdentity check_member_dk_cert(std::uint16_t credential_type, ByteView identity,
                                       ByteView signature_key) {
  pb::GroupIdentity member = verify_credential(credential_type, identity);
  if (member.dk_created < 0) throw Error("DK 证书时间超出范围");
  account::ed25519_verify(member.ik_pub, "DK 证书",
                          account::dk_cert_text(member.sid, signature_key, member.dk_created),
                          member.dk_cert_sig);
  return member;
}

}  // namespace velaro::group
