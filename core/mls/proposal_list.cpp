/*
 * Checks the proposals of a commit and works out the tree and extensions they lead to.
 * apply_proposals first settles the extensions, because the checks of single proposals need them,
 * then runs check_list over the whole list, and only then changes a copy of the epoch's tree. The
 * given state is not modified, so a failure at any step leaves the epoch as it was.
 * validate_proposal can also be called for one proposal by itself.
 */
#include "mls/proposal_list.h"

#include <algorithm>

#include "mls/key_package.h"
#include "mls/key_set.h"
#include "mls/mls_error.h"
#include "mls/suite.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

namespace {

// Rules of the list as a whole, after each proposal passed on its own.
void check_list(const EpochState& state, const std::vector<QueuedProposal>& proposals,
                const ProposalListRules& rules, const ExtensionList& extensions) {
  const RatchetTree& tree = state.tree;
  std::vector<LeafIndex> touched;  // leaves with an Update or a Remove
  KeySet added_signature_keys;
  std::vector<PreSharedKeyId> psks;
  // A leaf may be the target of one Update or one Remove, not both. An Update from leaf 2 together
  // with a Remove of leaf 2 fails here, in either order.
  auto touch = [&](LeafIndex leaf) {
    require_valid(std::find(touched.begin(), touched.end(), leaf) == touched.end(),
                  "commit updates or removes one leaf twice");
    touched.push_back(leaf);
  };

  for (const QueuedProposal& queued : proposals) {
    // Must come first: it proves that the sender is a member, on which the rules below rely.
    validate_proposal(state, queued, extensions, rules);
    const Proposal& proposal = queued.proposal;
    if (proposal.as<Update>() != nullptr) {
      // When no committer is set, the comparison with the empty optional is true and the rule
      // passes. The same holds for Remove below.
      require_valid(queued.sender.index != rules.committer, "commit carries the committer's own Update");
      touch(queued.sender.index);
    } else if (const auto* remove = proposal.as<Remove>()) {
      require_valid(remove->removed != rules.committer, "commit removes the committer");
      touch(remove->removed);
    } else if (const auto* add = proposal.as<Add>()) {
      // insert reports false in second when the key is already in the set, so two Adds with one
      // signature key fail.
      require_valid(added_signature_keys.insert(add->key_package.leaf_node.signature_key).second,
                    "commit adds one client twice");
    } else if (const auto* psk = proposal.as<PreSharedKey>()) {
      require_valid(std::find(psks.begin(), psks.end(), psk->psk) == psks.end(),
                    "commit names one PSK twice");
      psks.push_back(psk->psk);
    }
  }

  // An added client must not already be in the group, unless it is removed.
  for (LeafIndex leaf = 0; leaf < tree.leaf_count(); ++leaf) {
    const LeafNode* member = tree.leaf(leaf);
    // Updated leaves are skipped along with removed ones, since their old content goes away. A
    // clash with an updated leaf's new key is found by check_unique_keys once the list is applied.
    if (member == nullptr || std::find(touched.begin(), touched.end(), leaf) != touched.end()) continue;
    require_valid(!added_signature_keys.contains(member->signature_key),
                  "commit adds a client that is already a member");
  }
}

}  // namespace

void validate_proposal(const EpochState& state, const QueuedProposal& queued, const ExtensionList& extensions,
                       const ProposalListRules& rules) {
  const RatchetTree& tree = state.tree;
  // Checked before the branches because the Update branch dereferences the sender's leaf.
  require_valid(queued.sender.type == SenderType::Member && tree.leaf(queued.sender.index) != nullptr,
                "a proposal is not from a member");
  const Proposal& proposal = queued.proposal;
  if (const auto* update = proposal.as<Update>()) {
    LeafNodeRules leaf_rules;
    leaf_rules.source = LeafNodeSource::Update;
    leaf_rules.binding = {state.context.group_id, queued.sender.index};
    leaf_rules.group_extensions = &extensions;
    leaf_rules.validate_identity = rules.validate_identity;
    validate_leaf_node(update->leaf_node, leaf_rules);
    // The new leaf has to bring a fresh key; with the old one the Update would not replace the
    // member's decryption key.
    require_valid(update->leaf_node.encryption_key != tree.leaf(queued.sender.index)->encryption_key,
                  "Update keeps the leaf's encryption key");
  } else if (const auto* remove = proposal.as<Remove>()) {
    require_valid(tree.leaf(remove->removed) != nullptr, "Remove names a blank leaf");
  } else if (const auto* add = proposal.as<Add>()) {
    validate_key_package(add->key_package, rules.now, rules.validate_identity, &extensions);
  } else if (const auto* psk = proposal.as<PreSharedKey>()) {
    require_valid(psk->psk.psk_nonce.size() == kHashSize, "PSK nonce is not 32 bytes");
    // External PSKs pass whatever their usage field holds, since that field has meaning for
    // resumption PSKs only.
    require_valid(psk->psk.type == PskType::External || psk->psk.usage == ResumptionUsage::Application,
                  "PreSharedKey proposal of a ReInit or branch resumption PSK");
  } else if (const auto* change = proposal.as<GroupContextExtensions>()) {
    validate_group_context_extensions(change->extensions);
  } else if (proposal.as<ReInit>() != nullptr) {
    // Uses its own kind so that a caller can tell a refused flow from a proposal that breaks a
    // rule.
    fail(MlsError::Kind::Unsupported, "ReInit is not supported");
  } else if (proposal.as<ExternalInit>() != nullptr) {
    fail_invalid("ExternalInit from a member");
  }
}

AppliedProposals apply_proposals(const EpochState& state, const std::vector<QueuedProposal>& proposals,
                                 const ProposalListRules& rules) {
  AppliedProposals out;
  out.extensions = state.context.extensions;
  int context_changes = 0;
  // A first pass, since an Add may stand before the extension change it has to satisfy. With two
  // changes the last would win, but the count check below fails before the result is used.
  for (const QueuedProposal& queued : proposals) {
    if (const auto* change = queued.proposal.as<GroupContextExtensions>()) {
      out.extensions = change->extensions;
      ++context_changes;
    }
  }
  require_valid(context_changes <= 1, "commit carries two GroupContextExtensions proposals");
  check_list(state, proposals, rules, out.extensions);

  out.tree = state.tree;
  // An empty commit needs a path, as does one with an Update, Remove or extension change. A list
  // of only Adds and PSKs leaves this false.
  out.path_required = proposals.empty();
  bool leaves_changed = context_changes > 0;
  for (const QueuedProposal& queued : proposals) {
    if (const auto* update = queued.proposal.as<Update>()) {
      out.tree.update_leaf(queued.sender.index, update->leaf_node);
      leaves_changed = true;
    }
  }
  // Removes run before adds, so a freed leaf can be filled again: in a full tree of four leaves,
  // removing leaf 1 and adding a client puts the client at leaf 1.
  for (const QueuedProposal& queued : proposals) {
    if (const auto* remove = queued.proposal.as<Remove>()) {
      out.tree.remove_leaf(remove->removed);
      out.removed.push_back(remove->removed);
    }
  }
  for (const QueuedProposal& queued : proposals) {
    if (const auto* add = queued.proposal.as<Add>()) {
      out.added.push_back(out.tree.add_leaf(add->key_package.leaf_node));
      out.added_packages.push_back(&add->key_package);
      leaves_changed = true;
    } else if (const auto* psk = queued.proposal.as<PreSharedKey>()) {
      out.psks.push_back(psk->psk);
    }
    const std::uint16_t type = queued.proposal.type();
    if (type == proposal_type::kUpdate || type == proposal_type::kRemove ||
        type == proposal_type::kExternalInit || type == proposal_type::kGroupContextExtensions)
      out.path_required = true;
  }
  // A Remove alone does not set the flag, as taking a leaf away cannot make two keys equal. The
  // checks look at the final tree, with all updates, removes and adds in place.
  if (leaves_changed) {
    out.tree.check_unique_keys();
    check_tree_capabilities(out.tree, out.extensions);
  }
  return out;
}

}  // namespace velaro::mls
