/*
 * Runs group functions of the core with several people in one process, each holding an own copy of
 * the group state. The core keeps no state between these calls: each one takes the state as bytes,
 * and those that change it return the new bytes, which the caller must store before the next call.
 * A member who makes a commit gets a state with that commit pending and merges it, while the
 * others pass the commit message through process. The second test covers the payload encoding and
 * the vote signatures on their own.
 */
#include "bindings/group.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "bindings/account.h"
#include "bindings/messaging.h"
#include "core_test_support.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using testing::await;
using testing::coreError;

// A request takes its secret by value, so the tests hand over a copy and keep the original for
// later calls.
SecretBytes copy(const SecretBytes& secret) { return SecretBytes::copyOf(secret.view()); }

// A sub-account with its device key, and its group state once it has one.
struct Person {
  SubAccountKeys account;
  DeviceKeys device;
  QByteArray state;

  explicit Person(char seedByte) {
    account = await(deriveSubAccount(
        {.master_seed = SecretBytes::copyOf(QByteArray(64, seedByte)), .username = "user", .password = ""}));
    device = newDeviceKeys({.ik_seed = copy(account.ik_seed),
                            .sid = account.sid,
                            .created = QDateTime::currentSecsSinceEpoch()});
  }
  SecretBytes seed() const { return copy(device.dk_seed); }
  MlsIdentity identity() const {
    return {.sid = account.sid,
            .ik_pub = account.ik_pub,
            .dk_created = device.dk_created,
            .dk_cert_sig = device.dk_sig};
  }
  // The returned package goes to whoever adds this person, while the state stays here: groupJoin
  // needs it as kp_state. A second call replaces it, so a package from an earlier call would no
  // longer match.
  QByteArray invite() {
    KeyPackageOut out = await(groupKeyPackage({.dk_seed = seed(), .identity = identity()}));
    state = out.state;
    return out.key_package;
  }
  GroupProcessed process(const QByteArray& message) {
    GroupProcessed processed = await(groupProcess({.state = state, .message = message}));
    // Storing the new state is part of processing: the next message or commit has to start from
    // it.
    state = processed.state;
    return processed;
  }
};

// Three members through every group function: key packages, creation and
// joining, messages, a self update, a vote on a rename, and a departure.
TEST(GroupBindings, AGroupOfThreeLivesThroughTheEngine) {
  Person alice('a'), bob('b'), carol('c');
  const QByteArray gid(32, 7);

  const QByteArray bobPackage = bob.invite();
  EXPECT_EQ(groupKeyPackageSid({.key_package = bobPackage}), bob.account.sid);
  EXPECT_TRUE(groupKeyPackageSupportsSingle({.key_package = bobPackage}));
  // This package is only inspected. Its state is not stored, and carol joins with the one from the
  // invite below.
  const KeyPackageOut legacy =
      await(groupKeyPackageWithoutSingle({.dk_seed = carol.seed(), .identity = carol.identity()}));
  EXPECT_FALSE(groupKeyPackageSupportsSingle({.key_package = legacy.key_package}));
  const QByteArray carolPackage = carol.invite();

  const GroupOut created = await(groupCreate({.dk_seed = alice.seed(),
                                              .identity = alice.identity(),
                                              .gid_raw = gid,
                                              .name = "Trip",
                                              .key_packages = {bobPackage, carolPackage}}));
  // Creation leaves its own commit pending; alice works with the group only after merging it.
  EXPECT_TRUE(await(groupInfo({.state = created.state})).pending_commit);
  alice.state = await(groupMergePending({.state = created.state}));
  // The state from invite is used up here: it goes in as kp_state and is replaced by the group
  // state.
  for (Person* invitee : {&bob, &carol})
    invitee->state =
        await(groupJoin({.kp_state = invitee->state, .gid_raw = gid, .welcome = created.welcome})).state;
  const GroupInfo info = await(groupInfo({.state = alice.state}));
  EXPECT_EQ(info.name, "Trip");
  EXPECT_EQ(info.members.size(), 3);
  // Bob built his view from the welcome alone, and it must equal the creator's.
  EXPECT_EQ(await(groupInfo({.state = bob.state})), info);

  const GroupSent sent = await(groupEncrypt({.state = bob.state, .dk_seed = bob.seed(), .plaintext = "hi"}));
  // Encrypting changes the sender's state too, so bob must keep the returned one.
  bob.state = sent.state;
  const GroupProcessed received = alice.process(sent.message);
  EXPECT_EQ(received.kind, "app");
  EXPECT_EQ(received.sender, bob.account.sid);
  EXPECT_EQ(received.data, "hi");

  // A self update that is dropped leaves the state as it was before.
  const GroupOut dropped = await(groupSelfUpdate({.state = carol.state, .dk_seed = carol.seed()}));
  EXPECT_EQ(await(groupInfo({.state = await(groupClearPending({.state = dropped.state}))})),
            await(groupInfo({.state = carol.state})));
  // This starts from carol.state again, because the state of the dropped update was not assigned
  // to her.
  const GroupOut update = await(groupSelfUpdate({.state = carol.state, .dk_seed = carol.seed()}));
  EXPECT_EQ(alice.process(update.commit).commit_kind, "self_update");
  EXPECT_EQ(bob.process(update.commit).commit_kind, "self_update");
  // Carol does not process her own commit; she merges the pending one, which brings her to where
  // alice and bob are.
  carol.state = await(groupMergePending({.state = update.state}));

  // The three admins approve a rename, which bob carries out.
  const QByteArray proposal =
      encodeGroupPayload({.kind = "admin_proposal",
                          .payload = {.proposal_id = "p1", .proposal_type = "rename", .text = "Trip 2"}});
  GroupPayload approvals{.proposal_id = "p1", .proposal = proposal};
  for (Person* admin : {&alice, &bob, &carol}) {
    // Each admin signs the same proposal bytes together with the group id. The check below runs
    // against alice's state and throws if a vote does not hold, which would end the test.
    const QByteArray sig = groupVoteSign({.dk_seed = admin->seed(), .gid_raw = gid, .proposal = proposal});
    await(
        groupCheckVote({.state = alice.state, .proposal = proposal, .sid = admin->account.sid, .sig = sig}));
    approvals.approvals.append({.sid = admin->account.sid, .sig = sig});
  }
  // The votes are packed under the kind "group_dissolve" although the proposal inside is a rename.
  // groupCheckDissolve refuses these bytes and groupCommitProposal accepts them, so the type
  // inside the proposal decides what was approved.
  const QByteArray approved = encodeGroupPayload({.kind = "group_dissolve", .payload = approvals});
  EXPECT_EQ(coreError([&] { await(groupCheckDissolve({.state = alice.state, .approvals = approved})); }),
            "不是解散提案");
  const GroupOut renamed =
      await(groupCommitProposal({.state = bob.state, .dk_seed = bob.seed(), .approvals = approved}));
  EXPECT_EQ(alice.process(renamed.commit).commit_kind, "proposal");
  EXPECT_EQ(carol.process(renamed.commit).commit_kind, "proposal");
  bob.state = await(groupMergePending({.state = renamed.state}));
  // Carol learns the name from the processed commit alone.
  EXPECT_EQ(await(groupInfo({.state = carol.state})).name, "Trip 2");

  // Carol leaves; alice commits her departure.
  const GroupSent leave = await(groupLeave({.state = carol.state, .dk_seed = carol.seed()}));
  // Leaving is only a proposal at first. Processing stores it in alice's state, and
  // groupCommitLeave below works from that state, so this must come before it.
  EXPECT_EQ(alice.process(leave.message).kind, "proposal");
  EXPECT_EQ(bob.process(leave.message).kind, "proposal");
  const GroupOut departed = await(groupCommitLeave({.state = alice.state, .dk_seed = alice.seed()}));
  // Bob needs the proposal as well before the commit that refers to it; the result then names
  // carol as the leaver.
  EXPECT_EQ(bob.process(departed.commit).leaver, carol.account.sid);
  alice.state = await(groupMergePending({.state = departed.state}));
  EXPECT_EQ(await(groupInfo({.state = alice.state})).members.size(), 2);
}

TEST(GroupBindings, PayloadsAndVotes) {
  const GroupPayload accept{
      .invite_id = "i1", .group_name = "ignored", .key_package = "kp", .text = "ignored"};
  const QByteArray encoded = encodeGroupPayload({.kind = "group_invite_accept", .payload = accept});
  // Only the fields that belong to the kind are written: group_name and text are set above but
  // come back empty.
  EXPECT_EQ(decodeGroupPayload({.kind = "group_invite_accept", .data = encoded}),
            (GroupPayload{.invite_id = "i1", .key_package = "kp"}));
  // The data is empty too, yet the error is about the kind, which is matched with its case.
  EXPECT_EQ(coreError([] { decodeGroupPayload({.kind = "Group_invite", .data = {}}); }),
            "未知的群系统消息 Group_invite");

  const QByteArray proposal = encodeGroupPayload(
      {.kind = "admin_proposal",
       .payload = {.proposal_id = "p1", .proposal_type = "rename", .sid = "s", .text = "new", .expires = 9}});
  const QByteArray signature = groupVoteSign({.dk_seed = SecretBytes::copyOf(QByteArray(32, 3)),
                                              .gid_raw = QByteArray(32, 1),
                                              .proposal = proposal});
  EXPECT_EQ(signature.size(), 64);
  EXPECT_EQ(
      coreError([] {
        // A seed of one byte and an empty group id go in as well, but the error reported is the
        // one about the proposal.
        groupVoteSign({.dk_seed = SecretBytes::copyOf("x"), .gid_raw = {}, .proposal = "not a proposal"});
      }),
      "提案格式错误");
}

}  // namespace
}  // namespace velaro::app
