// tree-math, tree-validation, tree-operations and treekem: the ratchet tree,
// its hashes and TreeKEM update paths.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "mls/commit.h"
#include "mls/group_context.h"
#include "mls/hpke.h"
#include "mls/proposal.h"
#include "mls/ratchet_tree.h"
#include "mls/signer.h"
#include "mls/suite.h"
#include "mls/tls_codec.h"
#include "mls/tree_math.h"
#include "mls/treekem.h"
#include "vector_formats.h"

namespace velaro::mls::vectors {

namespace tm = tree_math;

namespace {

// The vectors write null where a node has no such relative, so a missing index must compare as
// null and not as 0.
Json optional_index(bool present, std::uint32_t value) { return present ? Json(value) : Json(nullptr); }

}  // namespace

// Compares the index arithmetic with the vectors node by node. With 4 leaves there are 7 nodes and
// the root is 3; node 0 has parent 1 and sibling 2, and node 3 has children 1 and 5.
void run_tree_math(const Json& test) {
  const std::uint32_t leaves = test.at("n_leaves");
  const std::uint32_t nodes = test.at("n_nodes");
  EXPECT_EQ(tm::node_width(leaves), nodes);
  EXPECT_EQ(tm::root(leaves), test.at("root").get<std::uint32_t>());
  for (std::uint32_t node = 0; node < nodes; ++node) {
    SCOPED_TRACE("node " + std::to_string(node));
    // These two flags keep left and right from being called on a leaf, and parent and sibling from
    // being called on the root, where they have no answer.
    const bool parent_node = !tm::is_leaf(node);
    const bool has_parent = node != tm::root(leaves);
    EXPECT_EQ(optional_index(parent_node, parent_node ? tm::left(node) : 0), test.at("left")[node]);
    EXPECT_EQ(optional_index(parent_node, parent_node ? tm::right(node) : 0), test.at("right")[node]);
    EXPECT_EQ(optional_index(has_parent, has_parent ? tm::parent(node, leaves) : 0), test.at("parent")[node]);
    EXPECT_EQ(optional_index(has_parent, has_parent ? tm::sibling(node, leaves) : 0),
              test.at("sibling")[node]);
  }
}

void run_tree_validation(const Json& test) {
  const RatchetTree tree = tls_decode<RatchetTree>(field(test, "tree"));
  const Bytes group_id = field(test, "group_id");
  // The loop uses the node index on the JSON arrays, so a different node count has to stop the
  // test here.
  ASSERT_EQ(test.at("tree_hashes").size(), tree.node_count());
  for (NodeIndex node = 0; node < tree.node_count(); ++node) {
    SCOPED_TRACE("node " + std::to_string(node));
    EXPECT_EQ(hex_of(tree.node_hash(node)), test.at("tree_hashes")[node].get<std::string>());
    EXPECT_EQ(Json(tree.resolution(node)), test.at("resolutions")[node]);
  }
  EXPECT_NO_THROW(tree.check_parent_hashes());
  EXPECT_NO_THROW(tree.check_unmerged_leaves());
  EXPECT_NO_THROW(tree.check_unique_keys());
  for (LeafIndex leaf = 0; leaf < tree.leaf_count(); ++leaf) {
    // A blank leaf gives a null pointer and has no signature to check. The signature is bound to
    // the group and the leaf index, so a leaf moved to another place would not verify.
    if (const LeafNode* value = tree.leaf(leaf)) {
      EXPECT_TRUE(value->signature_valid({group_id, leaf})) << "leaf " << leaf;
    }
  }
}

void run_tree_operations(const Json& test) {
  RatchetTree tree = tls_decode<RatchetTree>(field(test, "tree_before"));
  // Hashing before the change also means that a node hash kept from this call and not renewed
  // would show up in tree_hash_after.
  EXPECT_EQ(hex_of(tree.tree_hash()), test.at("tree_hash_before").get<std::string>());
  const Proposal proposal = tls_decode<Proposal>(field(test, "proposal"));
  const LeafIndex sender = test.at("proposal_sender");
  // Just an update needs the sender, whose leaf it replaces: an add finds its own place and a
  // remove names its leaf. FAIL returns at once, so the tree is not compared after an unexpected
  // type.
  if (const auto* add = proposal.as<Add>())
    tree.add_leaf(add->key_package.leaf_node);
  else if (const auto* update = proposal.as<Update>())
    tree.update_leaf(sender, update->leaf_node);
  else if (const auto* remove = proposal.as<Remove>())
    tree.remove_leaf(remove->removed);
  else
    FAIL() << "unexpected proposal type " << proposal.type();
  EXPECT_EQ(hex_of(tls_encode(tree)), test.at("tree_after").get<std::string>());
  EXPECT_EQ(hex_of(tree.tree_hash()), test.at("tree_hash_after").get<std::string>());
}

namespace {

struct TreeKemCase {
  // A reference, so the JSON object has to outlive the case.
  const Json& test;
  RatchetTree tree;
  Bytes group_id;

  // The private keys a member holds: its leaf key and the keys of its path secrets.
  TreePrivateKeys keys_of(const Json& member) const {
    TreePrivateKeys keys;
    // The leaf key is given directly, but for the nodes above it the vectors hold path secrets.
    // Each of those is turned into a node secret and then into the node's HPKE key pair.
    keys.set(tm::leaf_node(member.at("index")), SecretBytes::copy_of(field(member, "encryption_priv")));
    for (const Json& entry : member.at("path_secrets")) {
      const SecretBytes node_secret = derive_secret(field(entry, "path_secret"), "node");
      keys.set(entry.at("node"), hpke_derive_key_pair(node_secret).private_key);
    }
    return keys;
  }

  // Path secrets are encrypted under this context, which contains the tree hash after the path is
  // merged. Passing the old tree would give other bytes, and decryption would fail.
  Bytes context_after(const RatchetTree& after) const {
    GroupContext context;
    context.group_id = group_id;
    context.epoch = test.at("epoch");
    context.tree_hash = after.tree_hash();
    context.confirmed_transcript_hash = field(test, "confirmed_transcript_hash");
    return tls_encode(context);
  }

  // Merges a path into a copy of the tree and checks it at every other member.
  RatchetTree merged(LeafIndex sender, const UpdatePath& path) const {
    // Works on a copy, so each path starts from the same original tree.
    RatchetTree after = tree;
    EXPECT_TRUE(path.leaf_node.signature_valid({group_id, sender}));
    merge_update_path(after, sender, path);
    return after;
  }
};

}  // namespace

void run_treekem(const Json& test) {
  TreeKemCase fixture{test, tls_decode<RatchetTree>(field(test, "ratchet_tree")), field(test, "group_id")};
  const Json& members = test.at("leaves_private");

  for (const Json& update : test.at("update_paths")) {
    const LeafIndex sender = update.at("sender");
    SCOPED_TRACE("update path from leaf " + std::to_string(sender));
    const UpdatePath path = tls_decode<UpdatePath>(field(update, "update_path"));
    const RatchetTree after = fixture.merged(sender, path);
    EXPECT_EQ(hex_of(after.tree_hash()), update.at("tree_hash_after").get<std::string>());
    const Bytes context = fixture.context_after(after);
    for (const Json& member : members) {
      // The index is read from the entry because the list covers the members with private keys,
      // and its positions need not match the leaves.
      const LeafIndex index = member.at("index");
      if (index == sender) continue;
      // Built anew for each path, so keys learned from one update cannot help with another.
      TreePrivateKeys keys = fixture.keys_of(member);
      const SecretBytes commit_secret = decrypt_update_path(after, keys, index, sender, path, context, {});
      EXPECT_EQ(hex_of(commit_secret), update.at("commit_secret").get<std::string>());
      // The expected path secret belongs at the common ancestor and leads to the same key.
      const Bytes expected = hex(update.at("path_secrets")[index].get<std::string>());
      // For leaves 0 and 1, which are nodes 0 and 2, this is node 1; for leaves 0 and 3, nodes 0
      // and 6, it is node 3.
      const NodeIndex ancestor = tm::common_ancestor(tm::leaf_node(index), tm::leaf_node(sender));
      EXPECT_EQ(hpke_derive_key_pair(derive_secret(expected, "node")).public_key,
                after.encryption_key(ancestor));
    }
  }

  // Every member with private keys makes a path of its own; the others follow it.
  for (const Json& committer : members) {
    const LeafIndex sender = committer.at("index");
    SCOPED_TRACE("own path from leaf " + std::to_string(sender));
    const Signer signer = Signer::from_seed(field(committer, "signature_priv"));
    RatchetTree own = fixture.tree;
    TreePrivateKeys own_keys = fixture.keys_of(committer);
    // The order matters: preparing the path puts the new keys into own, the context then takes the
    // hash of that tree, and only then can the path secrets be encrypted under it.
    const PreparedPath prepared =
        prepare_update_path(own, own_keys, sender, *own.leaf(sender), signer, fixture.group_id);
    const Bytes context = fixture.context_after(own);
    const UpdatePath path = encrypt_update_path(own, sender, prepared, context, {});
    // The path goes through the codec before it is merged, as it would for a receiver. The merged
    // tree must then reach the same hash as the committer's own tree.
    const RatchetTree after = fixture.merged(sender, tls_decode<UpdatePath>(tls_encode(path)));
    EXPECT_EQ(hex_of(after.tree_hash()), hex_of(own.tree_hash()));
    EXPECT_NO_THROW(after.check_parent_hashes());
    for (const Json& member : members) {
      const LeafIndex index = member.at("index");
      if (index == sender) continue;
      TreePrivateKeys keys = fixture.keys_of(member);
      // Each of the other members has to arrive at the committer's commit secret, whichever
      // ancestor it shares with the committer.
      EXPECT_EQ(hex_of(decrypt_update_path(after, keys, index, sender, path, context, {})),
                hex_of(prepared.commit_secret));
    }
  }
}

}  // namespace velaro::mls::vectors
