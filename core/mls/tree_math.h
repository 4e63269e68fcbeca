#pragma once

#include <cstdint>
#include <vector>

// Index arithmetic of the left-balanced binary trees of MLS, in their array
// form: leaf i is node 2i, parents are the odd nodes. Trees are always full
// (a power of two leaves), so a node's subtree never depends on the tree size.
namespace velaro::mls::tree_math {

using NodeIndex = std::uint32_t;
using LeafIndex = std::uint32_t;

inline NodeIndex leaf_node(LeafIndex leaf) { return 2 * leaf; }
inline LeafIndex node_leaf(NodeIndex node) { return node / 2; }
inline bool is_leaf(NodeIndex node) { return node % 2 == 0; }

std::uint32_t level(NodeIndex node);
std::uint32_t node_width(std::uint32_t leaf_count);
NodeIndex root(std::uint32_t leaf_count);
NodeIndex left(NodeIndex node);
NodeIndex right(NodeIndex node);
NodeIndex parent(NodeIndex node, std::uint32_t leaf_count);
NodeIndex sibling(NodeIndex node, std::uint32_t leaf_count);

// Leaf to root, without the node itself.
std::vector<NodeIndex> direct_path(NodeIndex node, std::uint32_t leaf_count);
// Whether `node` lies in the subtree headed by `ancestor` (itself included).
bool in_subtree(NodeIndex node, NodeIndex ancestor);
// The lowest node whose subtree holds both nodes.
NodeIndex common_ancestor(NodeIndex a, NodeIndex b);

}  // namespace velaro::mls::tree_math
