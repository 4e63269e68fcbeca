// Received messages: unprotecting, verifying, and staging commits.
#include <algorithm>

#include "mls/group.h"
#include "mls/message_protection.h"
#include "mls/mls_error.h"
#include "mls/proposal_list.h"
#include "mls/suite.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

namespace {

[[noreturn]] void fail_own() { fail(MlsError::Kind::OwnMessage, "the message was sent by this member"); }

}  // namespace

// Sorts a message into one of three routes: public handshake, private message of the current
// epoch, or late application message of a kept epoch. The first two meet in process_current. A
// commit is only staged, so the epoch does not change here.
ProcessedMessage Group::process(const MlsMessage& message) {
  if (!active_) fail(MlsError::Kind::State, "this member is no longer in the group");

  if (const auto* plain = message.as<PublicMessage>()) {
    const FramedContent& framed = plain->content;
    if (framed.group_id != group_id()) fail_invalid("the message belongs to another group");
    if (framed.content_type() == ContentType::Application)
      fail_invalid("application messages must be encrypted");
    if (!config_.accept_public_handshake) fail_invalid("handshake messages must be encrypted");
    // The sender's index names a leaf only for the member type, so the type is tested before the
    // index is used.
    if (framed.sender.type != SenderType::Member)
      fail(MlsError::Kind::Unsupported, "messages from outside the group are not supported");
    if (framed.epoch != epoch()) fail(MlsError::Kind::WrongEpoch, "handshake message of another epoch");
    // process_current dereferences this leaf without a test of its own, so both routes to it rule
    // out a blank one first.
    if (state_.tree.leaf(framed.sender.index) == nullptr) fail_invalid("the sender's leaf is blank");
    if (framed.sender.index == state_.own_leaf) fail_own();
    return process_current(unprotect_public(*plain, state_.secrets.membership_key, state_.context));
  }

  const auto* sealed = message.as<PrivateMessage>();
  if (sealed == nullptr) fail_invalid("not a group message");
  if (sealed->group_id != group_id()) fail_invalid("the message belongs to another group");
  if (sealed->epoch == epoch()) {
    // The sender data is decrypted first because the leaf index in it selects the ratchet that
    // holds the message key.
    const SenderData sender = decrypt_sender_data(*sealed, state_.secrets.sender_data_secret);
    if (state_.tree.leaf(sender.leaf_index) == nullptr) fail_invalid("the sender's leaf is blank");
    if (sender.leaf_index == state_.own_leaf) fail_own();
    return process_current(decrypt_private(*sealed, sender, state_.secret_tree, config_.ratchet));
  }

  if (sealed->content_type != ContentType::Application)
    fail(MlsError::Kind::WrongEpoch, "handshake message of another epoch");
  // Only application messages get this far. With the current epoch at 7 and epochs 5 and 6 kept, a
  // message of 6 is opened with that epoch's secrets, while one of 4, or of 8, which has not been
  // reached, fails as a wrong epoch.
  const auto past = std::find_if(past_.begin(), past_.end(),
                                 [&](const PastEpoch& kept) { return kept.context.epoch == sealed->epoch; });
  if (past == past_.end())
    fail(MlsError::Kind::WrongEpoch, "the secrets of the message's epoch are not held");
  const SenderData sender = decrypt_sender_data(*sealed, past->sender_data_secret);
  // Looked up among that epoch's own members, so a sender removed since then can still be
  // recognised.
  const auto member = past->members.find(sender.leaf_index);
  if (member == past->members.end()) fail_invalid("the sender's leaf is blank");
  if (sender.leaf_index == past->own_leaf) fail_own();
  AuthenticatedContent content = decrypt_private(*sealed, sender, past->secret_tree, config_.ratchet);
  // The key and context are those of the message's epoch; the current ones could have changed with
  // a later commit.
  require_valid(content_signature_valid(content, member->second.signature_key, past->context),
                "message signature does not verify");
  // The std::get below relies on the content type test above and throws for anything but
  // application data.
  return {sealed->epoch,
          content.content.sender,
          content.content.authenticated_data,
          member->second.credential,
          member->second.signature_key,
          std::move(std::get<ApplicationData>(content.content.content))};
}

// Expects content of the current epoch from a leaf that is not blank. The signature is verified
// before the content is acted on. A proposal is checked and handed back, not added to the queue
// here.
ProcessedMessage Group::process_current(const AuthenticatedContent& content) {
  const FramedContent& framed = content.content;
  const LeafNode& sender = *state_.tree.leaf(framed.sender.index);
  require_valid(content_signature_valid(content, sender.signature_key, state_.context),
                "message signature does not verify");
  ProcessedMessage out{framed.epoch,      framed.sender,        framed.authenticated_data,
                       sender.credential, sender.signature_key, ApplicationData{}};
  if (const auto* application = std::get_if<ApplicationData>(&framed.content)) {
    out.content = *application;
  } else if (const auto* proposal = std::get_if<Proposal>(&framed.content)) {
    // The reference is computed over the whole authenticated content, so it identifies this one
    // message; a later commit can name the proposal by it.
    QueuedProposal queued{proposal_ref(content), *proposal, framed.sender};
    validate_proposal(state_, queued, state_.context.extensions, {{}, {}, &validate_identity_});
    out.content = std::move(queued);
  } else {
    out.content = stage_commit(content);
  }
  return out;
}

// The receiving counterpart of CommitBuilder::stage: it applies the same proposals, merges the
// committer's path and derives the next epoch into a StagedCommit. The work is done on copies, so
// a rejected commit leaves the current tree and keys as they were.
StagedCommit Group::stage_commit(const AuthenticatedContent& content) {
  const LeafIndex committer = content.content.sender.index;
  const Commit& commit = std::get<Commit>(content.content.content);

  std::vector<QueuedProposal> list;
  // Rebuilds the committer's list in its order. An inline proposal counts as sent by the
  // committer, while a referenced one keeps the sender it was queued with.
  for (const ProposalOrRef& entry : commit.proposals) {
    if (const auto* proposal = std::get_if<Proposal>(&entry.value)) {
      list.push_back({{}, *proposal, Sender::member(committer)});
      continue;
    }
    const Bytes& ref = std::get<Bytes>(entry.value);
    const auto found = std::find_if(proposals_.begin(), proposals_.end(),
                                    [&](const QueuedProposal& q) { return q.ref == ref; });
    if (found == proposals_.end()) fail_invalid("the commit names a proposal this member does not hold");
    list.push_back(*found);
  }

  AppliedProposals applied = apply_proposals(state_, list, {committer, {}, &validate_identity_});
  const bool self_removed =
      std::find(applied.removed.begin(), applied.removed.end(), state_.own_leaf) != applied.removed.end();
  if (applied.path_required && !commit.path) fail_invalid("the commit lacks a required path");

  StagedCommit staged;
  staged.epoch_ = epoch() + 1;
  staged.committer_ = committer;
  staged.proposals_ = std::move(list);
  // Copied, not moved, because the extensions are still needed for the path checks and the next
  // epoch.
  staged.extensions_ = applied.extensions;

  TreePrivateKeys keys = state_.private_keys.clone();
  keys.forget_blank(applied.tree);
  SecretBytes commit_secret = SecretBytes::copy_of(Bytes(kHashSize, 0));
  if (commit.path) {
    const UpdatePath& path = *commit.path;
    LeafNodeRules rules;
    rules.source = LeafNodeSource::Commit;
    // Binds the new leaf to this group and the committer's position, which its signature covers.
    rules.binding = {group_id(), committer};
    rules.group_extensions = &applied.extensions;
    rules.validate_identity = &validate_identity_;
    validate_leaf_node(path.leaf_node, rules);
    // Must come before the merge, which replaces the leaf compared here. Reusing the old key would
    // leave the committer's leaf without fresh key material.
    require_valid(path.leaf_node.encryption_key != applied.tree.leaf(committer)->encryption_key,
                  "the commit's path keeps the committer's encryption key");
    // Merged before the context is encoded, in the same order as on the sending side; the path
    // secrets are encrypted under a context that covers the merged tree.
    merge_update_path(applied.tree, committer, path);
    applied.tree.check_unique_keys();
    check_tree_capabilities(applied.tree, applied.extensions);
    staged.path_leaf_ = path.leaf_node;
    // The path is not encrypted to a removed member, so it has nothing to decrypt.
    if (!self_removed) {
      const Bytes context = tls_encode(provisional_context(applied.tree, applied.extensions));
      commit_secret =
          decrypt_update_path(applied.tree, keys, state_.own_leaf, committer, path, context, applied.added);
    }
  }
  // Without the commit secret the new epoch cannot be derived, so next_ stays empty; the proposals
  // and committer are still reported.
  if (self_removed) return staged;

  NextEpoch next = next_epoch(content, std::move(applied.tree), std::move(applied.extensions),
                              std::move(keys), commit_secret, applied.psks);
  // Equal tags show that both sides reached the same epoch secrets and transcript. Only then is
  // the new state handed over.
  require_valid(next.state->confirmation_tag == content.auth.confirmation_tag,
                "the commit's confirmation tag does not verify");
  staged.next_ = std::move(next.state);
  return staged;
}

}  // namespace velaro::mls
