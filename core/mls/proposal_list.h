#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "mls/epoch_state.h"
#include "mls/leaf_validation.h"

namespace velaro::mls {

struct ProposalListRules {
  std::optional<LeafIndex> committer;  // absent for a proposal on its own
  // Lifetime checks of added key packages (own commits); received commits
  // are not refused for a key package that expired since it was sent.
  std::optional<std::uint64_t> now;
  const IdentityValidator* validate_identity = nullptr;
};

// The tree and extensions a list of proposals leads to.
struct AppliedProposals {
  RatchetTree tree;
  ExtensionList extensions;
  std::vector<LeafIndex> added;                   // new leaves, in proposal order
  std::vector<const KeyPackage*> added_packages;  // their key packages (point into the list)
  std::vector<LeafIndex> removed;
  std::vector<PreSharedKeyId> psks;
  bool path_required = false;
};

// The rules of one proposal from a member, against the epoch's tree and the
// extensions that will be in force.
void validate_proposal(const EpochState& state, const QueuedProposal& queued, const ExtensionList& extensions,
                       const ProposalListRules& rules);

// Validates a commit's proposal list (member commits) and applies it to a
// copy of the epoch's tree and extensions: extensions, updates, removes, adds.
// Fails with an Invalid MlsError, or Unsupported for a ReInit.
AppliedProposals apply_proposals(const EpochState& state, const std::vector<QueuedProposal>& proposals,
                                 const ProposalListRules& rules);

}  // namespace velaro::mls
