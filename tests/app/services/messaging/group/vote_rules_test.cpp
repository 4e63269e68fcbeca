#include "services/messaging/group/vote_rules.h"

#include <gtest/gtest.h>

#include <functional>

#include "group_fixture.h"

namespace velaro::app::messaging {
namespace VELARO_FILE_SCOPE {

using models::Group;
using models::GroupProposal;
using models::ProposalType;
using testing::groupOf;
using testing::member;

constexpr std::int64_t now = 1'750'000'000;

GroupProposal proposalOf(const QString& id, ProposalType type, const QString& proposer,
                         const QString& sid = {}) {
  return {.id = id, .type = type, .proposer = proposer, .sid = sid, .expires = now + 100};
}

// Five members, three admins, one open rename by m0.
Group votingGroup() {
  Group group = groupOf(5, 3);
  group.proposals.insertOrAssign("p", proposalOf("p", ProposalType::rename, member(0)));
  return group;
}

// m0 created the group; "late" accepted its creation invite after it was made.
Group groupWithLateJoin() {
  Group group = groupOf(5, 3);
  group.creator = member(0);
  group.creationInviteId = "inv";
  group.creationInvitees = {"late"};
  group.creationInviteExpires = now + 1000;
  group.proposals.insertOrAssign("late", proposalOf("late", ProposalType::addMember, member(0), "late"));
  return group;
}

TEST(OwnVote, RefusalsInOrder) {
  struct Case {
    const char* name;
    std::function<void(Group&)> change;
    QString voter;
    bool device;
    std::optional<QString> refusal;
  };
  const Case cases[] = {
      {"no device keys", [](Group& g) { g.dropped = true; }, member(1), false, "账号还没有连上中继"},
      {"deleted group", [](Group& g) { g.dropped = true; }, member(1), true, "这个群已不能发消息"},
      {"dissolved group", [](Group& g) { g.status = models::GroupStatus::dissolved; }, member(1), true,
       "这个群已不能发消息"},
      {"gone proposal", [](Group& g) { g.proposals.remove("p"); }, member(1), true, "提案已失效"},
      {"at its expiry", [](Group& g) { g.proposals.find("p")->expires = now; }, member(1), true,
       "提案已失效"},
      {"a second before", [](Group& g) { g.proposals.find("p")->expires = now + 1; }, member(1), true,
       std::nullopt},
      {"not an admin", [](Group&) {}, member(4), true, "只有管理员能投票"},
      {"approved already",
       [](Group& g) { g.proposals.find("p")->approvals.insertOrAssign(member(1), "sig"); }, member(1), true,
       "已经投过票了"},
      {"rejected already", [](Group& g) { g.proposals.find("p")->rejects.insertOrAssign(member(1), "no"); },
       member(1), true, "已经投过票了"},
  };
  for (const Case& c : cases) {
    Group group = votingGroup();
    c.change(group);
    EXPECT_EQ(ownVoteRefusal(group, "p", c.voter, c.device, now), c.refusal) << c.name;
  }
}

TEST(IncomingProposal, DecisionTable) {
  const auto rename = [](const QString& id, std::int64_t expires) {
    return GroupPayload{.proposal_id = id, .proposal_type = "rename", .text = "New name", .expires = expires};
  };
  struct Case {
    const char* name;
    GroupPayload payload;
    QString sender;
    std::int64_t epoch;
    std::optional<QString> problem;
  };
  const QString unknown = "unknown, duplicate or executed proposal";
  const QString outOfRange = "proposal expiry out of range";
  const QString notAllowed = "proposal not allowed";
  GroupPayload unknownType = rename("q", now + 10);
  unknownType.proposal_type = "kick";
  GroupPayload emptyName = rename("q", now + 10);
  emptyName.text = " ";
  const Case cases[] = {
      {"a fresh rename", rename("q", now + 10), member(0), 5, std::nullopt},
      {"unknown type", unknownType, member(0), 5, unknown},
      {"empty id", rename("", now + 10), member(0), 5, unknown},
      {"already open", rename("p", now + 10), member(0), 5, unknown},
      {"executed", rename("done", now + 10), member(0), 5, unknown},
      {"expiry now", rename("q", now), member(0), 5, outOfRange},
      {"expiry 8 days ahead", rename("q", now + 691'200), member(0), 5, std::nullopt},
      {"expiry a second further", rename("q", now + 691'201), member(0), 5, outOfRange},
      {"by a member", rename("q", now + 10), member(4), 5, notAllowed},
      {"by an admin of the epoch before", rename("q", now + 10), member(4), 4, std::nullopt},
      {"from two epochs back", rename("q", now + 10), member(0), 3, notAllowed},
      {"empty name", emptyName, member(0), 5, notAllowed},
  };
  Group group = votingGroup();
  group.doneProposals = {"done"};
  group.prevAdmins = {member(4)};
  for (const Case& c : cases) {
    EXPECT_EQ(incomingProposalProblem(group, c.payload, c.sender, c.epoch, now), c.problem) << c.name;
  }
}

TEST(IncomingVote, TakesOneVoteOfEachCurrentAdminWhileOpen) {
  Group group = votingGroup();
  group.proposals.find("p")->approvals.insertOrAssign(member(1), "sig");
  group.proposals.insertOrAssign("old", proposalOf("old", ProposalType::rename, member(0)));
  group.proposals.find("old")->expires = now;
  const QString noProposal = "vote for no open proposal";
  const QString notAdmin = "vote not by an admin or repeated";
  EXPECT_EQ(incomingVoteProblem(group, "p", member(2), now), std::nullopt);
  EXPECT_EQ(incomingVoteProblem(group, "p", member(1), now), notAdmin);
  EXPECT_EQ(incomingVoteProblem(group, "p", member(4), now), notAdmin);
  EXPECT_EQ(incomingVoteProblem(group, "gone", member(2), now), noProposal);
  EXPECT_EQ(incomingVoteProblem(group, "old", member(2), now), noProposal);
}

TEST(Executable, NeverOurOwnRemovalNorWithoutTheRight) {
  Group group = groupOf(5, 3);
  group.proposals.insertOrAssign("rm-me",
                                 proposalOf("rm-me", ProposalType::removeMember, member(0), member(1)));
  group.proposals.insertOrAssign("rm-4",
                                 proposalOf("rm-4", ProposalType::removeMember, member(0), member(4)));
  EXPECT_EQ(executable(group, "rm-me", member(1), now), nullptr);
  EXPECT_NE(executable(group, "rm-me", member(2), now), nullptr);
  EXPECT_NE(executable(group, "rm-4", member(1), now), nullptr);
  EXPECT_EQ(executable(group, "rm-4", member(3), now), nullptr);  // not an admin
  EXPECT_EQ(executable(group, "rm-4", member(1), now + 100), nullptr);
  group.status = models::GroupStatus::left;
  EXPECT_EQ(executable(group, "rm-4", member(1), now), nullptr);
}

TEST(OnOwnPass, LateAdmissionsAreLeftToTheirProposer) {
  Group group = groupWithLateJoin();
  const GroupProposal& late = *group.proposals.find("late");
  EXPECT_EQ(onOwnPass(group, late, member(0), now), OnOwnPass::submitAsProposer);
  EXPECT_EQ(onOwnPass(group, late, member(1), now), OnOwnPass::waitForProposer);
  EXPECT_EQ(onOwnPass(group, late, member(1), now + 1000), OnOwnPass::submitNow);  // the invite ran out

  const GroupProposal rename = proposalOf("r", ProposalType::rename, member(0));
  EXPECT_EQ(onOwnPass(group, rename, member(1), now), OnOwnPass::submitNow);

  group.members.removeFirst();  // the creator left
  EXPECT_EQ(onOwnPass(group, late, member(1), now), OnOwnPass::submitNow);
}

TEST(AutoApproves, OnlyUnvotedLateAdmissionsOfTheCreator) {
  struct Case {
    const char* name;
    std::function<void(Group&, GroupProposal&)> change;
    QString own;
    bool proposingHere;
    bool approves;
  };
  const Case cases[] = {
      {"late admission", [](Group&, GroupProposal&) {}, member(1), false, true},
      {"own member is no admin", [](Group&, GroupProposal&) {}, member(4), false, false},
      {"voted already", [](Group&, GroupProposal& p) { p.rejects.insertOrAssign(member(1), "no"); },
       member(1), false, false},
      {"expired", [](Group&, GroupProposal& p) { p.expires = now; }, member(1), false, false},
      {"admin's proposal in a single-admin group", [](Group& g, GroupProposal&) { g.single = true; },
       member(1), false, false},
      {"raising the same admission ourselves", [](Group&, GroupProposal&) {}, member(1), true, false},
      {"a rejoin", [](Group&, GroupProposal& p) { p.rejoin = true; }, member(1), false, false},
      {"not by the creator", [](Group&, GroupProposal& p) { p.proposer = member(2); }, member(1), false,
       false},
      {"after the creation invite expired", [](Group& g, GroupProposal&) { g.creationInviteExpires = now; },
       member(1), false, false},
      {"not a creation invitee", [](Group& g, GroupProposal&) { g.creationInvitees.clear(); }, member(1),
       false, false},
  };
  for (const Case& c : cases) {
    Group group = groupWithLateJoin();
    GroupProposal proposal = *group.proposals.find("late");
    c.change(group, proposal);
    EXPECT_EQ(autoApproves(group, proposal, c.own, now, c.proposingHere), c.approves) << c.name;
  }
}

}  // namespace
}  // namespace velaro::app::messaging
