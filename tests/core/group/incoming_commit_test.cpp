/*
 * Checks what a received commit may do to the group, seen by a member who did not send it. The
 * fixture prepares one group at epoch 1, commits are built either by the group functions or
 * directly on the MLS layer, and check processes each one as person 4 and returns the commit kind
 * or the refusal. Most refused commits are valid MLS and break a group rule, such as missing
 * approvals or extensions that differ from the expected change. Every commit is built on the same
 * saved states, so the cases don't affect one another. Commits at epoch 0 are tested apart,
 * because there they are all classed as initial.
 */
#include "group/incoming_commit.h"

#include <gtest/gtest.h>

#include <functional>

#include "account/signed_text.h"
#include "crypto/ed25519.h"
#include "engine_fixture.h"
#include "group/admin_commit.h"
#include "group/admin_proposal.h"
#include "group/role_rules.h"
#include "support/failure.h"

namespace velaro::group {
namespace VELARO_FILE_SCOPE {

using testing::kCreated;
using testing::kNow;
using testing::TestMember;
using velaro::testing::failure_of;

// Names the key both in the stores and in the proposal; the two have to match for the commit to be
// processed.
const Bytes kPskId = {0x70, 0x73, 0x6b};

// Five members at epoch 1, persons 0, 1 and 2 the admins; person 2 has asked
// to leave and everyone holds its proposal. Persons 1 and 4 share a PSK.
class IncomingCommit : public testing::EngineFixture {
 protected:
  void SetUp() override {
    create(5);
    const GroupSent leave = group_leave(person(2).state, person(2).seed());
    // The sender keeps the state that group_leave returns, since deliver skips the sender and
    // updates only the others.
    person(2).state = leave.state;
    deliver(2, leave.message);
    // Person 1 builds the PSK commit and person 4 processes it. Both need the key, or the MLS
    // layer would fail before the group rule is reached.
    for (std::size_t index : {1u, 4u}) {
      mls::Group group = group_of(person(index));
      group.add_external_psk(kPskId, SecretBytes::copy_of(Bytes(32, 0x50)));
      person(index).state = save_group(group);
    }
    // Read before any commit under test, so these are the roles and meta from which the expected
    // changes are computed.
    const mls::Group group = group_of(person(4));
    roles = decode_roles(group.extensions());
    meta = decode_meta(group.extensions());
  }

  // The commit as person 4 stages it, checked.
  std::string check(std::size_t committer, const Bytes& message, const std::vector<Bytes>& proposals = {}) {
    // Loaded afresh on each call and never saved back, so a staged commit leaves nothing behind
    // for the next case.
    mls::Group group = group_of(person(4));
    // A commit can refer to a proposal by its hash, so the proposal has to be stored before the
    // commit is processed.
    for (const Bytes& proposal : proposals)
      group.store_proposal(
          std::get<mls::QueuedProposal>(group.process(mls::tls_decode<mls::MlsMessage>(proposal)).content));
    mls::ProcessedMessage processed = group.process(mls::tls_decode<mls::MlsMessage>(message));
    std::string kind;
    // Covers only the check itself. An error from process above escapes as an exception and can't
    // pass for an expected refusal.
    const std::string failure = failure_of([&] {
      kind =
          commit_kind_text(check_incoming_commit(group, person(committer).sid(), processed.authenticated_data,
                                                 std::get<mls::StagedCommit>(processed.content))
                               .kind);
    });
    return failure == "(no error)" ? kind : failure;
  }

  // A commit that person `index` builds with the MLS layer directly.
  Bytes raw(std::size_t index, const std::function<void(mls::CommitBuilder&)>& build) {
    // Works on a loaded copy and doesn't save it, so the person stays at epoch 1 and can build
    // further commits for the table.
    mls::Group group = group_of(person(index));
    mls::CommitBuilder builder = group.commit();
    build(builder);
    return encode_mls(builder.stage(signer_of(person(index)), kNow).commit);
  }

  // A departure is a Remove whose target is its own sender. A Remove aimed at somebody else
  // doesn't count.
  static bool is_departure(const mls::QueuedProposal& queued) {
    const auto* remove = queued.proposal.as<mls::Remove>();
    return remove != nullptr && remove->removed == queued.sender.index;
  }

  mls::ExtensionList extensions_of(const ExpectedChange& change) const {
    return encode_group_extensions(change.members, change.meta, false);
  }
  mls::KeyPackage package_of(std::size_t index) {
    return mls::tls_decode<mls::KeyPackage>(key_package(index));
  }

  std::vector<pb::Member> roles;
  pb::Meta meta;
};

// One case of the table. The proposals are messages person 4 must hold before the commit arrives;
// person 2's departure is already held from the set-up.
struct Row {
  std::string name;
  std::size_t committer;
  Bytes commit;
  std::string outcome;  // the commit kind, or the refusal
  std::vector<Bytes> proposals = {};
};

TEST_F(IncomingCommit, WhatACommitMayDo) {
  const pb::AdminProposal rename{"p-1", "rename", "", {}, false, "新名", 0};
  const ExpectedChange renamed = apply_admin_proposal(rename, roles, meta);
  const pb::AdminProposal removal{"p-2", "remove_member", person(3).sid(), {}, false, "", 0};
  const pb::AdminProposal addition{"p-3", "add_member", person(5).sid(), key_package(5), false, "", 0};
  // The roles and meta that must stand once person 2 has left, including the admin seat that is
  // filled again.
  const ExpectedChange departure = expect_leave(person(2).sid(), roles, meta);

  // Drops person 2 and fills no seat, which leaves two admins, persons 0 and 1.
  std::vector<pb::Member> untopped = roles;
  std::erase_if(untopped, [&](const pb::Member& m) { return m.sid == person(2).sid(); });
  pb::Meta other_name = meta;
  other_name.name = "别名";

  // The same group object proposes and commits, because the commit picks the proposal from its
  // pending list.
  mls::Group psk_sender = group_of(person(1));
  const Bytes psk_proposal = encode_mls(
      psk_sender.propose(signer_of(person(1)),
                         {mls::PreSharedKey{{mls::PskType::External, kPskId, {}, {}, 0, Bytes(32, 0x4e)}}}));
  const Bytes psk_commit = encode_mls(
      psk_sender.commit()
          .include_pending([](const mls::QueuedProposal& queued) { return queued.sender.index == 1; })
          .stage(signer_of(person(1)), kNow)
          .commit);

  // A credential of another sub-account that certifies person 1's device key.
  TestMember stranger{0x7a};
  pb::GroupIdentity foreign = stranger.group_identity();
  // The stranger really signs person 1's device key, so the certificate holds and the refusal has
  // to come from comparing the new leaf's identity with the committer's.
  foreign.dk_cert_sig = crypto::ed25519_sign_with_seed(
      stranger.ik_seed,
      as_bytes(account::dk_cert_text(stranger.sid, person(1).member.device.dk_pub, kCreated)));

  const std::vector<Row> rows = {
      {"a self update", 1, group_self_update(person(1).state, person(1).seed(), kNow).commit, "self_update"},
      {"a departure", 1, group_commit_leave(person(1).state, person(1).seed(), kNow).commit, "leave"},
      {"a departure without the admin top-up", 1,
       raw(1,
           [&](auto& b) {
             b.include_pending(is_departure).set_extensions(encode_group_extensions(untopped, meta, false));
           }),
       "Commit 的群上下文扩展不符合规则"},
      {"a departure and an addition", 1,
       raw(1,
           [&](auto& b) {
             // The extensions are right for the departure alone. Being bundled with a permitted
             // departure doesn't excuse the addition from needing approvals.
             b.include_pending(is_departure).add(package_of(6)).set_extensions(extensions_of(departure));
           }),
       "加人但没有管理员签名"},
      {"an addition", 0, raw(0, [&](auto& b) { b.add(package_of(6)); }), "移除成员但没有管理员签名"},
      {"a removal", 0, raw(0, [&](auto& b) { b.remove(3); }), "移除成员但没有管理员签名"},
      {"a self update that renames", 1,
       raw(1,
           [&](auto& b) {
             b.force_path().set_extensions(encode_group_extensions(roles, other_name, false));
           }),
       "Commit 的群上下文扩展不符合规则"},
      {"a pre-shared key", 1, psk_commit, "Commit 含不允许的提案", {psk_proposal}},
      {"a new leaf of another sub-account", 1,
       raw(1, [&](auto& b) { b.leaf_credential(mls::Credential::basic(protobuf::encode(foreign))); }),
       "提交者的新叶子身份不符"},
      {"a new leaf with a copied credential", 1,
       raw(1, [&](auto& b) { b.leaf_credential(mls::Credential::basic(person(3).member.credential())); }),
       "DK 证书：签名校验失败"},
      {"approvals that do not decode", 0, raw(0, [&](auto& b) { b.force_path().authenticated_data({0xff}); }),
       "Commit 附带的签名格式错误"},
      {"an approved rename", 0,
       group_commit_proposal(person(0).state, person(0).seed(), approvals(rename, {0, 1, 2}), kNow).commit,
       "proposal"},
      {"two approvals", 0,
       raw(0,
           [&](auto& b) {
             // The extensions are exactly what the rename calls for; only the number of approvals,
             // two instead of three, is wrong.
             b.set_extensions(extensions_of(renamed)).authenticated_data(approvals(rename, {0, 1}));
           }),
       "同意的管理员不足 3 人"},
      {"an approval by a member who is no admin", 0,
       raw(0,
           [&](auto& b) {
             // Three approvals again, but person 3 is not an admin, so the count alone doesn't
             // decide.
             b.set_extensions(extensions_of(renamed)).authenticated_data(approvals(rename, {0, 1, 3}));
           }),
       "签名人不是当前管理员"},
      {"an approved rename committed by a member who is no admin", 3,
       raw(3,
           [&](auto& b) {
             // The approvals are complete. The committer has to be an admin too, and person 3 is
             // not.
             b.set_extensions(extensions_of(renamed)).authenticated_data(approvals(rename, {0, 1, 2}));
           }),
       "执行提案的提交者不是管理员"},
      {"an approved rename that does not rename", 0,
       raw(0,
           [&](auto& b) {
             // The path makes a valid commit with the old extensions, so what was approved and
             // what is done differ.
             b.force_path().authenticated_data(approvals(rename, {0, 1, 2}));
           }),
       "Commit 的群上下文扩展不符合规则"},
      {"an approved removal that removes nobody", 0,
       raw(0,
           [&](auto& b) {
             // The roles already leave person 3 out, but no Remove takes the leaf away. Extensions
             // and member changes are both compared with the proposal.
             b.set_extensions(extensions_of(apply_admin_proposal(removal, roles, meta)))
                 .authenticated_data(approvals(removal, {0, 1, 2}));
           }),
       "Commit 的成员变化与提案不一致"},
      {"an approved addition with another key package", 0,
       raw(0,
           [&](auto& b) {
             // package_of makes a new key package for person 5. It is the same person but not the
             // package inside the approved proposal, so the approval doesn't cover it.
             b.add(package_of(5))
                 .set_extensions(extensions_of(apply_admin_proposal(addition, roles, meta)))
                 .authenticated_data(approvals(addition, {0, 1, 2}));
           }),
       "Commit 的成员变化与提案不一致"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(check(row.committer, row.commit, row.proposals), row.outcome);
  }
}

TEST_F(IncomingCommit, ForgedApprovals) {
  const pb::AdminProposal rename{"p-1", "rename", "", {}, false, "新名", 0};
  const Bytes bytes = encode_admin_proposal_pb(rename);
  pb::Approvals forged{rename.proposal_id, bytes, {}};
  // Persons 0 and 1 sign properly, which makes the third approval the only bad one.
  for (std::size_t index : {0u, 1u})
    forged.approvals.push_back({person(index).sid(), sign_vote(person(index).seed(), gid, bytes)});
  // Names person 2 but is signed with person 3's key. Three different admins are named, so the
  // count and role rules are met and the signature has to give it away.
  forged.approvals.push_back({person(2).sid(), sign_vote(person(3).seed(), gid, bytes)});
  const ExpectedChange renamed = apply_admin_proposal(rename, roles, meta);
  const Bytes commit = raw(0, [&](auto& b) {
    b.set_extensions(extensions_of(renamed)).authenticated_data(encode_approvals_pb(forged));
  });
  EXPECT_EQ(check(0, commit), "管理员同意签名：签名校验失败");
}

class EpochZero : public testing::EngineFixture {};

// Only the creator is at epoch 0: its own commits stand in for any.
TEST_F(EpochZero, EveryCommitIsInitial) {
  // The creator's state still holds its first commit as pending, so the group is at epoch 0 until
  // that is merged.
  const GroupOut out = group_create(person(0).seed(), person(0).member.identity(), gid, "群",
                                    {key_package(1), key_package(2)}, false, kNow);
  mls::Group group = load_group(out.state);
  const auto kind_of = [&] {
    return check_incoming_commit(group, person(0).sid(), {}, *group.pending_commit()).kind;
  };
  EXPECT_EQ(kind_of(), CommitKind::Initial);
  // The pending commit goes first so that the next one can be staged in its place.
  group.clear_pending_commit();
  // The same 0xff that is refused as undecodable approvals at epoch 1 passes here, so an initial
  // commit is classed before its approvals are read.
  group.commit()
      .add(mls::tls_decode<mls::KeyPackage>(key_package(3)))
      .authenticated_data({0xff})
      .stage(signer_of(person(0)), kNow);
  EXPECT_EQ(kind_of(), CommitKind::Initial);
}

}  // namespace
}  // namespace velaro::group
