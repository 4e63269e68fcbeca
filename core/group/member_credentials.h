#pragma once

#include <string>
#include <vector>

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

// A leaf's credential is checked once: the SID it passed with is noted on
// the leaf, where the group's saved state keeps it until the leaf changes.

// members_by_sid over the tree's non-blank leaves.
MemberTable members_by_sid(const mls::RatchetTree& tree);

// The SID of the credential of a non-blank leaf (check_member_dk_cert).
std::string member_sid(const mls::RatchetTree& tree, mls::LeafIndex leaf);

// A leaf node whose credential was checked elsewhere (an added key
// package's, the member's own leaf before a commit), and the SID it passed with.
struct CheckedLeaf {
  const mls::LeafNode* leaf = nullptr;
  std::string sid;
};
// Notes those SIDs on the leaves of `tree` with the same credential and
// signature key, all that the check depends on.
void note_checked_leaves(const mls::RatchetTree& tree, const std::vector<CheckedLeaf>& checked);

}  // namespace velaro::group
