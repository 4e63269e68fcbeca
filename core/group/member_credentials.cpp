/*
 * Applies the credential checks to the MLS layer's structures and remembers their results on the
 * tree. A SID that passed is kept as a note on its leaf; members_by_sid and member_sid read that
 * note first and run the certificate check only where it is missing, then write it.
 * note_checked_leaves fills in notes ahead of time from checks made elsewhere, which spares the
 * later lookups that work.
 */
#include "group/member_credentials.h"

#include <string_view>
#include <unordered_map>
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

namespace {

// A leaf without a note gives an empty view, which callers take to mean that it was not checked
// yet.
std::string_view noted_sid(const mls::RatchetTree& tree, mls::LeafIndex leaf) {
  const Bytes* note = tree.leaf_note(leaf);
  return note == nullptr ? std::string_view() : as_text(*note);
}

void note_sid(const mls::RatchetTree& tree, mls::LeafIndex leaf, std::string_view sid) {
  tree.note_leaf(leaf, to_bytes(as_bytes(sid)));
}

}  // namespace

MemberTable members_by_sid(const mls::RatchetTree& tree) {
  std::vector<LeafView> leaves;
  leaves.reserve(tree.leaf_count());
  for (mls::LeafIndex index = 0; index < tree.leaf_count(); ++index) {
    const mls::LeafNode* leaf = tree.leaf(index);
    // Blank leaves are skipped but still count in the numbering: with leaves 0 and 2 filled, the
    // views carry the indexes 0 and 2.
    if (leaf == nullptr) continue;
    leaves.push_back({index, leaf->credential.type, leaf->credential.identity, leaf->signature_key,
                      noted_sid(tree, index)});
  }
  return members_by_sid(leaves,
                        [&](std::uint32_t index, const std::string& sid) { note_sid(tree, index, sid); });
}

std::string member_sid(const mls::RatchetTree& tree, mls::LeafIndex index) {
  if (const std::string_view noted = noted_sid(tree, index); !noted.empty()) return std::string(noted);
  // The index has to name a non-blank leaf, since the pointer is dereferenced without a test.
  const mls::LeafNode& leaf = *tree.leaf(index);
  std::string sid = check_member_dk_cert(leaf.credential, leaf.signature_key).sid;
  note_sid(tree, index, sid);
  return sid;
}

void note_checked_leaves(const mls::RatchetTree& tree, const std::vector<CheckedLeaf>& checked) {
  if (checked.empty()) return;
  // Signature keys are unique within a tree.
  std::unordered_map<std::string_view, mls::LeafIndex> by_key;
  // Leaves are matched by key and not by index, as a CheckedLeaf does not say where in this tree
  // its node ended up.
  by_key.reserve(tree.leaf_count());
  for (mls::LeafIndex index = 0; index < tree.leaf_count(); ++index)
    if (const mls::LeafNode* leaf = tree.leaf(index)) by_key.emplace(as_text(leaf->signature_key), index);
  for (const CheckedLeaf& known : checked) {
    const auto found = by_key.find(as_text(known.leaf->signature_key));
    // The key alone is not enough: with a different credential, the known SID says nothing about
    // this leaf. Such a leaf stays without a note and is checked when it is next needed.
    if (found == by_key.end() || tree.leaf(found->second)->credential != known.leaf->credential) continue;
    note_sid(tree, found->second, known.sid);
  }
}

}  // namespace velaro::group
