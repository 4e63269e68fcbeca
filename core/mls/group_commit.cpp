// Making this member's commits and the Welcome for the members they add.
#include <algorithm>

#include "crypto/aead.h"
#include "mls/group.h"
#include "mls/message_protection.h"
#include "mls/mls_error.h"
#include "mls/proposal_list.h"
#include "mls/signer.h"
#include "mls/suite.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

namespace tm = tree_math;

namespace {

// Holds borrowed references only, so it must not outlive the call it is built for; stage passes
// one as a temporary. The path is null when the commit has none.
struct WelcomeInput {
  const EpochState& next;
  const SecretBytes& joiner_secret;
  const SecretBytes& welcome_secret;
  const AppliedProposals& applied;
  const PreparedPath* path;
  bool ratchet_tree_extension;
};

// Builds one signed GroupInfo, seals it once under a key derived from the welcome secret, then
// seals a separate set of group secrets to each added member's init key. The members share the
// large part and differ only in the small one.
MlsMessage make_welcome(const WelcomeInput& input, const Signer& signer) {
  GroupInfo info;
  info.group_context = input.next.context;
  if (input.ratchet_tree_extension)
    info.extensions.set({extension_type::kRatchetTree, tls_encode(input.next.tree)});
  info.confirmation_tag = input.next.confirmation_tag;
  info.signer = input.next.own_leaf;
  // Signing comes after every field is set, since the signature covers them; a field changed later
  // would make the joiner reject the group info.
  info.sign(signer.seed());

  const WelcomeKey key = welcome_key(input.welcome_secret);
  Welcome welcome;
  welcome.encrypted_group_info = crypto::aes_gcm_seal(key.key, key.nonce, {}, tls_encode(info));
  const NodeIndex committer = tm::leaf_node(input.next.own_leaf);
  // The encrypted group info is the HPKE context of each seal below, so group secrets cannot be
  // opened beside a different group info. It is the same for all recipients and is therefore
  // prepared once, outside the loop.
  const HpkeInfo info_for_all = labelled_info("Welcome", welcome.encrypted_group_info);
  for (std::size_t i = 0; i < input.applied.added.size(); ++i) {
    const KeyPackage& package = *input.applied.added_packages[i];
    GroupSecrets secrets;
    secrets.joiner_secret = SecretBytes::copy_of(input.joiner_secret);
    // A new member gets the secret of the lowest node it shares with the committer and can derive
    // those above it. With the committer at leaf 0 and the new member at leaf 2, that is node 3,
    // the root of a four-leaf tree.
    if (input.path != nullptr)
      secrets.path_secret = SecretBytes::copy_of(
          input.path->path_secret_at(tm::common_ancestor(tm::leaf_node(input.applied.added[i]), committer)));
    secrets.psks = input.applied.psks;
    Bytes plaintext = tls_encode(secrets);
    // The encoded plaintext holds the joiner secret, so it is wiped at the end of each round, also
    // when sealing throws.
    WipeOnExit wipe(plaintext);
    welcome.secrets.push_back({package.ref(), info_for_all.seal(package.init_key, {}, plaintext)});
  }
  return {std::move(welcome)};
}

}  // namespace

// Like the other setters, this only records the request; nothing is checked against the group
// until stage applies the proposals.
CommitBuilder& CommitBuilder::add(KeyPackage key_package) {
  inline_.push_back({Add{std::move(key_package)}});
  return *this;
}

CommitBuilder& CommitBuilder::remove(LeafIndex leaf) {
  inline_.push_back({Remove{leaf}});
  return *this;
}

CommitBuilder& CommitBuilder::set_extensions(ExtensionList extensions) {
  inline_.push_back({GroupContextExtensions{std::move(extensions)}});
  return *this;
}

CommitBuilder& CommitBuilder::include_pending(std::function<bool(const QueuedProposal&)> filter) {
  filter_ = std::move(filter);
  return *this;
}

// Passing false does not forbid a path: stage still makes one for a new credential or when the
// proposals require it.
CommitBuilder& CommitBuilder::force_path(bool force) {
  force_path_ = force;
  return *this;
}

CommitBuilder& CommitBuilder::leaf_credential(Credential credential) {
  credential_ = std::move(credential);
  return *this;
}

CommitBuilder& CommitBuilder::authenticated_data(Bytes data) {
  authenticated_data_ = std::move(data);
  return *this;
}

// Applies the proposals to a new tree, adds a path if needed, derives the next epoch and protects
// the commit. The new epoch is not entered here but parked in group.pending_, next to the commit
// and Welcome that are returned.
CommitOutput CommitBuilder::stage(const Signer& signer, std::uint64_t now) {
  Group& group = group_;
  group.require_sendable(signer);
  // Tested before any proposal is moved out of the builder, so a refusal here leaves its list
  // intact.
  if (group.pending_) fail(MlsError::Kind::State, "a commit is already pending");
  const EpochState& state = group.state_;
  const LeafIndex own = state.own_leaf;

  // Chosen pending proposals go by reference, new ones inline (their ref empty).
  std::vector<QueuedProposal> list;
  // Without a filter no queued proposal is taken. The chosen ones keep their queue order and come
  // before the inline ones.
  if (filter_)
    std::copy_if(group.proposals_.begin(), group.proposals_.end(), std::back_inserter(list), filter_);
  for (Proposal& proposal : inline_) list.push_back({{}, std::move(proposal), Sender::member(own)});
  inline_.clear();

  AppliedProposals applied = apply_proposals(state, list, {own, now, &group.validate_identity_});
  // The keys are changed in a copy, because the current epoch stays in use while the commit is
  // pending.
  TreePrivateKeys keys = state.private_keys.clone();
  keys.forget_blank(applied.tree);

  Commit commit;
  for (const QueuedProposal& queued : list) {
    if (queued.ref.empty())
      commit.proposals.push_back({queued.proposal});
    else
      commit.proposals.push_back({queued.ref});
  }
  std::optional<PreparedPath> path;
  // Without a path the key schedule still needs a commit secret, which MLS defines as a hash-sized
  // string of zeros.
  SecretBytes commit_secret = SecretBytes::copy_of(Bytes(kHashSize, 0));
  // A new credential forces a path because the committer's own leaf is replaced only through one.
  if (force_path_ || credential_ || applied.path_required) {
    LeafNode leaf = *state.tree.leaf(own);
    if (credential_) leaf.credential = std::move(*credential_);
    path = prepare_update_path(applied.tree, keys, own, std::move(leaf), signer, state.context.group_id);
    // Encoded only after prepare_update_path has put the new path into the tree: receivers merge
    // the path before they build this context, and both sides must get the same bytes to decrypt.
    const Bytes context = tls_encode(group.provisional_context(applied.tree, applied.extensions));
    commit.path = encrypt_update_path(applied.tree, own, *path, context, applied.added);
    commit_secret = SecretBytes::copy_of(path->commit_secret);
  }

  AuthenticatedContent content{
      group.config_.encrypt_handshake ? WireFormat::PrivateMessage : WireFormat::PublicMessage,
      group.framed(std::move(commit), authenticated_data_),
      {}};
  // Signed under the current epoch's context, which is also the one receivers verify with. The
  // confirmation tag is still empty here, as it depends on the next epoch, whose transcript takes
  // in this signature.
  sign_content(content, signer.seed(), state.context);
  Group::NextEpoch next = group.next_epoch(content, std::move(applied.tree), applied.extensions,
                                           std::move(keys), commit_secret, applied.psks);
  content.auth.confirmation_tag = next.state->confirmation_tag;

  CommitOutput output;
  if (!applied.added.empty())
    output.welcome = make_welcome({*next.state, next.joiner_secret, next.welcome_secret, applied,
                                   path ? &*path : nullptr, group.config_.ratchet_tree_in_welcome},
                                  signer);
  // Protected only now that the tag is filled in, since receivers compare it with their own.
  output.commit = group.protect(std::move(content));

  StagedCommit staged;
  staged.epoch_ = next.state->context.epoch;
  staged.committer_ = own;
  staged.proposals_ = std::move(list);
  if (path) staged.path_leaf_ = *next.state->tree.leaf(own);
  staged.extensions_ = next.state->context.extensions;
  // Moved last, because the lines above still read from next.state.
  staged.next_ = std::move(next.state);
  // Set only once everything has succeeded, so a failure above leaves no commit pending.
  group.pending_ = std::move(staged);
  return output;
}

}  // namespace velaro::mls
