#include "group/member_credentials.h"

#include <vector>

#include "base/error.h"
#include "base/error_texts.h"
#include "crypto/ed25519.h"

namespace velaro::group {

pb::GroupIdentity verify_credential(const mls::Credential& credential) {
  return verify_credential(credential.type, credential.identity);
}

pb::GroupIdentity check_member_dk_cert(const mls::Credential& credential, ByteView signature_key) {
  return check_member_dk_cert(credential.type, credential.identity, signature_key);
}

mls::Signer make_signer(ByteView dk_seed) {
  if (dk_seed.size() != crypto::kEd25519SeedSize)
    throw Error(texts::wrong_length_32("Ed25519 种子", dk_seed.size()));
  return mls::Signer::from_seed(dk_seed);
}

OwnMember own_member(ByteView dk_seed, const pb::GroupIdentity& identity) {
  OwnCredential own = encode_group_identity(dk_seed, identity);
  return {make_signer(dk_seed), mls::Credential::basic(std::move(own.identity))};
}

MemberTable members_by_sid(const mls::RatchetTree& tree) {
  std::vector<LeafView> leaves;
  for (mls::LeafIndex index = 0; index < tree.leaf_count(); ++index) {
    const mls::LeafNode* leaf = tree.leaf(index);
    if (leaf == nullptr) continue;
    leaves.push_back({index, leaf->credential.type, leaf->credential.identity, leaf->signature_key});
  }
  return members_by_sid(leaves);
}

}  // namespace velaro::group
