#pragma once

#include "base/bytes.h"
#include "group/identity.h"
#include "group/member_table.h"
#include "mls/extensions.h"
#include "mls/ratchet_tree.h"
#include "mls/signer.h"

// The credential checks on the MLS layer's own structures.
namespace velaro::group {

pb::GroupIdentity verify_credential(const mls::Credential& credential);
pb::GroupIdentity check_member_dk_cert(const mls::Credential& credential, ByteView signature_key);

// The member's signer from its device-key seed: the seed-length text of
// "Ed25519 种子" for a seed of another length.
mls::Signer make_signer(ByteView dk_seed);

// The member's own signer and credential, checked against each other.
struct OwnMember {
  mls::Signer signer;
  mls::Credential credential;
};
OwnMember own_member(ByteView dk_seed, const pb::GroupIdentity& identity);

// members_by_sid over the tree's non-blank leaves.
MemberTable members_by_sid(const mls::RatchetTree& tree);

}  // namespace velaro::group
