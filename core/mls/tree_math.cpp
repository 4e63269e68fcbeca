/*
 * Finds levels, children, parents and paths in the array form of a full binary tree by bit
 * operations alone, with no stored tree. The number of low one bits of an index is its level, and
 * a step up or down changes only the bits next to them. parent, sibling and direct_path also need
 * the leaf count, to know where the root is.
 */
#include "mls/tree_math.h"

#include "base/error.h"

namespace velaro::mls::tree_math {

std::uint32_t level(NodeIndex node) {
  std::uint32_t k = 0;
  while (((node >> k) & 1u) == 1u) ++k;
  return k;
}

std::uint32_t node_width(std::uint32_t leaf_count) { return leaf_count == 0 ? 0 : 2 * (leaf_count - 1) + 1; }

NodeIndex root(std::uint32_t leaf_count) {
  const std::uint32_t width = node_width(leaf_count);
  std::uint32_t k = 0;
  while ((width >> (k + 1)) > 0) ++k;
  // Eight leaves give width 15, so k is 3 and the root is 7; zero leaves give 0, the same as one
  // leaf.
  return (1u << k) - 1;
}

NodeIndex left(NodeIndex node) {
  const std::uint32_t k = level(node);
  if (k == 0) throw Panic("a leaf has no children");
  return node ^ (1u << (k - 1));
}

NodeIndex right(NodeIndex node) {
  const std::uint32_t k = level(node);
  if (k == 0) throw Panic("a leaf has no children");
  return node ^ (3u << (k - 1));
}

NodeIndex parent(NodeIndex node, std::uint32_t leaf_count) {
  if (node == root(leaf_count)) throw Panic("the root has no parent");
  const std::uint32_t k = level(node);
  const std::uint32_t b = (node >> (k + 1)) & 1u;
  // Node 5 has level 1 and b is 1, so 5 | 2 is 7 and clearing bit 2 gives 3.
  return (node | (1u << k)) ^ (b << (k + 1));
}

NodeIndex sibling(NodeIndex node, std::uint32_t leaf_count) {
  const NodeIndex p = parent(node, leaf_count);
  return node < p ? right(p) : left(p);
}

std::vector<NodeIndex> direct_path(NodeIndex node, std::uint32_t leaf_count) {
  std::vector<NodeIndex> path;
  const NodeIndex top = root(leaf_count);
  while (node != top) {
    node = parent(node, leaf_count);
    path.push_back(node);
  }
  return path;
}

bool in_subtree(NodeIndex node, NodeIndex ancestor) {
  const std::uint32_t k = level(ancestor);
  const NodeIndex span = (1u << k) - 1;  // nodes on each side of the head
  return node + span >= ancestor && node <= ancestor + span;
}

NodeIndex common_ancestor(NodeIndex a, NodeIndex b) {
  // Climb from the lower node until its subtree holds the other.
  NodeIndex node = level(a) >= level(b) ? a : b;
  const NodeIndex other = node == a ? b : a;
  while (!in_subtree(other, node)) {
    const std::uint32_t k = level(node);
    // The same step as in parent, without its root check, as no leaf count is known here.
    node = (node | (1u << k)) ^ (((node >> (k + 1)) & 1u) << (k + 1));
  }
  return node;
}

}  // namespace velaro::mls::tree_math
