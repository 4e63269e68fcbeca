/*
 * Runs approved admin proposals through whole groups: a proposal is encoded, signed by the
 * approvers, committed by one member and delivered to the rest, whose views are then compared.
 * Refusals are read as the text of the thrown failure, with "(no error)" standing for success.
 * State carries over within a test, so the order of commits decides who is an admin and which
 * proposal IDs are used up. Votes and dissolution are checked against a member's state without a
 * commit.
 */
#include "group/admin_commit.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "group/settings.h"
#include "support/failure.h"

namespace velaro::group {
namespace VELARO_FILE_SCOPE {

using testing::kNow;
using velaro::testing::failure_of;

pb::AdminProposal proposal(std::string id, std::string type, std::string sid = "", Bytes key_package = {},
                           bool rejoin = false, std::string text = "") {
  return {std::move(id), std::move(type), std::move(sid), std::move(key_package), rejoin, std::move(text), 0};
}

// Five members, persons 0, 1 and 2 the admins.
class AdminCommit : public testing::EngineFixture {
 protected:
  void SetUp() override { create(5); }

  // Only the failure text is kept: the new state is dropped and nothing is delivered, so a refused
  // proposal ID can be used again later in the test.
  std::string commit_by(std::size_t committer, const Bytes& approvals) {
    return failure_of(
        [&] { group_commit_proposal(person(committer).state, person(committer).seed(), approvals, kNow); });
  }
  // Person 0 carries out the proposal and everyone follows.
  std::map<std::size_t, GroupProcessed> carry_out(const pb::AdminProposal& p) {
    return commit(0, group_commit_proposal(person(0).state, person(0).seed(), approvals(p, {0, 1, 2}), kNow));
  }
};

TEST_F(AdminCommit, AddingAndRejoiningWithTheNamedKeyPackage) {
  const GroupOut added = group_commit_proposal(
      person(0).state, person(0).seed(),
      approvals(proposal("p-1", "add_member", person(5).sid(), key_package(5)), {0, 1, 2}), kNow);
  commit(0, added);
  join(5, added.welcome);
  expect_agreement();
  // The five founders hold join orders 0 to 4, so the newcomer gets 5 and no admin right.
  EXPECT_EQ(info(5).members.back(), (GroupMember{person(5).sid(), 5, false}));

  // Person 3 comes back with a new key package and keeps its place.
  const std::vector<GroupMember> roles = info(0).members;
  // key_package() overwrites person 3's state with the new key package's store. The group state is
  // put back so that person 3 can still follow the commit as the old member, and the store is kept
  // aside for the join.
  const Bytes group_state = person(3).state;
  const Bytes renewed = key_package(3);
  const Bytes store = person(3).state;
  person(3).state = group_state;
  const GroupOut rejoined = group_commit_proposal(
      person(1).state, person(1).seed(),
      approvals(proposal("p-2", "add_member", person(3).sid(), renewed, true), {0, 1, 2}), kNow);
  const auto seen = commit(1, rejoined);
  // A rejoin removes the old leaf and adds a new one in the same commit, so person 3's old state
  // reports its own removal while person 4 just sees a commit.
  EXPECT_TRUE(seen.at(3).self_removed);
  EXPECT_FALSE(seen.at(4).self_removed);
  // The Welcome can only be opened with the private keys in this store, so it has to be back in
  // place before join().
  person(3).state = store;
  join(3, rejoined.welcome);
  expect_agreement();
  EXPECT_EQ(info(3).members, roles);
}

TEST_F(AdminCommit, Refusals) {
  // Fully approved, so the first use can fail only because person 3 is no admin; the same bytes
  // serve again at the end as a repeat.
  const Bytes rename = approvals(proposal("p-1", "rename", "", {}, false, "新名"), {0, 1, 2});
  EXPECT_EQ(commit_by(3, rename), "只有管理员能提交提案");
  // A lone 0xff is a protobuf varint that never ends, so the approvals can't be parsed.
  EXPECT_EQ(commit_by(0, {0xff}), "同意签名格式错误");
  EXPECT_EQ(commit_by(0, approvals(proposal("p-1", "rename"), {0, 1})), "同意的管理员不足 3 人");
  // The proposal names person 5 but carries person 6's key package.
  EXPECT_EQ(
      commit_by(0, approvals(proposal("p-1", "add_member", person(5).sid(), key_package(6)), {0, 1, 2})),
      "KeyPackage 不是被邀请人的");
  EXPECT_EQ(commit_by(0, approvals(proposal("p-1", "dissolve"), {0, 1, 2})),
            "提案类型 dissolve 不能用 Commit 执行");
  EXPECT_EQ(commit_by(0, approvals(proposal("", "rename"), {0, 1, 2})), "提案 ID 为空");

  // Uses up the ID p-1. Person 1 is still an admin afterwards, so the repeat of the rename is
  // refused for its ID alone.
  carry_out(proposal("p-1", "rename", "", {}, false, "新名"));
  EXPECT_EQ(info(4).name, "新名");
  EXPECT_EQ(commit_by(1, rename), "提案已经执行过");
}

TEST_F(AdminCommit, AdminRightsChangeWithTheTopUp) {
  // Appointing person 3 first makes four admins, so revoking person 0 leaves 1, 2 and 3 and no
  // top-up is needed. Person 0 is still an admin while it approves and commits its own revocation.
  carry_out(proposal("p-1", "appoint_admin", person(3).sid()));
  carry_out(proposal("p-2", "revoke_admin", person(0).sid()));
  std::vector<bool> admins;
  for (const GroupMember& member : info(4).members) admins.push_back(member.admin);
  EXPECT_EQ(admins, (std::vector<bool>{false, true, true, true, false}));
  // Person 0 is no admin any more.
  EXPECT_EQ(commit_by(0, approvals(proposal("p-3", "rename"), {1, 2, 3})), "只有管理员能提交提案");

  // p-3 is free because the refused rename never ran. Person 2 counts as an approver of its own
  // removal, being an admin until the commit takes effect.
  const auto seen =
      commit(1, group_commit_proposal(person(1).state, person(1).seed(),
                                      approvals(proposal("p-3", "remove_member", person(2).sid()), {1, 2, 3}),
                                      kNow));
  EXPECT_TRUE(seen.at(2).self_removed);
  // Two admins are left: the earliest-joined member, person 0, is promoted.
  admins.clear();
  for (const GroupMember& member : info(4).members) admins.push_back(member.admin);
  EXPECT_EQ(admins, (std::vector<bool>{true, true, true, false}));
  expect_agreement();
}

TEST_F(AdminCommit, VotesAndDissolution) {
  const Bytes dissolve = encode_admin_proposal_pb(proposal("p-9", "dissolve"));
  const Bytes& state = person(4).state;
  // Voter and signer are separate so that a vote can name one person and carry another's
  // signature: (3, 3) is signed correctly by a non-admin, while (1, 3) names an admin but has the
  // wrong key.
  const auto vote = [&](std::size_t voter, std::size_t signer) {
    return failure_of([&] {
      group_check_vote(state, dissolve, person(voter).sid(), sign_vote(person(signer).seed(), gid, dissolve));
    });
  };
  EXPECT_EQ(vote(1, 1), "(no error)");
  EXPECT_EQ(vote(3, 3), "签名人不是当前管理员");
  EXPECT_EQ(vote(1, 3), "管理员同意签名：签名校验失败");
  // 0x0a opens a length-delimited field and then stops, so decoding fails; the empty signature is
  // not reached.
  EXPECT_EQ(failure_of([&] { group_check_vote(state, Bytes{0x0a}, person(1).sid(), {}); }), "提案格式错误");
  EXPECT_EQ(failure_of([&] { group_check_vote(state, dissolve, person(1).sid(), {}); }),
            "管理员同意签名：签名长度不对");

  // Dissolving is checked from the approvals alone, since a commit refuses that proposal type.
  EXPECT_NO_THROW(group_check_dissolve(state, approvals(proposal("p-9", "dissolve"), {0, 1, 2})));
  EXPECT_EQ(failure_of([&] {
              group_check_dissolve(state, approvals(proposal("p-9", "rename"), {0, 1, 2}));
            }),
            "不是解散提案");
  EXPECT_EQ(failure_of([&] {
              group_check_dissolve(state, approvals(proposal("p-9", "dissolve"), {0, 1}));
            }),
            "同意的管理员不足 3 人");
}

class SingleOwner : public testing::EngineFixture {};

TEST_F(SingleOwner, OneApprovalIsEnoughAndEveryKeyPackageMustOfferIt) {
  create(3, true);
  EXPECT_TRUE(info(2).single);
  EXPECT_EQ(info(2).members.size(), 3u);
  const auto seen = commit(
      0, group_commit_proposal(person(0).state, person(0).seed(),
                               approvals(proposal("p-1", "announce", "", {}, false, "公告"), {0}), kNow));
  EXPECT_EQ(seen.at(1).commit_kind, "proposal");
  EXPECT_EQ(info(1).announcement, "公告");
  // Person 0's approval is enough here as well, so the refusal comes from the key package, made
  // without single-owner support.
  EXPECT_EQ(failure_of([&] {
              group_commit_proposal(
                  person(0).state, person(0).seed(),
                  approvals(proposal("p-2", "add_member", person(3).sid(), key_package(3, false)), {0}),
                  kNow);
            }),
            "对方版本过旧，不支持单群主群");
}

}  // namespace
}  // namespace velaro::group
