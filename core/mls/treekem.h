#pragma once

#include <map>
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "base/secret_bytes.h"
#include "mls/commit.h"
#include "mls/ratchet_tree.h"

namespace velaro::mls {

class Signer;
class TlsReader;
class TlsWriter;

// The HPKE private keys a member holds: its leaf's and those of the parent
// nodes on its direct path that it knows.
class TreePrivateKeys {
 public:
  TreePrivateKeys() = default;
  TreePrivateKeys(TreePrivateKeys&&) = default;
  TreePrivateKeys& operator=(TreePrivateKeys&&) = default;

  const SecretBytes* find(NodeIndex node) const;
  void set(NodeIndex node, SecretBytes private_key);
  // Forgets the keys of the nodes on a leaf's direct path (they were replaced or blanked).
  void forget_direct_path(const RatchetTree& tree, LeafIndex leaf);
  // Forgets every key whose node is now blank (after the tree was truncated or blanked).
  void forget_blank(const RatchetTree& tree);

  // Sets the keys of `steps` from `path_secret` upward, checking each derived
  // public key against the tree. Fails with an Invalid MlsError on a mismatch.
  // Returns the last path secret derived (the one after the last step).
  SecretBytes install_path(const RatchetTree& tree, const std::vector<PathStep>& steps, std::size_t first,
                           SecretBytes path_secret);

  TreePrivateKeys clone() const;
  void encode(TlsWriter& writer) const;
  static TreePrivateKeys decode(TlsReader& reader);

 private:
  std::map<NodeIndex, SecretBytes> keys_;
};

// A new path for the committer's leaf, already merged into its own tree.
struct PreparedPath {
  std::vector<PathStep> steps;
  std::vector<SecretBytes> path_secrets;  // one per step
  SecretBytes commit_secret;

  // The path secret at a node of the path (the common ancestor with a new member).
  const SecretBytes& path_secret_at(NodeIndex node) const;
};

// Draws a fresh leaf secret, sets the committer's filtered direct path in the
// tree (keys, parent hashes), and signs `leaf` (given with the committer's
// credential and capabilities) as the new leaf of source commit. The keys of
// the path go into `keys`.
PreparedPath prepare_update_path(RatchetTree& tree, TreePrivateKeys& keys, LeafIndex committer, LeafNode leaf,
                                 const Signer& signer, ByteView group_id);

// Encrypts the path secrets of a prepared path under the provisional group
// context, to every node of the copath resolutions but the excluded new leaves.
UpdatePath encrypt_update_path(const RatchetTree& tree, LeafIndex committer, const PreparedPath& prepared,
                               ByteView group_context, const std::vector<LeafIndex>& excluded);

// Merges a received path into the tree: blanks the committer's direct path,
// sets the path's keys and parent hashes, checks the leaf's parent hash and
// sets the leaf. The leaf node itself must have been validated before.
void merge_update_path(RatchetTree& tree, LeafIndex committer, const UpdatePath& path);

// Decrypts the path secret meant for `own` and derives the keys above it;
// gives the commit secret. The tree must already hold the merged path.
SecretBytes decrypt_update_path(const RatchetTree& tree, TreePrivateKeys& keys, LeafIndex own,
                                LeafIndex committer, const UpdatePath& path, ByteView group_context,
                                const std::vector<LeafIndex>& excluded);

}  // namespace velaro::mls
