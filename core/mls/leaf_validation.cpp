/*
 * Checks leaf nodes, singly and across a whole tree. validate_leaf_node applies the rules that one
 * leaf can answer for, while check_tree_capabilities compares the leaves with each other; both use
 * check_group_support for what the group's extensions demand. Failures surface as exceptions, so
 * returning normally means the leaf or tree passed.
 */
#include "mls/leaf_validation.h"

#include <algorithm>
#include <exception>
#include <string>

#include "mls/mls_error.h"
#include "mls/suite.h"

namespace velaro::mls {

void check_identity(const IdentityValidator* validate, const Credential& credential, ByteView signature_key) {
  // Without a validator, given as a null pointer or an empty function, credentials pass unchecked.
  if (validate == nullptr || !*validate) return;
  try {
    (*validate)(credential, signature_key);
  } catch (const std::exception& refusal) {
    fail_invalid(std::string("credential refused: ") + refusal.what());
  }
}

namespace {

void check_group_support(const LeafNode& leaf, const ExtensionList& group_extensions) {
  // Empty when the group sets no required capabilities; its extensions are still checked below.
  if (const auto required = required_capabilities(group_extensions))
    require_valid(required->satisfied_by(leaf.capabilities),
                  "leaf node lacks a capability the group requires");
  for (const Extension& extension : group_extensions.items)
    require_valid(leaf.capabilities.supports_extension(extension.type),
                  "leaf node does not support a group context extension");
}

}  // namespace

// Needs two passes, since a leaf must support credential types that only later leaves use. With
// type 1 at leaf 0, a blank leaf 1 and type 2 at leaf 2, in_use becomes {1, 2}, and leaves 0 and 2
// must each support both.
void check_tree_capabilities(const RatchetTree& tree, const ExtensionList& group_extensions) {
  std::vector<std::uint16_t> in_use;
  for (LeafIndex index = 0; index < tree.leaf_count(); ++index)
    if (const LeafNode* leaf = tree.leaf(index))
      if (std::find(in_use.begin(), in_use.end(), leaf->credential.type) == in_use.end())
        in_use.push_back(leaf->credential.type);
  for (LeafIndex index = 0; index < tree.leaf_count(); ++index) {
    const LeafNode* leaf = tree.leaf(index);
    // Blank leaves have no member and so nothing to support.
    if (leaf == nullptr) continue;
    check_group_support(*leaf, group_extensions);
    for (std::uint16_t type : in_use)
      require_valid(leaf->capabilities.supports_credential(type),
                    "a member does not support a credential type in use");
  }
}

void validate_leaf_node(const LeafNode& leaf, const LeafNodeRules& rules) {
  require_valid(leaf.source == rules.source, "leaf node has the wrong source");
  require_valid(leaf.encryption_key.size() == kHpkeKeySize, "leaf encryption key is not 32 bytes");
  require_valid(leaf.signature_key.size() == kSignatureKeySize, "leaf signature key is not 32 bytes");
  require_valid(leaf.signature_valid(rules.binding), "leaf node signature does not verify");
  // Runs after the signature check, so the application is asked only about leaves whose signature
  // verifies under the key it is shown.
  check_identity(rules.validate_identity, leaf.credential, leaf.signature_key);

  if (rules.group_extensions != nullptr) check_group_support(leaf, *rules.group_extensions);

  require_valid(leaf.capabilities.supports_credential(leaf.credential.type),
                "leaf node does not list its own credential type");
  // Only key package leaves carry a lifetime on the wire; without `now` the check is skipped.
  if (leaf.source == LeafNodeSource::KeyPackage && rules.now)
    require_valid(leaf.lifetime.covers(*rules.now), "leaf node lifetime does not cover now");
  for (const Extension& extension : leaf.extensions.items)
    require_valid(leaf.capabilities.supports_extension(extension.type),
                  "leaf node carries an extension its capabilities do not list");
}

}  // namespace velaro::mls
