#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "base/bytes.h"
#include "mls/extensions.h"
#include "mls/leaf_node.h"
#include "mls/ratchet_tree.h"

namespace velaro::mls {

// The application's check of a credential against the signature key it comes
// with; it throws (any exception) to refuse. Called for every credential that
// enters a group: key packages that are added, leaves of a tree being joined,
// Update proposals and the new leaf of a commit's path.
using IdentityValidator = std::function<void(const Credential&, ByteView signature_key)>;

// The checks of a leaf node that do not need the rest of the tree.
struct LeafNodeRules {
  LeafNodeSource source = LeafNodeSource::KeyPackage;
  LeafNodeGroupBinding binding;                     // for the update and commit sources
  const ExtensionList* group_extensions = nullptr;  // required capabilities and support
  std::optional<std::uint64_t> now;                 // lifetime check (key_package source)
  const IdentityValidator* validate_identity = nullptr;
};

// Fails with an Invalid MlsError naming the broken rule.
void validate_leaf_node(const LeafNode& leaf, const LeafNodeRules& rules);

// The capabilities that every leaf of a tree must have: those the group's
// extensions require and the credential types in use by any member.
void check_tree_capabilities(const RatchetTree& tree, const ExtensionList& group_extensions);

// Runs the application's identity check, turning its refusal into an Invalid MlsError.
void check_identity(const IdentityValidator* validate, const Credential& credential, ByteView signature_key);

}  // namespace velaro::mls
