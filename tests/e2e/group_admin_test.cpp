#include <gtest/gtest.h>

#include <functional>

#include "messaging_fixture.h"
#include "runtime/errors.h"
#include "support/qt_await.h"

// Groups run by their admins, end to end: clients with their own identities
// on the real relay propose, vote, invite, leave and dissolve, and every
// member ends in the same epoch.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using messaging::GroupMessenger;
using models::GroupStatus;
using models::ProposalType;
using velaro::testing::await;

class GroupAdminE2E : public MessagingE2E {
 protected:
  // Lets the last frames and spawned tasks finish before the clients go.
  void TearDown() override {
    until([&] {
      return std::ranges::all_of(
          clients_, [](const auto& client) { return client->groups.idle() && client->chainIdle(); });
    });
  }

  bool until(const std::function<bool()>& condition, int steps = 300) {
    return waitAdvancing(clock_, condition, steps);
  }

  static GroupPtr groupOf(const DirectClient& client, const QString& gid) {
    for (const GroupPtr& group : client.account->groups) {
      if (group->gid == gid) return group;
    }
    return nullptr;
  }

  void befriendOnce(DirectClient& one, DirectClient& other) {
    if (!one.friendOf(other.sid())) befriend(one, other);
  }

  // The creator invites the others, each accepts; those accepting after the
  // group exists come in as late admissions. Returns when every member has
  // the group with all of them in it, in one epoch.
  QString createGroup(DirectClient& creator, const QList<DirectClient*>& invitees, bool single = false) {
    QList<FriendPtr> friends;
    for (DirectClient* invitee : invitees) {
      befriendOnce(creator, *invitee);
      friends.append(creator.friendOf(invitee->sid()));
    }
    const models::GroupDraft draft =
        await(creator.groups.invite(creator.account, friends, QStringLiteral("Team"), single));
    for (qsizetype i = 0; i < invitees.size(); ++i) {
      DirectClient* invitee = invitees[i];
      EXPECT_TRUE(until([&] { return !invitee->account->groupInvites.isEmpty(); }))
          << invitee->username.toStdString();
      await(invitee->groups.accept(invitee->account, draft.id, creator.sid()));
      // The first two accepts make the group; the others join it late.
      if (i == 1) {
        EXPECT_TRUE(until([&] { return !creator.account->groups.isEmpty(); }));
      }
    }
    QString gid;
    EXPECT_TRUE(until([&] {
      if (creator.account->groups.isEmpty()) return false;
      gid = creator.account->groups.first()->gid;
      return groupOf(creator, gid)->members.size() == invitees.size() + 1 &&
             allAtOneEpoch(gid, members(creator, invitees));
    }));
    return gid;
  }

  struct Four {
    DirectClient& a;
    DirectClient& b;
    DirectClient& c;
    DirectClient& d;
    QString gid;
  };
  // Alice made the group with Bob and Carol, the admins; Dave accepted late.
  Four groupOfFour() {
    DirectClient& a = onlineClient("alice");
    DirectClient& b = onlineClient("bob");
    DirectClient& c = onlineClient("carol");
    DirectClient& d = onlineClient("dave");
    const QString gid = createGroup(a, {&b, &c, &d});
    return {a, b, c, d, gid};
  }

  static QList<DirectClient*> members(DirectClient& first, const QList<DirectClient*>& others) {
    QList<DirectClient*> all{&first};
    all.append(others);
    return all;
  }

  static bool allAtOneEpoch(const QString& gid, const QList<DirectClient*>& clients) {
    std::optional<std::int64_t> epoch;
    for (const DirectClient* client : clients) {
      const GroupPtr group = groupOf(*client, gid);
      if (!group || !client->groups.idle()) return false;
      if (epoch && group->epoch != *epoch) return false;
      epoch = group->epoch;
    }
    return true;
  }

  static std::int64_t epochOf(const DirectClient& client, const QString& gid) {
    return groupOf(client, gid)->epoch;
  }

  // Waits until the voter has the proposal with the votes cast before, then
  // votes: the approval that makes a proposal pass where the voter sees it
  // is executed by the voter at once.
  void voteOn(DirectClient& voter, const QString& gid, const QString& proposalId, bool approve,
              qsizetype votesBefore, const QString& reason = {}) {
    const GroupPtr group = groupOf(voter, gid);
    ASSERT_TRUE(until([&] {
      const models::GroupProposal* seen = group->proposals.find(proposalId);
      return seen && seen->approvals.size() + seen->rejects.size() >= votesBefore;
    })) << voter.username.toStdString();
    await(voter.groups.vote(voter.account, group, proposalId, approve, reason));
  }

  QString propose(DirectClient& proposer, const QString& gid, ProposalType type,
                  GroupMessenger::ProposeOptions options) {
    return await(proposer.groups.propose(proposer.account, groupOf(proposer, gid), type, std::move(options)))
        .id;
  }

  // The refusal text of a call that must fail with a state error.
  template <class T>
  static QString refusal(QCoro::Task<T> task) {
    try {
      await(std::move(task));
    } catch (const StateError& refused) {
      return refused.message();
    }
    return QStringLiteral("(no refusal)");
  }
};

// Four members: the creator and the first two invitees are admins, the late
// third is not. Each kind of admin proposal passes with three admin
// approvals; what the rules forbid is refused before anything is sent.
TEST_F(GroupAdminE2E, AdminProposalsPassWithThreeApprovalsAndRefusalsSendNothing) {
  auto [a, b, c, d, gid] = groupOfFour();
  const QList<DirectClient*> all{&a, &b, &c, &d};
  ASSERT_TRUE(allAtOneEpoch(gid, all));
  EXPECT_FALSE(groupOf(a, gid)->isAdmin(d.sid()));
  // Dave accepted after the group was made: the admins let him in without asking.
  for (const DirectClient* client : {&a, &b, &c}) {
    const QList<models::ProposalRecord>& history = groupOf(*client, gid)->proposalHistory;
    ASSERT_EQ(history.size(), 1) << client->username.toStdString();
    EXPECT_EQ(history.first().type, ProposalType::addMember);
    EXPECT_EQ(history.first().sid, d.sid());
    EXPECT_EQ(history.first().approvers.size(), 3);
  }

  EXPECT_EQ(refusal(d.groups.propose(d.account, groupOf(d, gid), ProposalType::rename, {.text = "Mine"})),
            "只有管理员能发起");
  EXPECT_EQ(refusal(a.groups.propose(a.account, groupOf(a, gid), ProposalType::rename, {.text = "   "})),
            "群名不能为空");
  EXPECT_EQ(
      refusal(a.groups.propose(a.account, groupOf(a, gid), ProposalType::revokeAdmin, {.sid = d.sid()})),
      "只能撤销管理员");
  EXPECT_TRUE(groupOf(a, gid)->proposals.isEmpty());

  struct Vote {
    DirectClient* voter;
    bool approve;
  };
  struct Step {
    const char* name;
    DirectClient* proposer;
    ProposalType type;
    GroupMessenger::ProposeOptions options;
    QList<Vote> votes;  // the third admin approval passes it
    std::function<bool(const models::Group&)> applied;
  };
  const Step steps[] = {
      {"rename",
       &a,
       ProposalType::rename,
       {.text = "  Climbers "},
       {{&b, true}, {&c, true}},
       [](const models::Group& g) { return g.name == "Climbers"; }},
      {"appoint",
       &b,
       ProposalType::appointAdmin,
       {.sid = d.sid()},
       {{&a, true}, {&c, true}},
       [&](const models::Group& g) { return g.isAdmin(d.sid()); }},
      // A rejection is kept and shown but does not stop three approvals.
      {"announce despite a rejection",
       &d,
       ProposalType::announce,
       {.text = "Saturday 8:00"},
       {{&a, false}, {&b, true}, {&c, true}},
       [](const models::Group& g) { return g.announcement == "Saturday 8:00"; }},
      {"revoke",
       &c,
       ProposalType::revokeAdmin,
       {.sid = d.sid()},
       {{&a, true}, {&b, true}},
       [&](const models::Group& g) { return !g.isAdmin(d.sid()) && g.isMember(d.sid()); }},
  };
  for (const Step& step : steps) {
    const std::int64_t before = epochOf(a, gid);
    const QString id = propose(*step.proposer, gid, step.type, step.options);
    qsizetype votes = 1;  // the proposer's own
    for (const Vote& vote : step.votes) {
      voteOn(*vote.voter, gid, id, vote.approve, votes++,
             vote.approve ? QString() : QStringLiteral(" not on Saturday "));
      if (!vote.approve) {
        EXPECT_EQ(refusal(vote.voter->groups.vote(vote.voter->account, groupOf(*vote.voter, gid), id, true)),
                  "已经投过票了");
        EXPECT_TRUE(until([&] {
          const models::GroupProposal* seen = groupOf(*step.proposer, gid)->proposals.find(id);
          return seen && seen->rejects.find(vote.voter->sid()) &&
                 *seen->rejects.find(vote.voter->sid()) == QStringLiteral("not on Saturday");
        })) << step.name;
      }
    }
    EXPECT_TRUE(until([&] {
      return allAtOneEpoch(gid, all) && epochOf(a, gid) == before + 1 &&
             std::ranges::all_of(
                 all, [&](const DirectClient* client) { return step.applied(*groupOf(*client, gid)); });
    })) << step.name;
    for (const DirectClient* client : all) {
      const GroupPtr group = groupOf(*client, gid);
      EXPECT_FALSE(group->proposals.contains(id)) << step.name << " " << client->username.toStdString();
      ASSERT_FALSE(group->proposalHistory.isEmpty());
      EXPECT_EQ(group->proposalHistory.first().id.toStdString(), id.toStdString()) << step.name;
    }
  }

  // Two admin approvals are not enough, and a member cannot vote.
  const std::int64_t before = epochOf(a, gid);
  const QString id = propose(a, gid, ProposalType::rename, {.text = "Hikers"});
  voteOn(b, gid, id, true, 1);
  ASSERT_TRUE(until([&] { return groupOf(d, gid)->proposals.contains(id); }));
  EXPECT_EQ(refusal(d.groups.vote(d.account, groupOf(d, gid), id, true)), "只有管理员能投票");
  settle();
  EXPECT_EQ(epochOf(a, gid), before);
  EXPECT_EQ(groupOf(a, gid)->name, "Climbers");
}

// A member who is no admin invites a friend; the admins approve the
// addition, the committer forwards the Welcome to the group, and the
// inviter hands it to the new member.
TEST_F(GroupAdminE2E, AMemberInvitesAFriendWhomTheAdminsAdmit) {
  auto [a, b, c, d, gid] = groupOfFour();
  DirectClient& e = onlineClient("erin");
  befriend(d, e);
  const std::int64_t before = epochOf(a, gid);

  EXPECT_EQ(refusal(d.groups.inviteMember(d.account, groupOf(d, gid), d.friendOf(a.sid()), false)),
            "对方已经在群里");
  EXPECT_EQ(refusal(d.groups.inviteMember(d.account, groupOf(d, gid), d.friendOf(e.sid()), true)),
            "对方不在群里");
  await(d.groups.inviteMember(d.account, groupOf(d, gid), d.friendOf(e.sid()), false));
  ASSERT_TRUE(until([&] { return !e.account->groupInvites.isEmpty(); }));
  const models::GroupInvite invite = e.account->groupInvites.first();
  EXPECT_EQ(invite.gid, gid);
  await(e.groups.accept(e.account, invite.id, d.sid()));
  EXPECT_EQ(refusal(e.groups.accept(e.account, invite.id, d.sid())), "已经同意过了");

  QString id;
  ASSERT_TRUE(until([&] {
    for (const auto& [key, proposal] : groupOf(a, gid)->proposals) {
      if (proposal.type == ProposalType::addMember && proposal.sid == e.sid()) id = key;
    }
    return !id.isEmpty();
  }));
  EXPECT_EQ(groupOf(a, gid)->proposals.find(id)->proposer, d.sid());
  // While the admins decide, the invitation is not made again.
  EXPECT_EQ(refusal(d.groups.inviteMember(d.account, groupOf(d, gid), d.friendOf(e.sid()), false)),
            "已经邀请过，正在等管理员同意");
  voteOn(a, gid, id, true, 0);
  voteOn(b, gid, id, true, 1);
  voteOn(c, gid, id, true, 2);

  const QList<DirectClient*> all{&a, &b, &c, &d, &e};
  ASSERT_TRUE(until([&] { return allAtOneEpoch(gid, all); }));
  EXPECT_EQ(epochOf(e, gid), before + 1);
  for (const DirectClient* client : all) EXPECT_TRUE(groupOf(*client, gid)->isMember(e.sid()));
  EXPECT_TRUE(e.account->groupInvites.isEmpty());   // dropped with its key package secret
  EXPECT_TRUE(groupOf(d, gid)->invites.isEmpty());  // delivered
  EXPECT_TRUE(groupOf(c, gid)->welcomeFwds.isEmpty());
}

// A member away across several commits reads the queue on from where it
// stopped and ends in the others' epoch with every change applied.
TEST_F(GroupAdminE2E, AMemberOfflineAcrossSeveralEpochsCatchesUp) {
  auto [a, b, c, d, gid] = groupOfFour();
  const std::int64_t before = epochOf(a, gid);
  await(d.disconnect());

  const QList<std::pair<ProposalType, GroupMessenger::ProposeOptions>> changes{
      {ProposalType::rename, {.text = "Away"}},
      {ProposalType::appointAdmin, {.sid = d.sid()}},
      {ProposalType::announce, {.text = "Back soon"}},
  };
  std::int64_t epoch = before;
  for (const auto& [type, options] : changes) {
    const QString id = propose(a, gid, type, options);
    voteOn(b, gid, id, true, 1);
    voteOn(c, gid, id, true, 2);
    ++epoch;
    ASSERT_TRUE(until([&] { return allAtOneEpoch(gid, {&a, &b, &c}) && epochOf(a, gid) == epoch; }));
  }
  EXPECT_EQ(epochOf(d, gid), before);

  d.connect();
  ASSERT_TRUE(until([&] { return allAtOneEpoch(gid, {&a, &b, &c, &d}) && epochOf(d, gid) == epoch; }));
  const GroupPtr back = groupOf(d, gid);
  EXPECT_EQ(back->name, "Away");
  EXPECT_EQ(back->announcement, "Back soon");
  EXPECT_TRUE(back->isAdmin(d.sid()));
  EXPECT_TRUE(back->proposals.isEmpty());
  EXPECT_EQ(back->seq, groupOf(a, gid)->seq);
}

// A removal ends the removed member's group; a leave is committed by the
// first other member; the two who are left cannot be a group and end it.
TEST_F(GroupAdminE2E, RemovalLeaveAndDissolutionUnderTheMinimum) {
  auto [a, b, c, d, gid] = groupOfFour();
  const std::int64_t before = epochOf(a, gid);

  const QString id = propose(b, gid, ProposalType::removeMember, {.sid = d.sid()});
  voteOn(c, gid, id, true, 1);
  voteOn(a, gid, id, true, 2);
  ASSERT_TRUE(until([&] {
    return allAtOneEpoch(gid, {&a, &b, &c}) && epochOf(a, gid) == before + 1 &&
           groupOf(d, gid)->status == GroupStatus::removed;
  }));
  EXPECT_FALSE(groupOf(a, gid)->isMember(d.sid()));
  EXPECT_EQ(
      refusal(a.groups.propose(a.account, groupOf(a, gid), ProposalType::removeMember, {.sid = c.sid()})),
      "移除后成员不足 3 人");
  EXPECT_EQ(
      refusal(a.groups.propose(a.account, groupOf(a, gid), ProposalType::revokeAdmin, {.sid = c.sid()})),
      "只剩 3 人，撤销后没人能补上管理员");
  EXPECT_EQ(refusal(d.groups.leave(d.account, groupOf(d, gid))), "这个群已不能发消息");

  await(c.groups.leave(c.account, groupOf(c, gid)));
  EXPECT_NE(groupOf(c, gid)->leaveSentAt, 0);
  ASSERT_TRUE(until([&] {
    return groupOf(c, gid)->status == GroupStatus::left &&
           groupOf(a, gid)->status == GroupStatus::dissolved &&
           groupOf(b, gid)->status == GroupStatus::dissolved && a.groups.idle() && b.groups.idle();
  }));
  EXPECT_EQ(epochOf(a, gid), before + 2);
  EXPECT_EQ(epochOf(b, gid), before + 2);
  EXPECT_EQ(epochOf(c, gid), before + 1);  // a member removed by a commit stays in the epoch it left
  // One of them deleted it on the relay, the other found it gone.
  EXPECT_EQ(groupOf(a, gid)->deletePending, std::nullopt);
  EXPECT_EQ(groupOf(b, gid)->deletePending, std::nullopt);
  EXPECT_EQ(a.state.rows.value(gid).status, GroupStatus::dissolved);
}

// Two admins approve a dissolution while neither receives the other's vote,
// so neither sees it pass by its own approval: once the votes are in, every
// admin waits five minutes and then executes it.
TEST_F(GroupAdminE2E, ADissolutionPassedWhileVotesCrossIsExecutedByTheRecheck) {
  DirectClient& a = onlineClient("alice");
  DirectClient& b = onlineClient("bob");
  DirectClient& c = onlineClient("carol");
  const QString gid = createGroup(a, {&b, &c});
  const QString id = propose(a, gid, ProposalType::dissolve, {});
  ASSERT_TRUE(until([&] {
    return groupOf(b, gid)->proposals.contains(id) && groupOf(c, gid)->proposals.contains(id) &&
           groupOf(b, gid)->proposals.find(id)->approvals.size() == 1 &&
           groupOf(c, gid)->proposals.find(id)->approvals.size() == 1;
  }));
  await(b.disconnect());
  await(c.disconnect());
  await(b.groups.vote(b.account, groupOf(b, gid), id, true));
  await(c.groups.vote(c.account, groupOf(c, gid), id, true));
  b.connect();
  c.connect();
  const QList<DirectClient*> all{&a, &b, &c};
  ASSERT_TRUE(until([&] {
    return std::ranges::all_of(all, [&](const DirectClient* client) {
      const models::GroupProposal* seen = groupOf(*client, gid)->proposals.find(id);
      return seen && seen->passed(*groupOf(*client, gid)) && client->groups.idle();
    });
  }));

  const auto dissolved = [&] {
    return std::ranges::all_of(all, [&](const DirectClient* client) {
      return groupOf(*client, gid)->status == GroupStatus::dissolved && client->groups.idle();
    });
  };
  // Each virtual second the loop takes in what the network brought, so
  // pings are answered and the sockets stay up.
  const auto passSeconds = [&](int seconds) {
    for (int second = 0; second < seconds; ++second) {
      clock_.advance(1'000);
      waitFor([] { return false; }, 10);
    }
  };
  passSeconds(290);
  EXPECT_FALSE(std::ranges::any_of(all, [&](const DirectClient* client) {
    return groupOf(*client, gid)->status == GroupStatus::dissolved;
  }));
  passSeconds(15);
  ASSERT_TRUE(until(dissolved));
  for (const DirectClient* client : all) {
    const GroupPtr group = groupOf(*client, gid);
    EXPECT_TRUE(group->proposals.isEmpty()) << client->username.toStdString();
    ASSERT_FALSE(group->proposalHistory.isEmpty());
    EXPECT_EQ(group->proposalHistory.first().end, models::ProposalEnd::executed);
  }
}

// In a single-admin group one admin's approval passes a proposal: the
// proposer's own, which executes it at once.
TEST_F(GroupAdminE2E, InASingleAdminGroupTheProposersApprovalPassesItsProposal) {
  DirectClient& a = onlineClient("alice");
  DirectClient& b = onlineClient("bob");
  DirectClient& c = onlineClient("carol");
  const QString gid = createGroup(a, {&b, &c}, true);
  ASSERT_TRUE(groupOf(b, gid)->single);
  const std::int64_t before = epochOf(a, gid);
  propose(b, gid, ProposalType::rename, {.text = "Mine"});
  ASSERT_TRUE(until([&] { return allAtOneEpoch(gid, {&a, &b, &c}) && epochOf(c, gid) == before + 1; }));
  for (const DirectClient* client : {&a, &b, &c}) {
    const GroupPtr group = groupOf(*client, gid);
    EXPECT_EQ(group->name, "Mine");
    ASSERT_FALSE(group->proposalHistory.isEmpty());
    EXPECT_EQ(group->proposalHistory.first().approvers, QList<QString>{b.sid()});
  }
}

}  // namespace
}  // namespace velaro::app::testing
