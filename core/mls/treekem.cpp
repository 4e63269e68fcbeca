/*
 * Renews the keys on a committer's path and shares them with the other members. The committer
 * calls prepare_update_path and then encrypt_update_path; a receiver calls merge_update_path and
 * then decrypt_update_path, which needs the merged tree. On both sides a path secret gives a
 * node's key pair under the label "node" and the next secret up under "path", and the secret after
 * the last step is the commit secret. Both sides also write the public keys and parent hashes
 * through set_path_nodes, so their trees agree.
 */
#include "mls/treekem.h"

#include "crypto/random.h"
#include "mls/hpke.h"
#include "mls/key_set.h"
#include "mls/mls_error.h"
#include "mls/signer.h"
#include "mls/suite.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

namespace tm = tree_math;

namespace {

HpkeKeyPair node_key_pair(ByteView path_secret) {
  return hpke_derive_key_pair(derive_secret(path_secret, "node"));
}

// Blanks the committer's direct path, sets the nodes of its filtered path to
// the new keys and fills in their parent hashes from the root down. Gives the
// parent hash that the committer's leaf must carry.
Bytes set_path_nodes(RatchetTree& tree, LeafIndex committer, const std::vector<PathStep>& steps,
                     const std::vector<const Bytes*>& public_keys) {
  tree.blank_direct_path(committer);
  Bytes above;
  // Steps run from the leaf upward, so this counts down from the top. The top node gets an empty
  // parent hash, and a node must be stored with its own parent hash before it can be hashed for
  // the one below.
  for (std::size_t i = steps.size(); i-- > 0;) {
    tree.set_parent(steps[i].node, ParentNode{*public_keys[i], above, {}});
    above = tree.parent_hash(steps[i].node, steps[i].copath_child);
  }
  return above;
}

}  // namespace

// Null when the key is not held; otherwise the pointer is good until that node's key is replaced
// or erased.
const SecretBytes* TreePrivateKeys::find(NodeIndex node) const {
  const auto it = keys_.find(node);
  return it == keys_.end() ? nullptr : &it->second;
}

void TreePrivateKeys::set(NodeIndex node, SecretBytes private_key) {
  keys_.insert_or_assign(node, std::move(private_key));
}

void TreePrivateKeys::forget_direct_path(const RatchetTree& tree, LeafIndex leaf) {
  for (NodeIndex node : tree.direct_path(leaf)) keys_.erase(node);
}

void TreePrivateKeys::forget_blank(const RatchetTree& tree) {
  // The bounds test comes first, so that a key left from a larger tree is dropped without asking
  // the tree about a node it no longer has.
  std::erase_if(
      keys_, [&](const auto& entry) { return entry.first >= tree.node_count() || tree.blank(entry.first); });
}

SecretBytes TreePrivateKeys::install_path(const RatchetTree& tree, const std::vector<PathStep>& steps,
                                          std::size_t first, SecretBytes path_secret) {
  for (std::size_t i = first; i < steps.size(); ++i) {
    HpkeKeyPair pair = node_key_pair(path_secret);
    // Ties the decrypted secret to the public keys already in the tree, so a path whose secrets
    // and keys disagree is refused at the first node that differs.
    require_valid(pair.public_key == tree.encryption_key(steps[i].node),
                  "a key derived from the path secret does not match the tree");
    set(steps[i].node, std::move(pair.private_key));
    path_secret = derive_secret(path_secret, "path");
  }
  return path_secret;
}

// Declaring the moves removes the implicit copy, so private keys are duplicated only through this
// explicit call.
TreePrivateKeys TreePrivateKeys::clone() const {
  TreePrivateKeys out;
  for (const auto& [node, key] : keys_) out.keys_.emplace(node, SecretBytes::copy_of(key));
  return out;
}

void TreePrivateKeys::encode(TlsWriter& writer) const {
  writer.vector([&] {
    // The map iterates in ascending node order, so equal key sets give equal bytes.
    for (const auto& [node, key] : keys_) {
      writer.u32(node);
      writer.opaque(key);
    }
  });
}

TreePrivateKeys TreePrivateKeys::decode(TlsReader& reader) {
  TreePrivateKeys out;
  TlsReader body = reader.vector();
  while (!body.done()) {
    const NodeIndex node = body.u32();
    // If a node occurs twice, the later key wins.
    out.keys_.insert_or_assign(node, body.secret());
  }
  return out;
}

// Steps and path secrets share their index. The reference points into this object and must not
// outlive it.
const SecretBytes& PreparedPath::path_secret_at(NodeIndex node) const {
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (steps[i].node == node) return path_secrets[i];
  throw Panic("the node is not on the committer's filtered path");
}

PreparedPath prepare_update_path(RatchetTree& tree, TreePrivateKeys& keys, LeafIndex committer, LeafNode leaf,
                                 const Signer& signer, ByteView group_id) {
  PreparedPath prepared;
  prepared.steps = tree.filtered_path(committer);
  // Must come before the loop below, which stores the new keys for nodes on this same path. Direct
  // path nodes outside the filtered path end up blank and need no key.
  keys.forget_direct_path(tree, committer);

  const SecretBytes leaf_secret = crypto::random_secret(kHashSize);
  HpkeKeyPair leaf_pair = node_key_pair(leaf_secret);
  std::vector<Bytes> public_keys;
  SecretBytes secret = derive_secret(leaf_secret, "path");
  for (const PathStep& step : prepared.steps) {
    HpkeKeyPair pair = node_key_pair(secret);
    keys.set(step.node, std::move(pair.private_key));
    public_keys.push_back(std::move(pair.public_key));
    // The next secret is derived before this one is moved into the list. With two steps, the first
    // two secrets serve the nodes and the third becomes the commit secret; with no steps, the
    // first one already is the commit secret.
    SecretBytes next = derive_secret(secret, "path");
    prepared.path_secrets.push_back(std::move(secret));
    secret = std::move(next);
  }
  prepared.commit_secret = std::move(secret);

  // Pointers are taken only once the vector is full, since push_back may move its elements.
  std::vector<const Bytes*> key_refs;
  for (const Bytes& key : public_keys) key_refs.push_back(&key);
  leaf.encryption_key = std::move(leaf_pair.public_key);
  leaf.source = LeafNodeSource::Commit;
  leaf.lifetime = {};
  // The parent hash exists only after the path nodes are set, and the leaf must carry it, with its
  // new key and source, before it is signed.
  leaf.parent_hash = set_path_nodes(tree, committer, prepared.steps, key_refs);
  leaf.sign(signer.seed(), {group_id, committer});
  tree.set_leaf(committer, std::move(leaf));
  keys.set(tm::leaf_node(committer), std::move(leaf_pair.private_key));
  return prepared;
}

UpdatePath encrypt_update_path(const RatchetTree& tree, LeafIndex committer, const PreparedPath& prepared,
                               ByteView group_context, const std::vector<LeafIndex>& excluded) {
  UpdatePath path;
  path.leaf_node = *tree.leaf(committer);
  const HpkeInfo info = labelled_info("UpdatePathNode", group_context);
  for (std::size_t i = 0; i < prepared.steps.size(); ++i) {
    UpdatePathNode node;
    node.encryption_key = tree.encryption_key(prepared.steps[i].node);
    // One ciphertext per recipient, in resolution order. They carry no node index, so the receiver
    // finds its own by position and must pass the same excluded leaves.
    for (NodeIndex recipient : tree.resolution(prepared.steps[i].copath_child, excluded))
      node.encrypted_path_secret.push_back(
          info.seal(tree.encryption_key(recipient), {}, prepared.path_secrets[i]));
    path.nodes.push_back(std::move(node));
  }
  return path;
}

void merge_update_path(RatchetTree& tree, LeafIndex committer, const UpdatePath& path) {
  const std::vector<PathStep> steps = tree.filtered_path(committer);
  require_valid(path.nodes.size() == steps.size(),
                "update path length does not match the committer's filtered direct path");

  // Collected before the path is blanked, so that bringing back one of the committer's old path
  // keys also counts as reuse.
  KeySet known;
  for (NodeIndex node = 0; node < tree.node_count(); ++node)
    if (!tree.blank(node)) known.insert(tree.encryption_key(node));
  std::vector<const Bytes*> keys;
  for (const UpdatePathNode& node : path.nodes) {
    require_valid(node.encryption_key.size() == kHpkeKeySize, "update path key is not 32 bytes");
    // The insert fails for a key already in the tree and also for one that occurred earlier in
    // this path.
    require_valid(known.insert(node.encryption_key).second, "update path reuses a public key of the tree");
    keys.push_back(&node.encryption_key);
  }
  require_valid(!known.contains(path.leaf_node.encryption_key),
                "the committer's new leaf reuses a public key of the tree");

  // Recomputed from the received keys rather than taken from the sender. The path is written into
  // the tree by now, while the old leaf stays until the check below has passed.
  const Bytes expected = set_path_nodes(tree, committer, steps, keys);
  require_valid(path.leaf_node.parent_hash == expected,
                "the parent hash of the committer's new leaf does not match its path");
  tree.set_leaf(committer, path.leaf_node);
}

SecretBytes decrypt_update_path(const RatchetTree& tree, TreePrivateKeys& keys, LeafIndex own,
                                LeafIndex committer, const UpdatePath& path, ByteView group_context,
                                const std::vector<LeafIndex>& excluded) {
  const std::vector<PathStep> steps = tree.filtered_path(committer);
  const NodeIndex own_node = tm::leaf_node(own);
  // Finds where this member's leaf hangs off the committer's path. With four leaves, committer 0
  // and own leaf 3, the copath children are nodes 2 and 5; node 6 lies under 5, so step is 1. The
  // committer itself lies under none and is refused.
  std::size_t step = 0;
  while (step < steps.size() && !tm::in_subtree(own_node, steps[step].copath_child)) ++step;
  require_valid(step < steps.size(), "the update path does not reach this member");

  const std::vector<NodeIndex> recipients = tree.resolution(steps[step].copath_child, excluded);
  const auto& ciphertexts = path.nodes.at(step).encrypted_path_secret;
  require_valid(ciphertexts.size() == recipients.size(),
                "update path node has the wrong number of ciphertexts");
  // The resolution may name this leaf or a parent node above it, so the first node with a held
  // private key marks the ciphertext to open.
  std::size_t slot = 0;
  while (slot < recipients.size() && keys.find(recipients[slot]) == nullptr) ++slot;
  require_valid(slot < recipients.size(), "no private key for the update path");

  std::optional<SecretBytes> path_secret =
      decrypt_with_label(*keys.find(recipients[slot]), "UpdatePathNode", group_context, ciphertexts[slot]);
  require_valid(path_secret.has_value(), "the path secret does not decrypt");
  // Old keys go only after the secret has decrypted. install_path then fills in the nodes from the
  // shared ancestor up; the steps below it stay without keys, as this member is not under them.
  keys.forget_direct_path(tree, committer);
  return keys.install_path(tree, steps, step, std::move(*path_secret));
}

}  // namespace velaro::mls
