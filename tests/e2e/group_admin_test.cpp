#include <gtest/gtest.h>

#include <functional>

#include "messaging_fixture.h"
#include "runtime/errors.h"
#include "support/qt_await.h"

// Groups run by their admins, end to end: clients with their own identities
// on the real relay propose, vote, invite, leave and dissolve, and every
// member ends in the same epoch.
namespace velaro::app::testing {
namespace {

using messaging::GroupMessenger;
using models::GroupStatus;
using models::ProposalType;
using velaro::testing::await;

class GroupAdminE2E : public MessagingE2E {
 protected:
  // Runs the loop and moves the virtual clock in small steps (acknowledgement
  // batches and other short timers) until the condition holds.
  bool until(const std::function<bool()>& condition, int steps = 300) {
    for (int i = 0; i < steps; ++i) {
      if (waitFor(condition, 100)) return true;
      clock_.advance(100);
    }
    return condition();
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
    for (DirectClient* invitee : invitees) {
      EXPECT_TRUE(until([&] { return !invitee->account->groupInvites.isEmpty(); })) << invitee->username.toStdString();
      await(invitee->groups.accept(invitee->account, draft.id, creator.sid()));
    }
    QString gid;
    EXPECT_TRUE(until([&] {
      if (creator.account->groups.isEmpty()) return false;
      gid = creator.account->groups.first()->gid;
      return groupOf(creator, gid)->members.size() == invitees.size() + 1 && allAtOneEpoch(gid, members(creator, invitees));
    }));
    return gid;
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

  static std::int64_t epochOf(const DirectClient& client, const QString& gid) { return groupOf(client, gid)->epoch; }

  // Waits until the voter has received the proposal, then votes.
  void voteOn(DirectClient& voter, const QString& gid, const QString& proposalId, bool approve,
              const QString& reason = {}) {
    const GroupPtr group = groupOf(voter, gid);
    ASSERT_TRUE(until([&] { return group->proposals.contains(proposalId); })) << voter.username.toStdString();
    await(voter.groups.vote(voter.account, group, proposalId, approve, reason));
  }

  QString propose(DirectClient& proposer, const QString& gid, ProposalType type,
                  GroupMessenger::ProposeOptions options) {
    return await(proposer.groups.propose(proposer.account, groupOf(proposer, gid), type, std::move(options))).id;
  }

  // The refusal text of a call that must fail with a state error.
  static QString refusal(QCoro::Task<void> task) {
    try {
      await(std::move(task));
    } catch (const StateError& refused) {
      return refused.message();
    }
    return QStringLiteral("(no refusal)");
  }
  template <class T>
  static QString refusalOf(QCoro::Task<T> task) {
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
  DirectClient& a = onlineClient("alice");
  DirectClient& b = onlineClient("bob");
  DirectClient& c = onlineClient("carol");
  DirectClient& d = onlineClient("dave");
  const QString gid = createGroup(a, {&b, &c, &d});
  const QList<DirectClient*> all{&a, &b, &c, &d};
  ASSERT_TRUE(allAtOneEpoch(gid, all));
  EXPECT_FALSE(groupOf(a, gid)->isAdmin(d.sid()));

  EXPECT_EQ(refusalOf(d.groups.propose(d.account, groupOf(d, gid), ProposalType::rename, {.text = "Mine"})),
            "只有管理员能发起");
  EXPECT_EQ(refusalOf(a.groups.propose(a.account, groupOf(a, gid), ProposalType::rename, {.text = "   "})),
            "群名不能为空");
  EXPECT_EQ(refusalOf(a.groups.propose(a.account, groupOf(a, gid), ProposalType::revokeAdmin, {.sid = d.sid()})),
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
      {"rename", &a, ProposalType::rename, {.text = "  Climbers "}, {{&b, true}, {&c, true}},
       [](const models::Group& g) { return g.name == "Climbers"; }},
      {"appoint", &b, ProposalType::appointAdmin, {.sid = d.sid()}, {{&a, true}, {&c, true}},
       [&](const models::Group& g) { return g.isAdmin(d.sid()); }},
      // A rejection is kept and shown but does not stop three approvals.
      {"announce despite a rejection", &d, ProposalType::announce, {.text = "Saturday 8:00"},
       {{&a, false}, {&b, true}, {&c, true}},
       [](const models::Group& g) { return g.announcement == "Saturday 8:00"; }},
      {"revoke", &c, ProposalType::revokeAdmin, {.sid = d.sid()}, {{&a, true}, {&b, true}},
       [&](const models::Group& g) { return !g.isAdmin(d.sid()) && g.isMember(d.sid()); }},
  };
  for (const Step& step : steps) {
    const std::int64_t before = epochOf(a, gid);
    const QString id = propose(*step.proposer, gid, step.type, step.options);
    for (const Vote& vote : step.votes) {
      voteOn(*vote.voter, gid, id, vote.approve, vote.approve ? QString() : QStringLiteral(" not on Saturday "));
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
             std::ranges::all_of(all, [&](const DirectClient* client) { return step.applied(*groupOf(*client, gid)); });
    })) << step.name;
    for (const DirectClient* client : all) {
      const GroupPtr group = groupOf(*client, gid);
      EXPECT_FALSE(group->proposals.contains(id)) << step.name << " " << client->username.toStdString();
      ASSERT_FALSE(group->proposalHistory.isEmpty());
      EXPECT_EQ(group->proposalHistory.first().id, id) << step.name;
    }
  }

  // Two admin approvals are not enough, and a member cannot vote.
  const std::int64_t before = epochOf(a, gid);
  const QString id = propose(a, gid, ProposalType::rename, {.text = "Hikers"});
  voteOn(b, gid, id, true);
  ASSERT_TRUE(until([&] { return groupOf(d, gid)->proposals.contains(id); }));
  EXPECT_EQ(refusal(d.groups.vote(d.account, groupOf(d, gid), id, true)), "只有管理员能投票");
  settle();
  EXPECT_EQ(epochOf(a, gid), before);
  EXPECT_EQ(groupOf(a, gid)->name, "Climbers");
}

}  // namespace
}  // namespace velaro::app::testing
