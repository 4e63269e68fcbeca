#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/secret_bytes.h"
#include "mls/epoch_state.h"

namespace velaro::mls {

class CommitBuilder;
class Group;
class TlsReader;
class TlsWriter;

// A commit that has been checked (or made) but not yet merged: what it does
// and the state of the epoch it leads to. The committer's own pending commit
// and a received commit are both of this kind.
class StagedCommit {
 public:
  StagedCommit(StagedCommit&&) = default;
  StagedCommit& operator=(StagedCommit&&) = default;

  // The epoch the commit leads to.
  std::uint64_t epoch() const { return epoch_; }
  LeafIndex committer() const { return committer_; }
  // Every proposal it carries out (inline or by reference) with its sender.
  const std::vector<QueuedProposal>& proposals() const { return proposals_; }
  // The committer's new leaf, when the commit has a path.
  const LeafNode* path_leaf() const { return path_leaf_ ? &*path_leaf_ : nullptr; }
  // The group context extensions in force after the commit.
  const ExtensionList& extensions() const { return extensions_; }
  // Whether the commit removes this member (then no next epoch is known).
  bool removes_self() const { return next_ == nullptr; }

  // Of the next epoch; State MlsErrors when the commit removes this member.
  const RatchetTree& tree() const;
  SecretBytes export_secret(std::string_view label, ByteView context, std::size_t length) const;
  const SecretBytes& epoch_authenticator() const;

  void encode(TlsWriter& writer) const;
  // Any version of the state format (state_format.h).
  static StagedCommit decode(TlsReader& reader, std::uint16_t version);

 private:
  friend class CommitBuilder;
  friend class Group;
  StagedCommit() = default;
  const EpochState& next() const;

  std::uint64_t epoch_ = 0;
  LeafIndex committer_ = 0;
  std::vector<QueuedProposal> proposals_;
  std::optional<LeafNode> path_leaf_;
  ExtensionList extensions_;
  std::unique_ptr<EpochState> next_;
};

}  // namespace velaro::mls
