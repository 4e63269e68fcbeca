#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "mls/leaf_node.h"
#include "mls/tree_math.h"

namespace velaro::mls {

class TlsReader;
class TlsWriter;

using tree_math::LeafIndex;
using tree_math::NodeIndex;

using Node = std::variant<LeafNode, ParentNode>;

// A node of a leaf's filtered direct path and the child of it that lies on the
// leaf's copath.
struct PathStep {
  NodeIndex node;
  NodeIndex copath_child;
};

// The public ratchet tree of a group: a full binary tree in array form whose
// nodes are blank or hold a leaf or parent node. Tree hashes are cached per
// node and dropped along the path of every change. A leaf may carry a note
// of the application's (what its credential was checked to say), which goes
// when the leaf changes; notes are never part of the tree's encoding.
class RatchetTree {
 public:
  RatchetTree() = default;
  explicit RatchetTree(LeafNode first_leaf);

  std::uint32_t leaf_count() const { return static_cast<std::uint32_t>((nodes_.size() + 1) / 2); }
  std::uint32_t node_count() const { return static_cast<std::uint32_t>(nodes_.size()); }

  bool blank(NodeIndex node) const { return !nodes_[node].has_value(); }
  const LeafNode* leaf(LeafIndex leaf) const;
  const ParentNode* parent(NodeIndex node) const;
  // The HPKE public key of a non-blank node.
  const Bytes& encryption_key(NodeIndex node) const;

  void set_leaf(LeafIndex leaf, LeafNode value);
  void set_parent(NodeIndex node, ParentNode value);
  void blank_node(NodeIndex node);
  void blank_direct_path(LeafIndex leaf);

  // Add: the leftmost blank leaf (the tree grows when there is none), marked
  // unmerged at every non-blank ancestor.
  LeafIndex add_leaf(LeafNode value);
  // Update: the new leaf, its direct path blanked.
  void update_leaf(LeafIndex leaf, LeafNode value);
  // Remove: the leaf and its direct path blanked, the tree truncated.
  void remove_leaf(LeafIndex leaf);

  // Resolution of a node, leaves in `excluded` left out (new members of a commit).
  std::vector<NodeIndex> resolution(NodeIndex node, const std::vector<LeafIndex>& excluded = {}) const;
  std::vector<PathStep> filtered_path(LeafIndex leaf) const;
  std::vector<NodeIndex> direct_path(LeafIndex leaf) const;

  const Bytes& node_hash(NodeIndex node) const;
  const Bytes& tree_hash() const { return node_hash(tree_math::root(leaf_count())); }
  // The parent hash of `node` with copath child `sibling`: its key, its
  // parent_hash and the original tree hash of the sibling.
  Bytes parent_hash(NodeIndex node, NodeIndex sibling) const;

  // Structural checks of a received tree; each fails with an Invalid MlsError.
  void check_parent_hashes() const;
  void check_unmerged_leaves() const;
  void check_unique_keys() const;

  std::optional<LeafIndex> find_leaf(const LeafNode& value) const;

  // Null for a leaf without a note. Noting is allowed on a const tree: a
  // note only remembers what the leaf's bytes already decide.
  const Bytes* leaf_note(LeafIndex leaf) const;
  void note_leaf(LeafIndex leaf, Bytes note) const;

  void encode(TlsWriter& writer) const;
  static RatchetTree decode(TlsReader& reader);
  // Every node's hash (computed first where missing) and the leaf notes, as
  // a saved state keeps them after the tree; read back onto the decoded
  // tree, so that loading a state hashes nothing again. Malformed MlsErrors
  // for a count or size that does not fit the tree.
  void encode_remembered(TlsWriter& writer) const;
  void decode_remembered(TlsReader& reader);
  bool operator==(const RatchetTree& other) const { return nodes_ == other.nodes_; }

 private:
  void changed(NodeIndex node);
  void truncate();
  // The tree hash of a subtree with the given leaves blanked and dropped from
  // every unmerged list.
  Bytes hash_without(NodeIndex node, const std::vector<LeafIndex>& removed) const;
  Bytes hash_parent_input(const std::optional<ParentNode>& value, ByteView left_hash,
                          ByteView right_hash) const;
  bool parent_hash_valid_from(NodeIndex node, NodeIndex child, NodeIndex sibling) const;

  void resize(std::size_t width);

  std::vector<std::optional<Node>> nodes_;
  mutable std::vector<Bytes> hashes_;  // empty where not computed yet
  mutable std::vector<Bytes> notes_;   // by leaf; empty for none
};

}  // namespace velaro::mls
