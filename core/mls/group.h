#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "base/secret_bytes.h"
#include "mls/epoch_state.h"
#include "mls/framing.h"
#include "mls/group_config.h"
#include "mls/key_package.h"
#include "mls/key_package_store.h"
#include "mls/leaf_validation.h"
#include "mls/staged_commit.h"
#include "mls/welcome_open.h"

namespace velaro::mls {

class Signer;
class CommitBuilder;

struct JoinOptions {
  // The tree, when the Welcome carries no ratchet_tree extension.
  const RatchetTree* ratchet_tree = nullptr;
  const ExternalPsks* external_psks = nullptr;
  IdentityValidator validate_identity;
};

// A received message after decryption and verification.
struct ProcessedMessage {
  std::uint64_t epoch = 0;
  Sender sender;
  Bytes authenticated_data;
  Credential credential;  // the sender's, in the message's epoch
  Bytes signature_key;
  std::variant<ApplicationData, QueuedProposal, StagedCommit> content;
};

struct CommitOutput {
  MlsMessage commit;
  std::optional<MlsMessage> welcome;
};

// One member's view of an MLS group (RFC 9420, cipher suite 1). Operations
// that fail throw MlsError and leave the group as it was, except that keys a
// message used are spent.
class Group {
 public:
  Group(Group&&) = default;
  Group& operator=(Group&&) = default;

  // A group with the creator alone at leaf 0, epoch 0.
  static Group create(const GroupConfig& config, Bytes group_id, const Signer& signer, Credential credential,
                      const LeafOptions& leaf, ExtensionList group_context_extensions,
                      IdentityValidator validate_identity = {});
  // Joins from a Welcome for one of the store's key packages; the key package
  // is taken out of the store.
  static Group join(const GroupConfig& config, const Welcome& welcome, KeyPackageStore& store,
                    JoinOptions options);
  // The state written by serialize(), in any format version up to this one.
  static Group load(ByteView state, IdentityValidator validate_identity = {});
  Bytes serialize() const;

  const GroupConfig& config() const { return config_; }
  const Bytes& group_id() const { return state_.context.group_id; }
  std::uint64_t epoch() const { return state_.context.epoch; }
  const GroupContext& context() const { return state_.context; }
  const ExtensionList& extensions() const { return state_.context.extensions; }
  const RatchetTree& tree() const { return state_.tree; }
  LeafIndex own_leaf() const { return state_.own_leaf; }
  const LeafNode* member(LeafIndex leaf) const { return state_.tree.leaf(leaf); }
  // False once a commit removed this member.
  bool active() const { return active_; }

  SecretBytes export_secret(std::string_view label, ByteView context, std::size_t length) const;
  const SecretBytes& epoch_authenticator() const { return state_.secrets.epoch_authenticator; }
  void add_external_psk(Bytes psk_id, SecretBytes psk);

  // An application message (always a PrivateMessage). Refused while
  // proposals are pending.
  MlsMessage encrypt(const Signer& signer, ByteView data, ByteView authenticated_data = {});
  // A proposal of this member, kept among the pending proposals.
  MlsMessage propose(const Signer& signer, Proposal proposal, ByteView authenticated_data = {});
  MlsMessage propose_remove(const Signer& signer, LeafIndex leaf, ByteView authenticated_data = {});

  const std::vector<QueuedProposal>& pending_proposals() const { return proposals_; }
  // Keeps a received proposal (from process) for a later commit.
  void store_proposal(QueuedProposal proposal);

  CommitBuilder commit();
  const StagedCommit* pending_commit() const { return pending_ ? &*pending_ : nullptr; }
  // Moves to the epoch of the own pending commit; nothing when none is
  // pending. A State MlsError once a commit removed this member.
  void merge_pending_commit();
  void clear_pending_commit() { pending_.reset(); }

  ProcessedMessage process(const MlsMessage& message);
  // Moves to the epoch of a received commit (from process of this epoch).
  void merge(StagedCommit commit);

 private:
  friend class CommitBuilder;
  Group() = default;

  void require_sendable(const Signer& signer) const;
  FramedContent framed(std::variant<ApplicationData, Proposal, Commit> content,
                       ByteView authenticated_data) const;
  MlsMessage protect(AuthenticatedContent content);
  std::vector<PskInput> psk_inputs(const std::vector<PreSharedKeyId>& ids) const;
  ProcessedMessage process_current(const AuthenticatedContent& content);
  StagedCommit stage_commit(const AuthenticatedContent& content);
  // The epoch a signed commit leads to; its confirmation tag is in the state.
  struct NextEpoch {
    std::unique_ptr<EpochState> state;
    SecretBytes joiner_secret;
    SecretBytes welcome_secret;
  };
  NextEpoch next_epoch(const AuthenticatedContent& commit, RatchetTree tree, ExtensionList extensions,
                       TreePrivateKeys keys, ByteView commit_secret,
                       const std::vector<PreSharedKeyId>& psks) const;
  GroupContext provisional_context(const RatchetTree& tree, const ExtensionList& extensions) const;
  void advance(std::unique_ptr<EpochState> next);

  GroupConfig config_;
  EpochState state_;
  bool active_ = true;
  std::vector<QueuedProposal> proposals_;
  std::deque<PastEpoch> past_;                                         // oldest first
  std::deque<std::pair<std::uint64_t, SecretBytes>> resumption_psks_;  // oldest first
  ExternalPsks external_psks_;
  std::optional<StagedCommit> pending_;
  IdentityValidator validate_identity_;
};

// Builds this member's next commit: new proposals inline, chosen pending
// proposals by reference, and a path when needed or asked for. stage() keeps
// it as the group's pending commit and gives the messages to send.
class CommitBuilder {
 public:
  CommitBuilder& add(KeyPackage key_package);
  CommitBuilder& remove(LeafIndex leaf);
  CommitBuilder& set_extensions(ExtensionList extensions);
  // Pending proposals for which the filter says yes are committed by reference.
  CommitBuilder& include_pending(std::function<bool(const QueuedProposal&)> filter);
  CommitBuilder& force_path(bool force = true);
  // The committer's new leaf carries this credential (the commit then has a path).
  CommitBuilder& leaf_credential(Credential credential);
  CommitBuilder& authenticated_data(Bytes data);

  // `now` (Unix seconds) is checked against the lifetimes of added key packages.
  CommitOutput stage(const Signer& signer, std::uint64_t now);

 private:
  friend class Group;
  explicit CommitBuilder(Group& group) : group_(group) {}

  Group& group_;
  std::vector<Proposal> inline_;
  std::function<bool(const QueuedProposal&)> filter_;
  bool force_path_ = false;
  std::optional<Credential> credential_;
  Bytes authenticated_data_;
};

}  // namespace velaro::mls
