// What the group engine builds on: pending commits, the filter over pending
// proposals, authenticated data, the identity hook, context extensions,
// Welcomes without the tree, key packages and the state format.
#include <gtest/gtest.h>

#include "group_fixture.h"
#include "mls/mls_error.h"
#include "mls/state_format.h"

namespace velaro::mls::testing {
namespace VELARO_FILE_SCOPE {

using Kind = MlsError::Kind;

// Exports can be compared only when label, context and length agree, so the tests share this label
// and the "ctx" context with 32 bytes.
constexpr std::string_view kLabel = "test/exporter";

// Gives each test four fresh clients: 0 is ana, 1 ben, 2 cai and 3 dan. None has a group until
// create, add or an explicit join gives it one.
class CommitFeatures : public GroupFixture {
 protected:
  void SetUp() override {
    for (const char* name : {"ana", "ben", "cai", "dan"}) add_client(name);
  }
  // Dereferences the optional group unchecked, so the client must have created or joined one
  // first.
  Group& group(std::size_t index) { return *client(index).group; }
  SecretBytes exported(const Group& g) { return g.export_secret(kLabel, as_bytes("ctx"), 32); }
};

TEST_F(CommitFeatures, PendingCommitShowsItsEpochBeforeMerging) {
  create(0);
  CommitBuilder builder = group(0).commit();
  builder.add(client(1).key_package()).add(client(2).key_package());
  const CommitOutput output = builder.stage(client(0).signer, kNow);
  ASSERT_NE(group(0).pending_commit(), nullptr);
  EXPECT_EQ(group(0).epoch(), 0u);
  EXPECT_EQ(group(0).pending_commit()->epoch(), 1u);
  // Copied out now because the reload below replaces the Group that this pending commit was
  // reached through.
  const SecretBytes next = group(0).pending_commit()->export_secret(kLabel, as_bytes("ctx"), 32);

  // The invitees are in the pending epoch as soon as they join.
  client(0).reload();
  const Welcome welcome = std::get<Welcome>(wire(*output.welcome).body);
  client(1).group = Group::join(config, welcome, client(1).store, {});
  EXPECT_EQ(exported(group(1)), next);
  // A successful join uses up the key package, so the store is empty afterwards.
  EXPECT_EQ(client(1).store.size(), 0u);

  // Only one commit can be pending; a second stage is refused until the first is merged or
  // cleared.
  EXPECT_EQ(error_kind([&] { group(0).commit().force_path().stage(client(0).signer, kNow); }), Kind::State);
  // Works on the reloaded group, which shows that the pending commit is part of the serialized
  // state.
  group(0).merge_pending_commit();
  EXPECT_EQ(group(0).pending_commit(), nullptr);
  EXPECT_EQ(group(0).epoch(), 1u);
  EXPECT_EQ(exported(group(0)), next);
}

TEST_F(CommitFeatures, ClearedCommitLeavesTheEpochAsItWas) {
  create(0);
  add(0, {1});
  const SecretBytes before = exported(group(0));
  group(0).commit().force_path().stage(client(0).signer, kNow);
  group(0).clear_pending_commit();
  // Clearing with nothing pending has no effect, so callers need not check first.
  group(0).clear_pending_commit();
  EXPECT_EQ(group(0).epoch(), 1u);
  EXPECT_EQ(exported(group(0)), before);

  // Staging succeeds again only because the earlier commit was cleared; the other member then
  // follows the new one as usual.
  CommitBuilder again = group(0).commit();
  again.force_path();
  commit(0, again);
  expect_agreement();
}

TEST_F(CommitFeatures, FilterChoosesWhichPendingProposalsAreCommitted) {
  create(0);
  add(0, {1, 2, 3});
  const LeafIndex leaving = group(1).own_leaf();
  const MlsMessage leave = wire(group(1).propose_remove(client(1).signer, leaving));
  const MlsMessage other = wire(group(2).propose_remove(client(2).signer, group(3).own_leaf()));
  // A proposer holds its own proposal at once, which is why each loop below leaves out the sender.
  EXPECT_EQ(group(1).pending_proposals().size(), 1u);
  for (std::size_t member : {0u, 2u, 3u}) {
    ProcessedMessage processed = group(member).process(leave);
    // Processing only returns the proposal; it counts as pending once it is stored.
    group(member).store_proposal(std::get<QueuedProposal>(std::move(processed.content)));
  }
  for (std::size_t member : {0u, 1u, 3u}) {
    ProcessedMessage processed = group(member).process(other);
    group(member).store_proposal(std::get<QueuedProposal>(std::move(processed.content)));
  }
  // Proposals are pending: no application data until they are committed.
  EXPECT_EQ(error_kind([&] { group(0).encrypt(client(0).signer, as_bytes("x")); }), Kind::State);

  CommitBuilder builder = group(0).commit();
  // Lets through only members removing themselves. ben's proposal names his own leaf and passes;
  // cai's names dan's leaf, so it stays out of the commit.
  builder.include_pending([&](const QueuedProposal& queued) {
    const Remove* remove = queued.proposal.as<Remove>();
    return remove != nullptr && remove->removed == queued.sender.index;
  });
  const CommitOutput output = builder.stage(client(0).signer, kNow);
  ASSERT_EQ(group(0).pending_commit()->proposals().size(), 1u);
  group(0).merge_pending_commit();

  ProcessedMessage seen = group(3).process(wire(output.commit));
  const StagedCommit& staged = std::get<StagedCommit>(seen.content);
  ASSERT_EQ(staged.proposals().size(), 1u);
  // The sender recorded for a committed proposal is ben, who proposed it, not ana, who committed
  // it.
  EXPECT_EQ(staged.proposals()[0].sender.index, leaving);
  EXPECT_FALSE(staged.removes_self());
  // A commit that removes someone carries an update path, even though force_path was not called.
  EXPECT_NE(staged.path_leaf(), nullptr);
  group(3).merge(std::get<StagedCommit>(std::move(seen.content)));

  // The removed member can still process the commit that drops him, and merging it is what turns
  // his group inactive.
  ProcessedMessage removed = group(1).process(wire(output.commit));
  EXPECT_TRUE(std::get<StagedCommit>(removed.content).removes_self());
  group(1).merge(std::get<StagedCommit>(std::move(removed.content)));
  EXPECT_FALSE(group(1).active());
  // Merging empties the whole pending list, including the proposal the filter left out, so dan
  // remains a member.
  EXPECT_TRUE(group(3).pending_proposals().empty());
  EXPECT_NE(group(3).member(group(3).own_leaf()), nullptr);
}

TEST_F(CommitFeatures, AuthenticatedDataIsReadableOnEveryMessage) {
  create(0);
  add(0, {1});
  const MlsMessage message = wire(group(0).encrypt(client(0).signer, as_bytes("hi"), as_bytes("app-ad")));
  EXPECT_EQ(as_text(group(1).process(message).authenticated_data), "app-ad");
  // The commit stays pending at ana, since the test needs only ben's view of it.
  const CommitOutput output = group(0)
                                  .commit()
                                  .force_path()
                                  .authenticated_data(to_bytes(as_bytes("commit-ad")))
                                  .stage(client(0).signer, kNow);
  ProcessedMessage processed = group(1).process(wire(output.commit));
  EXPECT_EQ(as_text(processed.authenticated_data), "commit-ad");
}

// A sender cannot read back its own messages, whether application data or a commit. The separate
// error kind lets a caller tell an echo from a damaged message.
TEST_F(CommitFeatures, OwnMessagesAreReportedAsSuch) {
  create(0);
  add(0, {1});
  const MlsMessage message = wire(group(0).encrypt(client(0).signer, as_bytes("mine")));
  EXPECT_EQ(error_kind([&] { group(0).process(message); }), Kind::OwnMessage);
  const CommitOutput output = group(0).commit().force_path().stage(client(0).signer, kNow);
  EXPECT_EQ(error_kind([&] { group(0).process(wire(output.commit)); }), Kind::OwnMessage);
}

TEST_F(CommitFeatures, IdentityHookRefusesCredentials) {
  // Throws a plain runtime_error on purpose. error_kind catches only MlsError, so the checks below
  // pass only if the group turns the hook's exception into Kind::Invalid.
  const IdentityValidator no_dan = [](const Credential& credential, ByteView) {
    if (as_text(credential.identity) == "dan") throw std::runtime_error("dan is not welcome");
  };
  create(0);
  add(0, {1, 2});
  // Only ben's group gets the hook, passed in when the state is loaded; ana can therefore still
  // add dan.
  group(1) = Group::load(group(1).serialize(), no_dan);

  const CommitOutput output = group(0).commit().add(client(3).key_package()).stage(client(0).signer, kNow);
  group(0).merge_pending_commit();
  EXPECT_EQ(error_kind([&] { group(1).process(wire(output.commit)); }), Kind::Invalid);

  JoinOptions options;
  options.validate_identity = no_dan;
  const Welcome welcome = std::get<Welcome>(wire(*output.welcome).body);
  EXPECT_EQ(error_kind([&] { Group::join(config, welcome, client(3).store, options); }), Kind::Invalid);
  EXPECT_EQ(client(3).store.size(), 1u);  // a failed join keeps the key package
  // The same Welcome works without the hook, because the refused attempt left the key package in
  // the store.
  EXPECT_NO_THROW(Group::join(config, welcome, client(3).store, {}));
}

TEST_F(CommitFeatures, ContextExtensionsAreCarriedAndChangedByCommit) {
  constexpr std::uint16_t kRoles = 0xff01;
  Capabilities capabilities = default_capabilities();
  capabilities.extensions = {kRoles};
  RequiredCapabilities required;
  // Makes 0xff01 mandatory for members, so the creator's own leaf has to list it in its
  // capabilities as well.
  required.extension_types = {kRoles};
  ExtensionList extensions;
  extensions.set({extension_type::kRequiredCapabilities, tls_encode(required)});
  extensions.set({kRoles, to_bytes(as_bytes("v1"))});
  create(0, extensions, capabilities);

  // A key package without the capability cannot be added.
  EXPECT_EQ(error_kind([&] { group(0).commit().add(client(3).key_package()).stage(client(0).signer, kNow); }),
            Kind::Invalid);
  // The refused stage left nothing pending, or staging this commit would fail with Kind::State.
  CommitBuilder builder = group(0).commit();
  builder.add(client(1).key_package(capabilities));
  commit(0, builder, {1});
  EXPECT_EQ(group(1).extensions(), extensions);

  // Changes the local copy only; the group sees v2 once the commit below is merged. ben makes it,
  // so a member who joined by Welcome can change the extensions too.
  extensions.set({kRoles, to_bytes(as_bytes("v2"))});
  CommitBuilder change = group(1).commit();
  change.set_extensions(extensions);
  commit(1, change);
  EXPECT_EQ(group(0).extensions().find(kRoles)->data, to_bytes(as_bytes("v2")));
  expect_agreement();
}

TEST_F(CommitFeatures, ContextExtensionListsFollowTheGroupContextRules) {
  // Pushes into items directly so that a list can hold the same type twice.
  const auto list = [](std::vector<std::uint16_t> types) {
    ExtensionList extensions;
    for (std::uint16_t type : types) extensions.items.push_back({type, {}});
    return extensions;
  };
  // The single byte 01 announces a vector of one byte that never follows, so the body cannot be
  // decoded as RequiredCapabilities.
  const ExtensionList bad_capabilities{{{extension_type::kRequiredCapabilities, {0x01}}}};
  for (const ExtensionList& bad :
       {list({0xff01, 0xff01}), list({extension_type::kRatchetTree}), list({extension_type::kApplicationId}),
        list({extension_type::kExternalPub}), bad_capabilities}) {
    // The same lists are tried through the validator and through group creation, and further down
    // through a commit, so that no route skips the rules.
    EXPECT_EQ(error_kind([&] { validate_group_context_extensions(bad); }), Kind::Invalid);
    EXPECT_EQ(error_kind([&] { create(0, bad); }), Kind::Invalid);
  }
  EXPECT_NO_THROW(validate_group_context_extensions(list({0xff01, extension_type::kExternalSenders})));

  create(0);
  add(0, {1});
  EXPECT_EQ(
      error_kind([&] {
        group(0).commit().set_extensions(list({extension_type::kRatchetTree})).stage(client(0).signer, kNow);
      }),
      Kind::Invalid);
}

TEST_F(CommitFeatures, CommitPathCanCarryANewCredential) {
  create(0);
  add(0, {1, 2});
  const Credential renamed = Credential::basic(to_bytes(as_bytes("ana 2")));
  // A new credential brings a path with it, without force_path, because the path is what carries
  // the committer's new leaf.
  const CommitOutput output = group(0).commit().leaf_credential(renamed).stage(client(0).signer, kNow);
  group(0).merge_pending_commit();
  ProcessedMessage processed = group(1).process(wire(output.commit));
  const StagedCommit& staged = std::get<StagedCommit>(processed.content);
  ASSERT_NE(staged.path_leaf(), nullptr);
  EXPECT_EQ(staged.path_leaf()->credential, renamed);
  EXPECT_EQ(processed.credential, client(0).credential());  // the message was signed under the old leaf
  group(1).merge(std::get<StagedCommit>(std::move(processed.content)));
  // The new name is visible in the tree only after the merge; until then it exists just in the
  // staged commit.
  EXPECT_EQ(group(1).member(group(0).own_leaf())->credential, renamed);
}

TEST_F(CommitFeatures, RemovedMemberCannotMergeOrSend) {
  create(0);
  add(0, {1, 2});
  CommitBuilder removal = group(0).commit();
  removal.remove(group(2).own_leaf());
  // cai is still a member when the helper lists the members, so he processes and merges his own
  // removal.
  commit(0, removal);
  EXPECT_FALSE(group(2).active());
  EXPECT_EQ(error_kind([&] { group(2).merge_pending_commit(); }), Kind::State);
  EXPECT_EQ(error_kind([&] { group(2).encrypt(client(2).signer, as_bytes("x")); }), Kind::State);
}

TEST_F(CommitFeatures, WelcomeWithoutTreeNeedsTheTreeOutOfBand) {
  // Must be set before create, which hands the config to the group.
  config.ratchet_tree_in_welcome = false;
  create(0);
  const CommitOutput output = group(0).commit().add(client(1).key_package()).stage(client(0).signer, kNow);
  // Taken from the pending commit because the joiner enters the new epoch; the creator's current
  // tree does not contain ben yet. The encode and decode stand for sending it separately.
  const RatchetTree tree = tls_decode<RatchetTree>(tls_encode(group(0).pending_commit()->tree()));
  const Welcome welcome = std::get<Welcome>(wire(*output.welcome).body);
  EXPECT_EQ(error_kind([&] { Group::join(config, welcome, client(1).store, {}); }), Kind::Invalid);
  JoinOptions options;
  // Stores a pointer, so the tree has to outlive the join.
  options.ratchet_tree = &tree;
  client(1).group = Group::join(config, welcome, client(1).store, options);
  group(0).merge_pending_commit();
  expect_agreement();
}

TEST_F(CommitFeatures, KeyPackagesAndTheirStore) {
  const KeyPackage package = client(1).key_package();
  EXPECT_NO_THROW(validate_key_package(package, kNow));
  // Steps one second outside each end of the lifetime, so both limits are tested.
  EXPECT_EQ(error_kind([&] { validate_key_package(package, package.leaf_node.lifetime.not_before - 1); }),
            Kind::Invalid);
  EXPECT_EQ(error_kind([&] { validate_key_package(package, package.leaf_node.lifetime.not_after + 1); }),
            Kind::Invalid);

  // The join at the end then depends on the reloaded store, proving that the saved bytes include
  // the private keys.
  client(1).store = KeyPackageStore::load(client(1).store.serialize());
  ASSERT_NE(client(1).store.find(package.ref()), nullptr);
  create(0);
  const CommitOutput output = group(0).commit().add(package).stage(client(0).signer, kNow);
  const Welcome welcome = std::get<Welcome>(wire(*output.welcome).body);
  // The reference is how a joiner finds which stored key package a Welcome was made for.
  EXPECT_EQ(welcome.secrets.at(0).new_member, package.ref());
  EXPECT_NO_THROW(Group::join(config, welcome, client(1).store, {}));
}

TEST_F(CommitFeatures, StateBytesThatAreNotAStateAreRefused) {
  create(0);
  const Bytes state = group(0).serialize();
  Bytes truncated(state.begin(), state.end() - 1);
  Bytes trailing = state;
  trailing.push_back(0);
  Bytes newer = state;
  // The state opens with a six-byte header whose last byte is the format version, so this imitates
  // a state from a later format.
  newer[5] = static_cast<std::uint8_t>(kStateFormatVersion + 1);
  Bytes other = state;
  other[0] = 'X';
  for (const Bytes& bad : {truncated, trailing, newer, other, Bytes{}})
    EXPECT_EQ(error_kind([&] { Group::load(bad); }), Kind::Malformed);
  // A valid group state is refused by the key package store, so the two kinds of saved bytes
  // cannot be mixed up.
  EXPECT_EQ(error_kind([&] { KeyPackageStore::load(state); }), Kind::Malformed);
}

TEST_F(CommitFeatures, ReInitAndExternalCommitsAreRefused) {
  create(0);
  add(0, {1});
  ReInit reinit;
  reinit.group_id = group(0).group_id();
  EXPECT_EQ(error_kind([&] { group(0).propose(client(0).signer, Proposal{reinit}); }), Kind::Unsupported);

  // Built by hand as a commit from someone outside the group, with an empty body and no valid
  // signature; the refusal must come before those matter.
  PublicMessage external;
  external.content.group_id = group(1).group_id();
  external.content.epoch = group(1).epoch();
  external.content.sender = {SenderType::NewMemberCommit, 0};
  external.content.content = Commit{};
  // Groups take the config when they are created, so changing it now does not affect ana's or
  // ben's. A new group under the same id is needed to accept public handshakes. It starts at epoch
  // 0 while the message names epoch 1, yet the expected kind is Unsupported, not WrongEpoch: the
  // sender type is judged first.
  config.accept_public_handshake = true;
  Group accepting = Group::create(config, group(1).group_id(), client(2).signer, client(2).credential(),
                                  {default_capabilities(), default_lifetime(kNow), {}}, {});
  EXPECT_EQ(error_kind([&] { accepting.process(wire(MlsMessage{external})); }), Kind::Unsupported);
}

}  // namespace
}  // namespace velaro::mls::testing
