/*
 * Tests the rules that a Group and its proposals, drafts and history follow, using values built in
 * memory. Small builders make the members, proposals and ended records; each test passes them to
 * the model's own methods and compares the answers. The tests share no state, so they can run in
 * any order. The current time is an argument wherever a rule needs one, so the limits are checked
 * to the exact second without a clock.
 */
#include <gtest/gtest.h>

#include "models/groups.h"

namespace velaro::app::models {
namespace VELARO_FILE_SCOPE {

// The gid given here also shows up in the storeKey expected below, so the two change together.
Group groupOf(QList<GroupMember> members, bool single = false) {
  Group group("Z2lk", 1, QByteArray());
  group.members = std::move(members);
  group.single = single;
  return group;
}

GroupMember admin(QString sid) { return {.sid = std::move(sid), .admin = true}; }
GroupMember member(QString sid) { return {.sid = std::move(sid)}; }

// Approvals keep the order of the sids given; the record test below relies on it when it expects
// "m" before "a".
GroupProposal approvedBy(QList<QString> sids) {
  GroupProposal proposal{.id = "p1", .type = ProposalType::rename, .proposer = "a"};
  for (const QString& sid : sids) proposal.approvals.insertOrAssign(sid, QByteArray("sig"));
  return proposal;
}

ProposalRecord ended(QString id, std::int64_t endedAt) {
  return {.id = std::move(id), .end = ProposalEnd::executed, .endedAt = endedAt};
}

// Ids come out in stored order, so one comparison checks the order as well as which records were
// dropped.
QList<QString> historyIds(const Group& group) {
  QList<QString> ids;
  for (const ProposalRecord& record : group.proposalHistory) ids.append(record.id);
  return ids;
}

TEST(GroupRules, MembershipAndAdmins) {
  const Group empty = groupOf({});
  EXPECT_TRUE(empty.admins().isEmpty());
  EXPECT_FALSE(empty.isAdmin("a") || empty.isMember("a"));

  // The plain member stands between the two admins, so admins() has to skip an entry in the middle
  // of the list.
  const Group group = groupOf({admin("a"), member("m"), admin("b")});
  EXPECT_EQ(group.admins(), (OrderedSet<QString>{"a", "b"}));
  EXPECT_TRUE(group.isAdmin("b"));
  EXPECT_FALSE(group.isAdmin("m"));
  EXPECT_TRUE(group.isMember("m"));
  EXPECT_EQ(group.storeKey(), "g:Z2lk");
}

TEST(GroupRules, AProposalPassesWithThreeCurrentAdmins) {
  Group regular = groupOf({admin("a"), admin("b"), admin("c"), member("m")});
  // Two of three admins are a majority, yet not enough.
  EXPECT_FALSE(approvedBy({"a", "b"}).passed(regular));
  EXPECT_TRUE(approvedBy({"a", "b", "c"}).passed(regular));
  EXPECT_FALSE(approvedBy({"a", "b", "m"}).passed(regular));  // a member's approval does not count
  EXPECT_EQ(approvedBy({"m", "a"}).approvers(regular), (QList<QString>{"a"}));

  // An approval stops counting once its admin loses the role.
  const GroupProposal passed = approvedBy({"a", "b", "c"});
  // Entry 2 is "c". The approvals themselves stay as they were, but only "a" and "b" still count,
  // so roles are taken from the group at the time of the call.
  regular.members[2].admin = false;
  EXPECT_FALSE(passed.passed(regular));

  // With single set, one admin's approval is enough where the regular group needed three; a
  // member's still counts for nothing.
  const Group single = groupOf({admin("a"), member("m")}, /*single=*/true);
  EXPECT_TRUE(approvedBy({"a"}).passed(single));
  EXPECT_FALSE(approvedBy({"m"}).passed(single));

  // A rejection is a vote too: "a" approved and "b" rejected, and both have voted.
  GroupProposal voted = approvedBy({"a"});
  voted.rejects.insertOrAssign("b", "no");
  EXPECT_TRUE(voted.votedBy("a") && voted.votedBy("b"));
  EXPECT_FALSE(voted.votedBy("c"));
}

TEST(GroupRules, HistoryKeepsOneRecordPerProposalAndSixtyDays) {
  Group group = groupOf({});
  group.recordProposal(ended("old", 1'000));
  group.recordProposal(ended("keep", 2'000));
  group.recordProposal(ended("new", 1'000 + 5'184'000));  // exactly 60 days after "old"
  EXPECT_EQ(historyIds(group), (QList<QString>{"new", "keep", "old"}));
  // The oldest time kept is now 5'185'001 - 5'184'000 = 1'001, so "old" at 1'000 drops out and
  // "keep" at 2'000 stays.
  group.recordProposal(ended("newer", 1'001 + 5'184'000));
  EXPECT_EQ(historyIds(group), (QList<QString>{"newer", "new", "keep"}));
  // The first "keep" is still young enough (2'000 against a limit of 1'002), so it goes because
  // its id is recorded again, not because of its age.
  group.recordProposal(ended("keep", 1'002 + 5'184'000));  // recorded again: moves to the front
  EXPECT_EQ(historyIds(group), (QList<QString>{"keep", "newer", "new"}));
}

TEST(GroupRules, RecordOfAProposalKeepsEveryApprover) {
  // ProposalRecord::of is given no group and cannot tell admins from members, so "m" stays, unlike
  // in approvers(group).
  GroupProposal proposal = approvedBy({"m", "a"});
  proposal.rejects.insertOrAssign("b", "no");
  const ProposalRecord record = ProposalRecord::of(proposal, ProposalEnd::expired, 77);
  EXPECT_EQ(record.approvers, (QList<QString>{"m", "a"}));
  EXPECT_EQ(record.rejects, proposal.rejects);
  EXPECT_EQ(record.end, ProposalEnd::expired);
  EXPECT_EQ(record.endedAt, 77);
}

TEST(GroupRules, DraftsAndLateJoins) {
  GroupDraft draft{.id = "d", .sentAt = 1'000, .invitees = {"a", "b", "c", "d"}};
  draft.accepted.append({.sid = "a", .keyPackage = QByteArray("kp")});
  draft.declined.insert("b");
  draft.outdated.insert("c");
  EXPECT_FALSE(draft.waitsFor("a") || draft.waitsFor("b") || draft.waitsFor("c"));
  EXPECT_TRUE(draft.waitsFor("d"));
  EXPECT_FALSE(draft.waitsFor("x"));  // never invited
  // 604'800 seconds are seven days: a draft still waiting for "d" fails once they have fully
  // passed, not a second earlier.
  EXPECT_FALSE(draft.failed(1'000 + 604'799));
  EXPECT_TRUE(draft.failed(1'000 + 604'800));

  Group group = groupOf({member("joined")});
  // "joined" is invited and already a member, so it is refused long before the invitation expires.
  group.creationInvitees = {"late", "joined"};
  group.creationInviteExpires = 500;
  // The expiry second itself is already too late: 499 is admitted, 500 is not.
  EXPECT_TRUE(group.admitsLate("late", 499));
  EXPECT_FALSE(group.admitsLate("late", 500));
  EXPECT_FALSE(group.admitsLate("joined", 1));
  EXPECT_FALSE(group.admitsLate("stranger", 1));
}

TEST(GroupRules, OpenProposalsAndTheEngineInfo) {
  Group group = groupOf({});
  // At time 100 the proposal expiring at 100 is closed and the one expiring at 101 is open.
  group.proposals.insertOrAssign("p1", {.id = "p1", .expires = 100});
  group.proposals.insertOrAssign("p2", {.id = "p2", .expires = 101});
  QList<QString> open;
  for (const auto& [id, proposal] : group.openProposals(100)) open.append(id);
  EXPECT_EQ(open, QList<QString>{"p2"});

  // The group starts without members and with single off, so these values can only come from the
  // info. "p0" is executed twice but must be kept once.
  group.applyInfo({.epoch = 4,
                   .members = {admin("a")},
                   .name = "群",
                   .announcement = "公告",
                   .relay_auth = QByteArray("token"),
                   .executed = {"p0", "p0", "p9"},
                   .single = true});
  EXPECT_EQ(group.name, "群");
  EXPECT_EQ(group.announcement, "公告");
  EXPECT_EQ(group.epoch, 4);
  EXPECT_TRUE(group.single);
  EXPECT_TRUE(group.isAdmin("a"));
  EXPECT_EQ(group.token, QByteArray("token"));
  EXPECT_EQ(group.doneProposals, (OrderedSet<QString>{"p0", "p9"}));
}

TEST(GroupRules, GidHashAndProposalTypes) {
  EXPECT_EQ(Group("Z2lk", 0, {}).gidHash(), QByteArray("gid"));  // a multiple of four: no padding added
  // Three characters are not a whole base64 group of four, so this gid covers decoding without its
  // padding.
  EXPECT_EQ(Group("Z2k", 0, {}).gidHash(), QByteArray("gi"));
  EXPECT_EQ(proposalTypeOf("add_member"), ProposalType::addMember);
  // Only the snake_case spelling is known; the enumerator's own name gives nullopt.
  EXPECT_EQ(proposalTypeOf("addMember"), std::nullopt);
  EXPECT_FALSE(adminOnly(ProposalType::addMember));
  EXPECT_TRUE(adminOnly(ProposalType::dissolve));
}

}  // namespace
}  // namespace velaro::app::models
