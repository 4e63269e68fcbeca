/*
 * Keeps the group's ratchet tree as a flat array, with leaves at even indexes and parents at odd
 * ones, and empty optionals for blank nodes. Beside it run a cache of node hashes and one note per
 * leaf. Changes to a node clear the cached hashes from it up to the root, and node_hash fills them
 * again on demand. The check methods test a tree as a whole and throw an Invalid MlsError; decode
 * tests only the form, so a tree from outside needs them run separately.
 */
#include "mls/ratchet_tree.h"

#include <algorithm>

#include "mls/key_set.h"
#include "mls/mls_error.h"
#include "mls/suite.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

namespace tm = tree_math;

namespace {

// These bytes mark the node kind both in the hash inputs and in the encoded tree, so a change
// would alter every tree hash.
constexpr std::uint8_t kLeafType = 1;
constexpr std::uint8_t kParentType = 2;

bool subtree_holds_any(NodeIndex node, const std::vector<LeafIndex>& leaves) {
  return std::any_of(leaves.begin(), leaves.end(),
                     [&](LeafIndex leaf) { return tm::in_subtree(tm::leaf_node(leaf), node); });
}

bool contains(const std::vector<LeafIndex>& leaves, LeafIndex leaf) {
  return std::find(leaves.begin(), leaves.end(), leaf) != leaves.end();
}

}  // namespace

RatchetTree::RatchetTree(LeafNode first_leaf) {
  resize(1);
  nodes_[0] = std::move(first_leaf);
}

// Keeps the three arrays in step; a width of 7 nodes has 4 leaves and so 4 notes. The nodes that
// stay keep their hashes, which depend on their own subtree and not on the size of the tree. New
// nodes start blank and without a hash.
void RatchetTree::resize(std::size_t width) {
  nodes_.resize(width);
  hashes_.resize(width);
  notes_.resize((width + 1) / 2);
}

// Gives null both for a blank leaf and for an index past the end, so callers can pass an unchecked
// index.
const LeafNode* RatchetTree::leaf(LeafIndex leaf) const {
  const NodeIndex node = tm::leaf_node(leaf);
  if (node >= nodes_.size() || !nodes_[node]) return nullptr;
  return &std::get<LeafNode>(*nodes_[node]);
}

const ParentNode* RatchetTree::parent(NodeIndex node) const {
  if (node >= nodes_.size() || !nodes_[node]) return nullptr;
  return std::get_if<ParentNode>(&*nodes_[node]);
}

// The node must not be blank: at() catches an index out of range, but the optional is dereferenced
// without a test.
const Bytes& RatchetTree::encryption_key(NodeIndex node) const {
  const Node& value = *nodes_.at(node);
  if (const auto* leaf_value = std::get_if<LeafNode>(&value)) return leaf_value->encryption_key;
  return std::get<ParentNode>(value).encryption_key;
}

// A node's hash covers everything below it, so each ancestor is stale as well. Clearing up to the
// root keeps the rule that a cached hash has no cleared hash beneath it, which lets node_hash stop
// at the first cached one.
void RatchetTree::changed(NodeIndex node) {
  const NodeIndex top = tm::root(leaf_count());
  hashes_[node].clear();
  while (node != top) {
    node = tm::parent(node, leaf_count());
    hashes_[node].clear();
  }
}

void RatchetTree::set_leaf(LeafIndex leaf, LeafNode value) {
  const NodeIndex node = tm::leaf_node(leaf);
  nodes_.at(node) = std::move(value);
  // A note was made about the former leaf and must not pass to the new one.
  notes_[leaf].clear();
  changed(node);
}

void RatchetTree::set_parent(NodeIndex node, ParentNode value) {
  nodes_.at(node) = std::move(value);
  changed(node);
}

void RatchetTree::blank_node(NodeIndex node) {
  nodes_.at(node).reset();
  if (tm::is_leaf(node)) notes_[tm::node_leaf(node)].clear();
  changed(node);
}

std::vector<NodeIndex> RatchetTree::direct_path(LeafIndex leaf) const {
  return tm::direct_path(tm::leaf_node(leaf), leaf_count());
}

void RatchetTree::blank_direct_path(LeafIndex leaf) {
  for (NodeIndex node : direct_path(leaf)) nodes_[node].reset();
  // The blanked nodes are all ancestors of the leaf, so one walk up from it clears their hashes
  // too.
  changed(tm::leaf_node(leaf));
}

// Takes the leftmost blank leaf, or doubles the tree when none is free: 7 nodes become 15, and the
// new leaf is number 4. Each filled parent above lists the leaf as unmerged, because the new
// member does not know that parent's private key.
LeafIndex RatchetTree::add_leaf(LeafNode value) {
  LeafIndex leaf = 0;
  while (leaf < leaf_count() && !blank(tm::leaf_node(leaf))) ++leaf;
  if (leaf == leaf_count()) resize(nodes_.size() * 2 + 1);
  for (NodeIndex node : direct_path(leaf)) {
    if (!nodes_[node]) continue;
    auto& unmerged = std::get<ParentNode>(*nodes_[node]).unmerged_leaves;
    // Inserting at the upper bound keeps the list in the increasing order that
    // check_unmerged_leaves demands.
    unmerged.insert(std::upper_bound(unmerged.begin(), unmerged.end(), leaf), leaf);
  }
  // Comes after the edits to the parents, since it also clears the hashes those edits made stale.
  set_leaf(leaf, std::move(value));
  return leaf;
}

void RatchetTree::update_leaf(LeafIndex leaf, LeafNode value) {
  // The new leaf brings no new keys for the parents above it, so they are blanked.
  blank_direct_path(leaf);
  set_leaf(leaf, std::move(value));
}

void RatchetTree::remove_leaf(LeafIndex leaf) {
  blank_direct_path(leaf);
  blank_node(tm::leaf_node(leaf));
  truncate();
}

// Halves the tree while its right half has no filled leaf. With only leaf 0 left of four, the
// width goes from 7 to 3 to 1; the last leaf stays even if blank.
void RatchetTree::truncate() {
  while (leaf_count() > 1) {
    const std::uint32_t half = leaf_count() / 2;
    for (LeafIndex leaf = half; leaf < leaf_count(); ++leaf)
      if (!blank(tm::leaf_node(leaf))) return;
    resize((nodes_.size() - 1) / 2);
  }
}

// Finds the nodes whose keys together reach all members below a node: a filled node stands for
// itself plus its unmerged leaves, a blank parent for the resolutions of its children, and a blank
// leaf for nothing. If node 3 is blank, node 1 is filled with leaf 1 unmerged, node 5 is blank and
// only leaf 2 is filled under it, the result is 1, 2, 4. Exclusion drops leaves, not parents.
std::vector<NodeIndex> RatchetTree::resolution(NodeIndex node, const std::vector<LeafIndex>& excluded) const {
  std::vector<NodeIndex> out;
  auto visit = [&](auto&& self, NodeIndex at) -> void {
    if (nodes_[at]) {
      if (tm::is_leaf(at)) {
        if (!contains(excluded, tm::node_leaf(at))) out.push_back(at);
        return;
      }
      out.push_back(at);
      for (LeafIndex leaf : std::get<ParentNode>(*nodes_[at]).unmerged_leaves)
        if (!contains(excluded, leaf)) out.push_back(tm::leaf_node(leaf));
      return;
    }
    if (tm::is_leaf(at)) return;
    self(self, tm::left(at));
    self(self, tm::right(at));
  };
  visit(visit, node);
  return out;
}

// Lists the ancestors of the leaf from the bottom up, each with the child that is off the path. An
// ancestor is left out when that child resolves to nothing, as nobody there could receive its
// secret.
std::vector<PathStep> RatchetTree::filtered_path(LeafIndex leaf) const {
  std::vector<PathStep> steps;
  NodeIndex node = tm::leaf_node(leaf);
  const NodeIndex top = tm::root(leaf_count());
  while (node != top) {
    // Taken before node moves up, because the sibling belongs to the lower level.
    const NodeIndex sibling = tm::sibling(node, leaf_count());
    node = tm::parent(node, leaf_count());
    if (!resolution(sibling).empty()) steps.push_back({node, sibling});
  }
  return steps;
}

Bytes RatchetTree::hash_parent_input(const std::optional<ParentNode>& value, ByteView left_hash,
                                     ByteView right_hash) const {
  TlsWriter writer;
  writer.u8(kParentType);
  write_optional(writer, value);
  writer.opaque(left_hash);
  writer.opaque(right_hash);
  return hash(writer.bytes());
}

const Bytes& RatchetTree::node_hash(NodeIndex node) const {
  Bytes& cached = hashes_.at(node);
  // An empty entry means not computed yet; a real hash is never empty.
  if (!cached.empty()) return cached;
  if (tm::is_leaf(node)) {
    TlsWriter writer;
    writer.u8(kLeafType);
    writer.u32(tm::node_leaf(node));
    // A blank leaf is hashed too, as its index and a false flag, so its hash still depends on its
    // position.
    writer.boolean(nodes_[node].has_value());
    if (nodes_[node]) std::get<LeafNode>(*nodes_[node]).encode(writer);
    cached = hash(writer.bytes());
  } else {
    std::optional<ParentNode> value;
    if (nodes_[node]) value = std::get<ParentNode>(*nodes_[node]);
    Bytes computed = hash_parent_input(value, node_hash(tm::left(node)), node_hash(tm::right(node)));
    hashes_[node] = std::move(computed);
  }
  return hashes_[node];
}

// Computes the hash the subtree would have if the given leaves were blank and not listed as
// unmerged. Parts without such a leaf come from the cache; the rest is computed each time and not
// stored, since it does not describe the real tree.
Bytes RatchetTree::hash_without(NodeIndex node, const std::vector<LeafIndex>& removed) const {
  if (!subtree_holds_any(node, removed)) return node_hash(node);
  if (tm::is_leaf(node)) {
    TlsWriter writer;
    writer.u8(kLeafType);
    writer.u32(tm::node_leaf(node));
    // Must give the same bytes as node_hash does for a blank leaf.
    writer.boolean(false);
    return hash(writer.bytes());
  }
  std::optional<ParentNode> value;
  if (nodes_[node]) {
    value = std::get<ParentNode>(*nodes_[node]);
    std::erase_if(value->unmerged_leaves, [&](LeafIndex leaf) { return contains(removed, leaf); });
  }
  return hash_parent_input(value, hash_without(tm::left(node), removed),
                           hash_without(tm::right(node), removed));
}

// The hash that ties a parent to the node below it on the path. Leaves unmerged at this parent are
// taken out of the sibling's hash, so adding members later does not break the link. The node must
// be a filled parent.
Bytes RatchetTree::parent_hash(NodeIndex node, NodeIndex sibling) const {
  const ParentNode& value = *parent(node);
  TlsWriter writer;
  writer.opaque(value.encryption_key);
  writer.opaque(value.parent_hash);
  writer.opaque(hash_without(sibling, value.unmerged_leaves));
  return hash(writer.bytes());
}

// Tests whether some node in the child's resolution carries this parent's hash. The rest of that
// resolution must be exactly the parent's unmerged leaves under the child. Say node 3 and its
// child 1 both list leaf 1 as unmerged: the resolution of 1 is nodes 1 and 2, and if node 1 stores
// the hash, the rest is node 2, which matches leaf 1.
bool RatchetTree::parent_hash_valid_from(NodeIndex node, NodeIndex child, NodeIndex sibling) const {
  const Bytes expected = parent_hash(node, sibling);
  const std::vector<NodeIndex> found = resolution(child);
  std::vector<NodeIndex> unmerged;
  for (LeafIndex leaf : parent(node)->unmerged_leaves)
    if (tm::in_subtree(tm::leaf_node(leaf), child)) unmerged.push_back(tm::leaf_node(leaf));
  std::sort(unmerged.begin(), unmerged.end());

  for (NodeIndex candidate : found) {
    const Node& value = *nodes_[candidate];
    const Bytes* stored = nullptr;
    if (const auto* leaf_value = std::get_if<LeafNode>(&value)) {
      // A leaf from a key package or an Update has no parent hash, so only a Commit leaf can be
      // the link.
      if (leaf_value->source == LeafNodeSource::Commit) stored = &leaf_value->parent_hash;
    } else {
      stored = &std::get<ParentNode>(value).parent_hash;
    }
    if (stored == nullptr || *stored != expected) continue;
    std::vector<NodeIndex> rest;
    for (NodeIndex other : found)
      if (other != candidate) rest.push_back(other);
    // Both lists are sorted so that the comparison does not depend on the order of the resolution.
    std::sort(rest.begin(), rest.end());
    if (rest == unmerged) return true;
  }
  return false;
}

void RatchetTree::check_parent_hashes() const {
  for (NodeIndex node = 1; node < nodes_.size(); node += 2) {
    if (!nodes_[node]) continue;
    const NodeIndex left = tm::left(node);
    const NodeIndex right = tm::right(node);
    const int links = (parent_hash_valid_from(node, left, right) ? 1 : 0) +
                      (parent_hash_valid_from(node, right, left) ? 1 : 0);
    // Exactly one side may hold the link, the one the last commit through this node came from.
    // None or both fails.
    require_valid(links == 1, "a parent node is not parent-hash valid");
  }
}

void RatchetTree::check_unmerged_leaves() const {
  for (NodeIndex node = 1; node < nodes_.size(); node += 2) {
    const ParentNode* value = parent(node);
    if (value == nullptr) continue;
    const auto& unmerged = value->unmerged_leaves;
    // Finding a neighbour pair with a >= b also catches duplicates: 1, 3, 3 fails at the second 3.
    require_valid(std::adjacent_find(unmerged.begin(), unmerged.end(),
                                     [](LeafIndex a, LeafIndex b) { return a >= b; }) == unmerged.end(),
                  "unmerged leaves are not in increasing order");
    for (LeafIndex leaf : unmerged) {
      const NodeIndex leaf_at = tm::leaf_node(leaf);
      require_valid(tm::in_subtree(leaf_at, node) && leaf_at < nodes_.size() && !blank(leaf_at),
                    "an unmerged leaf is blank or outside its parent's subtree");
      // Walks up from the leaf and stops at the node under test. Filled parents on the way must
      // list the leaf as well, as add_leaf would have done; blank ones have no list to check.
      for (NodeIndex between : direct_path(leaf)) {
        if (between == node) break;
        if (const ParentNode* middle = parent(between))
          require_valid(contains(middle->unmerged_leaves, leaf),
                        "an unmerged leaf is missing from a node below its parent");
      }
    }
  }
}

void RatchetTree::check_unique_keys() const {
  KeySet encryption_keys;
  KeySet signature_keys;
  for (NodeIndex node = 0; node < nodes_.size(); ++node) {
    if (!nodes_[node]) continue;
    // Leaves and parents share one set here, so a parent cannot reuse a leaf's key. Signature keys
    // exist on leaves only.
    require_valid(encryption_keys.insert(encryption_key(node)).second,
                  "two nodes of the tree share an encryption key");
    if (const LeafNode* value = std::get_if<LeafNode>(&*nodes_[node]))
      require_valid(signature_keys.insert(value->signature_key).second,
                    "two leaves of the tree share a signature key");
  }
}

std::optional<LeafIndex> RatchetTree::find_leaf(const LeafNode& value) const {
  for (LeafIndex index = 0; index < leaf_count(); ++index)
    if (const LeafNode* candidate = leaf(index); candidate != nullptr && *candidate == value) return index;
  return std::nullopt;
}

// An empty note counts as none. The pointer is into the tree's own storage, so use it before the
// leaf changes or the tree is resized.
const Bytes* RatchetTree::leaf_note(LeafIndex leaf) const {
  if (leaf >= notes_.size() || notes_[leaf].empty()) return nullptr;
  return &notes_[leaf];
}

// Notes are not part of the hashed or encoded tree, so writing one leaves the cached hashes valid.
void RatchetTree::note_leaf(LeafIndex leaf, Bytes note) const {
  if (this->leaf(leaf) == nullptr) fail(MlsError::Kind::State, "a blank leaf cannot be noted");
  notes_[leaf] = std::move(note);
}

void RatchetTree::encode(TlsWriter& writer) const {
  // Blank nodes at the end are left out, and decode adds them back. In a tree of 7 nodes with 5
  // and 6 blank, nodes 0 to 4 are written.
  std::size_t end = nodes_.size();
  while (end > 0 && !nodes_[end - 1]) --end;
  writer.vector([&] {
    for (std::size_t node = 0; node < end; ++node) {
      writer.boolean(nodes_[node].has_value());
      if (!nodes_[node]) continue;
      if (const auto* leaf_value = std::get_if<LeafNode>(&*nodes_[node])) {
        writer.u8(kLeafType);
        leaf_value->encode(writer);
      } else {
        writer.u8(kParentType);
        std::get<ParentNode>(*nodes_[node]).encode(writer);
      }
    }
  });
}

RatchetTree RatchetTree::decode(TlsReader& reader) {
  RatchetTree tree;
  TlsReader body = reader.vector();
  while (!body.done()) {
    if (!body.boolean()) {
      tree.nodes_.emplace_back();
      continue;
    }
    const std::uint8_t type = body.u8();
    // The number of nodes read so far is the index of the next one, and its parity tells whether a
    // leaf or a parent belongs there.
    const bool leaf_position = tree.nodes_.size() % 2 == 0;
    if (type == kLeafType && leaf_position)
      tree.nodes_.emplace_back(LeafNode::decode(body));
    else if (type == kParentType && !leaf_position)
      tree.nodes_.emplace_back(ParentNode::decode(body));
    else
      fail_malformed("ratchet tree node of the wrong type for its position");
  }
  if (tree.nodes_.empty()) fail_malformed("empty ratchet tree");
  // A tree has just one accepted encoding, the one without blank nodes at the end.
  if (!tree.nodes_.back()) fail_malformed("ratchet tree ends in a blank node");
  // Grows to the next full width, one less than a power of two: 5 nodes read give 1, 3, then 7.
  std::size_t width = 1;
  while (width < tree.nodes_.size()) width = width * 2 + 1;
  tree.resize(width);
  return tree;
}

void RatchetTree::encode_remembered(TlsWriter& writer) const {
  // Called for the cache it fills: decode_remembered refuses a saved hash that is not of full
  // size, so no entry may still be empty.
  tree_hash();
  writer.vector([&] {
    for (const Bytes& node_hash : hashes_) writer.opaque(node_hash);
  });
  writer.vector([&] {
    for (LeafIndex leaf = 0; leaf < notes_.size(); ++leaf) {
      if (notes_[leaf].empty()) continue;
      writer.u32(leaf);
      writer.opaque(notes_[leaf]);
    }
  });
}

// Restores the saved hashes and notes onto a tree that already has its nodes, which is why the
// number of hashes must equal the number of nodes. node_hash then returns these values until a
// change clears them.
void RatchetTree::decode_remembered(TlsReader& reader) {
  std::vector<Bytes> hashes;
  hashes.reserve(nodes_.size());
  TlsReader saved_hashes = reader.vector();
  while (!saved_hashes.done()) {
    hashes.push_back(saved_hashes.opaque());
    if (hashes.back().size() != kHashSize) fail_malformed("a saved node hash is not 32 bytes");
  }
  if (hashes.size() != nodes_.size()) fail_malformed("the saved node hashes do not fit the tree");
  TlsReader notes = reader.vector();
  std::optional<LeafIndex> last;
  while (!notes.done()) {
    const LeafIndex leaf = notes.u32();
    // Strictly rising indexes rule out two notes for one leaf, and the filled leaf ensures that
    // the index is in range for notes_.
    if ((last && leaf <= *last) || this->leaf(leaf) == nullptr)
      fail_malformed("a saved leaf note is out of order or on a blank leaf");
    notes_[leaf] = notes.opaque();
    if (notes_[leaf].empty()) fail_malformed("a saved leaf note is empty");
    last = leaf;
  }
  // Put in place last, so a failure above leaves the hash cache as it was.
  hashes_ = std::move(hashes);
}

}  // namespace velaro::mls
