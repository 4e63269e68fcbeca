/*
 * Creates a group, sends its messages and moves it from one epoch to the next. What belongs to the
 * current epoch sits in state_: outgoing content is framed from it, signed over its context and
 * then protected with its keys. A commit does not change the group when it is derived; next_epoch
 * builds a separate EpochState, and a later merge swaps it in through advance. Advancing first
 * saves what past epochs still need, then drops pending proposals and any pending commit, since
 * those are tied to the epoch they were made in.
 */
#include "mls/group.h"

#include <algorithm>

#include "crypto/random.h"
#include "mls/message_protection.h"
#include "mls/mls_error.h"
#include "mls/proposal_list.h"
#include "mls/signer.h"
#include "mls/suite.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

namespace tm = tree_math;

Group Group::create(const GroupConfig& config, Bytes group_id, const Signer& signer, Credential credential,
                    const LeafOptions& leaf, ExtensionList group_context_extensions,
                    IdentityValidator validate_identity) {
  // Both checks come first because the credential and the extensions are moved from further down.
  check_identity(&validate_identity, credential, signer.public_key());
  validate_group_context_extensions(group_context_extensions);
  LeafBundle own = create_leaf_node(signer, std::move(credential), leaf);

  Group group;
  group.config_ = config;
  group.validate_identity_ = std::move(validate_identity);
  EpochState& state = group.state_;
  state.tree = RatchetTree(std::move(own.leaf));
  // Has to run while the extensions are still in the parameter; they move into the context below.
  check_tree_capabilities(state.tree, group_context_extensions);
  // The creator sits at leaf 0, which is also the default of own_leaf, so that field is not set
  // here.
  state.private_keys.set(tm::leaf_node(0), std::move(own.encryption_private_key));
  state.context.group_id = std::move(group_id);
  state.context.tree_hash = state.tree.tree_hash();
  state.context.extensions = std::move(group_context_extensions);
  // No earlier epoch exists to derive from, so the first epoch secret is random.
  state.secrets = EpochSecrets::from_epoch_secret(crypto::random_secret(kHashSize));
  // No commit has been confirmed yet, so the tag is a MAC over an empty transcript hash. The
  // interim hash built from it is what the first commit's transcript continues from.
  state.confirmation_tag = mac(state.secrets.confirmation_key, {});
  state.interim_transcript_hash = interim_transcript_hash({}, state.confirmation_tag);
  // Comes after the secrets are in place, because it consumes the encryption secret among them.
  state.plant_secret_tree();
  return group;
}

SecretBytes Group::export_secret(std::string_view label, ByteView context, std::size_t length) const {
  return state_.secrets.export_secret(label, context, length);
}

void Group::add_external_psk(Bytes psk_id, SecretBytes psk) {
  external_psks_.insert_or_assign(std::move(psk_id), std::move(psk));
}

// Receivers verify against the key in this member's leaf, so a signature by any other key would be
// rejected; failing here stops it before keys are spent. After a removal state_ still describes
// the last epoch, which is why active_ has to be tested separately.
void Group::require_sendable(const Signer& signer) const {
  if (!active_) fail(MlsError::Kind::State, "this member is no longer in the group");
  if (signer.public_key() != state_.tree.leaf(state_.own_leaf)->signature_key)
    fail_invalid("the signer does not hold this member's signature key");
}

FramedContent Group::framed(std::variant<ApplicationData, Proposal, Commit> content,
                            ByteView authenticated_data) const {
  FramedContent out;
  out.group_id = state_.context.group_id;
  out.epoch = state_.context.epoch;
  out.sender = Sender::member(state_.own_leaf);
  out.authenticated_data = to_bytes(authenticated_data);
  out.content = std::move(content);
  return out;
}

// Not const, since private protection uses up message keys from the secret tree.
MlsMessage Group::protect(AuthenticatedContent content) {
  if (content.wire_format == WireFormat::PrivateMessage)
    return {protect_private(content, state_.secret_tree, state_.secrets.sender_data_secret, config_.padding)};
  return {protect_public(content, state_.secrets.membership_key, state_.context)};
}

MlsMessage Group::encrypt(const Signer& signer, ByteView data, ByteView authenticated_data) {
  require_sendable(signer);
  // Own proposals count too, because propose adds them to the same list.
  if (!proposals_.empty())
    fail(MlsError::Kind::State, "proposals are pending: commit them before sending application data");
  AuthenticatedContent content{
      WireFormat::PrivateMessage, framed(ApplicationData{to_bytes(data)}, authenticated_data), {}};
  // Signing comes before protection so that the signature is encrypted along with the content.
  sign_content(content, signer.seed(), state_.context);
  return protect(std::move(content));
}

MlsMessage Group::propose(const Signer& signer, Proposal proposal, ByteView authenticated_data) {
  require_sendable(signer);
  if (proposal.as<Update>() != nullptr)
    fail(MlsError::Kind::Unsupported, "own Update proposals are not supported: commit with a path");
  // Holds a copy of the proposal, as the original is moved into the framed content below.
  QueuedProposal queued{{}, proposal, Sender::member(state_.own_leaf)};
  // Validated before anything is signed or encrypted, so a refused proposal spends no keys and
  // leaves the list alone.
  validate_proposal(state_, queued, state_.context.extensions, {{}, {}, &validate_identity_});
  AuthenticatedContent content{
      config_.encrypt_handshake ? WireFormat::PrivateMessage : WireFormat::PublicMessage,
      framed(std::move(proposal), authenticated_data),
      {}};
  sign_content(content, signer.seed(), state_.context);
  // The reference covers the signature, so it needs the signed content, and it must be taken
  // before protect consumes that content.
  queued.ref = proposal_ref(content);
  MlsMessage message = protect(std::move(content));
  // Queued only once protect has succeeded; a failure there leaves no proposal that was never
  // sent.
  proposals_.push_back(std::move(queued));
  return message;
}

MlsMessage Group::propose_remove(const Signer& signer, LeafIndex leaf, ByteView authenticated_data) {
  return propose(signer, Proposal{Remove{leaf}}, authenticated_data);
}

// A proposal delivered twice has the same reference and is kept once, at its first position.
void Group::store_proposal(QueuedProposal proposal) {
  const bool known = std::any_of(proposals_.begin(), proposals_.end(),
                                 [&](const QueuedProposal& q) { return q.ref == proposal.ref; });
  if (!known) proposals_.push_back(std::move(proposal));
}

CommitBuilder Group::commit() { return CommitBuilder(*this); }

void Group::merge_pending_commit() {
  if (!active_) fail(MlsError::Kind::State, "this member is no longer in the group");
  if (!pending_) return;
  // The commit is moved out and the optional emptied before advancing, so nothing is left holding
  // a state that was already handed over.
  StagedCommit staged = std::move(*pending_);
  pending_.reset();
  advance(std::move(staged.next_));
}

void Group::merge(StagedCommit commit) {
  // At epoch 5 only a commit leading to 6 is accepted. Merging a commit for 6 a second time fails,
  // as the group would then expect 7.
  if (commit.epoch() != state_.context.epoch + 1)
    fail(MlsError::Kind::State, "the commit does not follow this epoch");
  // A removed member has no secrets for the new epoch, so state_ stays at the last one and the
  // group is only marked inactive.
  if (commit.removes_self()) {
    active_ = false;
    proposals_.clear();
    pending_.reset();
    return;
  }
  advance(std::move(commit.next_));
}

// Order matters: whatever is kept from the old epoch must be taken before state_ is overwritten.
void Group::advance(std::unique_ptr<EpochState> next) {
  if (config_.resumption_psk_epochs > 0) {
    // Copied before PastEpoch::keep gets mutable access to the state. With a limit of 2, adding a
    // third secret drops the oldest; a limit of 0 keeps none.
    resumption_psks_.emplace_back(state_.context.epoch, SecretBytes::copy_of(state_.secrets.resumption_psk));
    while (resumption_psks_.size() > config_.resumption_psk_epochs) resumption_psks_.pop_front();
  }
  if (config_.past_epochs > 0) {
    past_.push_back(PastEpoch::keep(state_));
    while (past_.size() > config_.past_epochs) past_.pop_front();
  }
  state_ = std::move(*next);
  proposals_.clear();
  pending_.reset();
}

// Results keep the order of ids, because the combined PSK secret depends on it and members must
// agree. At epoch 9 with a limit of 2, ids for epochs 7 and 8 can be found among the kept secrets
// and 9 in the current state, while 6 fails. Resumption PSKs of another group or another usage
// find no value and fail too.
std::vector<PskInput> Group::psk_inputs(const std::vector<PreSharedKeyId>& ids) const {
  std::vector<PskInput> inputs;
  for (const PreSharedKeyId& id : ids) {
    const SecretBytes* value = nullptr;
    if (id.type == PskType::External) {
      const auto found = external_psks_.find(id.psk_id);
      if (found != external_psks_.end()) value = &found->second;
    } else if (id.usage == ResumptionUsage::Application && id.psk_group_id == group_id()) {
      if (id.psk_epoch == epoch()) value = &state_.secrets.resumption_psk;
      for (const auto& [kept_epoch, psk] : resumption_psks_)
        if (kept_epoch == id.psk_epoch) value = &psk;
    }
    if (value == nullptr) fail_invalid("a pre-shared key the commit names is not available");
    inputs.push_back({id, *value});
  }
  return inputs;
}

// The confirmed transcript hash is still that of the current epoch; next_epoch replaces it once
// the commit is signed.
GroupContext Group::provisional_context(const RatchetTree& tree, const ExtensionList& extensions) const {
  GroupContext context = state_.context;
  context.epoch += 1;
  context.tree_hash = tree.tree_hash();
  context.extensions = extensions;
  return context;
}

// Being const, it leaves the group unchanged if any step throws; the result takes effect only
// through advance.
Group::NextEpoch Group::next_epoch(const AuthenticatedContent& commit, RatchetTree tree,
                                   ExtensionList extensions, TreePrivateKeys keys, ByteView commit_secret,
                                   const std::vector<PreSharedKeyId>& psks) const {
  auto next = std::make_unique<EpochState>();
  next->context = provisional_context(tree, extensions);
  next->context.confirmed_transcript_hash = confirmed_transcript_hash(state_.interim_transcript_hash, commit);
  // Encoded only after the new transcript hash is set, because the joiner and epoch secrets are
  // both bound to these bytes.
  const Bytes context = tls_encode(next->context);

  // Mixing the old init secret with the commit secret ties the new epoch to the previous one as
  // well as to the commit's path. The joiner secret is returned too, since new members start from
  // it instead.
  SecretBytes joiner = derive_joiner_secret(state_.secrets.init_secret, commit_secret, context);
  const SecretBytes psk_secret = compute_psk_secret(psk_inputs(psks));
  const SecretBytes member_secret = derive_member_secret(joiner, psk_secret);
  next->secrets = EpochSecrets::from_epoch_secret(derive_epoch_secret(member_secret, context));
  // Keyed from the new epoch, so a matching tag shows that both sides derived the same secrets and
  // transcript.
  next->confirmation_tag = mac(next->secrets.confirmation_key, next->context.confirmed_transcript_hash);
  next->interim_transcript_hash =
      interim_transcript_hash(next->context.confirmed_transcript_hash, next->confirmation_tag);
  // Safe to move only now, after provisional_context has taken the tree's hash.
  next->tree = std::move(tree);
  next->own_leaf = state_.own_leaf;
  next->private_keys = std::move(keys);
  next->plant_secret_tree();
  return {std::move(next), std::move(joiner), derive_welcome_secret(member_secret)};
}

}  // namespace velaro::mls
