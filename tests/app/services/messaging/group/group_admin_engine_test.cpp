/*
 * Calls the engine's steps directly and checks what they leave in the group, the saved rows and
 * the messages sent. Steps that need no relay answer are awaited on the spot; for the others a
 * TaskOutcome holds the running coroutine while the test answers its HTTP request and pumps with
 * runUntil, since awaiting first would block before an answer could be given. Follow-up work that
 * outlives a call is waited for through engine->idle(). Most time limits are tested on both sides
 * of their last second.
 */
#include <gtest/gtest.h>

#include "bindings/group.h"
#include "group_engine_fixture.h"
#include "relay_client/relay_exception.h"
#include "runtime/errors.h"
#include "support/qt_await.h"

// Member A's engine ending groups, deleting them on the relay, leaving,
// keeping invitations and expiring proposals, against a relay the test plays.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using models::GroupDeleteReason;
using models::GroupStatus;
using velaro::testing::TaskOutcome;

// Lets B speak to A over the 1:1 path, in addition to what the group fixture offers.
class GroupAdminEngineTest : public GroupEngineTest {
 protected:
  // A friend of A who sends group payloads 1:1.
  FriendPtr friendB() {
    // Adds B only while the list is empty and otherwise returns the first friend, whoever it is.
    // Call it before adding others.
    if (account->friends.isEmpty()) account->friends.append(std::make_shared<models::Friend>(b.keys.sid));
    return account->friends.first();
  }
  // Encodes the fields as B's client would and hands them to the engine as an already decrypted
  // message.
  QCoro::Task<bool> systemFromB(const QString& kind, const GroupPayload& fields) {
    Inbound inner{
        .op = kind, .from = b.keys.sid, .payload = encodeGroupPayload({.kind = kind, .payload = fields})};
    return engine->onSystem(account, friendB(), std::move(inner));
  }
  std::size_t requestsTo(const QString& suffix) const {
    return static_cast<std::size_t>(std::ranges::count_if(
        http.requests, [&](const auto& pending) { return pending->request.path.endsWith(suffix); }));
  }
};

TEST_F(GroupAdminEngineTest, EndingWritesTheRowFirstAndHappensOnce) {
  const QByteArray mls = group->mls;
  // Makes the next save throw. The group in memory must then be as before, or it would count as
  // ended while the stored row still has it active.
  state.failNextGroupSave = true;
  messaging::GroupMessenger::EndOptions dissolving{.deleteReason = GroupDeleteReason::dissolve};
  EXPECT_THROW(velaro::testing::await(engine->_end(account, group, GroupStatus::dissolved, dissolving)),
               PersistException);
  EXPECT_EQ(group->status, GroupStatus::active);
  EXPECT_EQ(group->deletePending, std::nullopt);
  EXPECT_EQ(group->mls, mls);

  velaro::testing::await(engine->_end(account, group, GroupStatus::dissolved, dissolving));
  EXPECT_EQ(group->status, GroupStatus::dissolved);
  // The reason stays on the group as a reminder that the relay has yet to delete it.
  EXPECT_EQ(group->deletePending, GroupDeleteReason::dissolve);
  EXPECT_EQ(state.rows.value(group->gid).status, GroupStatus::dissolved);

  // A group ends once: the later call neither turns dissolved into left nor writes the row again.
  const int saves = state.groupSaves;
  velaro::testing::await(engine->_end(account, group, GroupStatus::left, {}));
  EXPECT_EQ(group->status, GroupStatus::dissolved);
  EXPECT_EQ(state.groupSaves, saves);
}

TEST_F(GroupAdminEngineTest, ARelayDeletionIsDoneWhenTheRelayNoLongerKnowsTheGroup) {
  struct Case {
    const char* name;
    int status;
    bool done;
  };
  // What counts is whether the relay still has the group for us. 401 and 404 mean it does not, so
  // they finish the job like a 200; after 500 and 403 the pending reason is kept and the error
  // thrown.
  const Case cases[] = {
      {"deleted", 200, true},
      {"token no longer valid", 401, true},
      {"another member deleted it first", 404, true},
      {"relay failure", 500, false},
      {"refused", 403, false},
  };
  for (const Case& row : cases) {
    // Set anew for each case, as a finished deletion clears the pending reason.
    group->status = GroupStatus::dissolved;
    group->deletePending = GroupDeleteReason::underMin;
    TaskOutcome<void> deleting(engine->_deleteOnRelay(account, group));
    answer(row.status, row.status == 200 ? QByteArray("{}") : refusal("x"));
    runUntil([&] { return deleting.done(); });
    EXPECT_EQ(!group->deletePending.has_value(), row.done) << row.name;
    if (row.done) {
      EXPECT_NO_THROW(deleting.take()) << row.name;
    } else {
      EXPECT_THROW(deleting.take(), RelayException) << row.name;
    }
    EXPECT_EQ(body(http.requests.size() - 1)["reason"], "under_min") << row.name;
  }
}

TEST_F(GroupAdminEngineTest, ALeaveIsRetriedOnceAfterCatchingUpToTheRelaysEpoch) {
  struct Case {
    const char* name;
    // The relay's replies in order, each a status and, for a 409, the epoch it reports, if any.
    std::vector<std::pair<int, std::optional<qint64>>> answers;
    bool sent;
  };
  const Case cases[] = {
      {"accepted", {{200, {}}}, true},
      {"409 with an epoch, then accepted", {{409, 2}, {200, {}}}, true},
      {"a second 409 is final", {{409, 2}, {409, 3}}, false},
      {"409 without an epoch is final", {{409, {}}}, false},
  };
  const std::int64_t startEpoch = group->epoch;
  for (const Case& row : cases) {
    const std::size_t before = http.requests.size();
    // The catch-up in an earlier case moves the epoch and every case sets the leave time, so both
    // are put back.
    group->leaveSentAt = 0;
    group->epoch = startEpoch;
    TaskOutcome<void> leaving(engine->leave(account, group));
    for (std::size_t n = 0; n < row.answers.size(); ++n) {
      const auto [status, relayEpoch] = row.answers[n];
      answer(status, status == 200 ? QByteArray(R"({"seq":3})") : refusal("stale_epoch", relayEpoch));
      // Only a 409 that names an epoch and has a further reply is followed by a catch-up. The last
      // 409 of the third case is not, as the single retry is used up.
      if (status == 409 && relayEpoch && n + 1 < row.answers.size()) {
        // The catch-up reaches the relay's epoch, as processing its commit would.
        runUntil([&] { return messaging::GroupMessengerProbe::waiters(*engine, group->gid) > 0; });
        // The epoch is set before _changed, so that whoever that call wakes sees the new value.
        group->epoch = *relayEpoch;
        engine->_changed(*group);
      }
    }
    runUntil([&] { return leaving.done(); });
    if (row.sent) {
      EXPECT_NO_THROW(leaving.take()) << row.name;
    } else {
      EXPECT_THROW(leaving.take(), RelayException) << row.name;
    }
    EXPECT_EQ(http.requests.size() - before, row.answers.size()) << row.name;
    EXPECT_EQ(body(before)["kind"], "proposal") << row.name;
    // Noted even when the leave was refused in the end.
    EXPECT_NE(group->leaveSentAt, 0) << row.name;
  }
}

TEST_F(GroupAdminEngineTest, ReceivedInvitationsAreKeptOnceAndAcceptedWithinAWeek) {
  // Six characters over the 64 that are kept of a group name.
  const QString longName = QString(70, QLatin1Char('n'));
  const GroupPayload invite{.invite_id = "inv-1", .group_name = longName, .gid_hash = group->gidHash()};
  EXPECT_TRUE(velaro::testing::await(systemFromB("group_invite", invite)));
  // The repeated invitation is reported as handled too, but adds no second entry.
  EXPECT_TRUE(velaro::testing::await(systemFromB("group_invite", invite)));
  ASSERT_EQ(account->groupInvites.size(), 1);
  EXPECT_EQ(account->groupInvites.first().name, QString(64, QLatin1Char('n')));
  // The message carried only the hash; the entry names the group it belongs to.
  EXPECT_EQ(account->groupInvites.first().gid, group->gid);

  // 604,800 s is seven days. At exactly that age the invitation is refused and nothing is sent;
  // one second younger, it is accepted.
  account->groupInvites.first().at = clock.nowSeconds() - 604'800;
  EXPECT_THROW(velaro::testing::await(engine->accept(account, "inv-1", b.keys.sid)), StateError);
  EXPECT_TRUE(links.sent.isEmpty());
  account->groupInvites.first().at = clock.nowSeconds() - 604'799;
  velaro::testing::await(engine->accept(account, "inv-1", b.keys.sid));
  ASSERT_EQ(links.sent.size(), 1);
  EXPECT_EQ(links.sent.first().kind, "group_invite_accept");
  const models::GroupInvite& accepted = account->groupInvites.first();
  EXPECT_TRUE(accepted.replied);
  // Accepting stores the key package sent to the inviter along with its private state, which is
  // needed later to open the Welcome.
  ASSERT_TRUE(accepted.kpState && accepted.keyPackage);
  EXPECT_EQ(groupKeyPackageSid({.key_package = *accepted.keyPackage}), a.keys.sid);
  // The entry is still there but already replied to, so a second acceptance must not create
  // another key package.
  EXPECT_THROW(velaro::testing::await(engine->accept(account, "inv-1", b.keys.sid)), StateError);

  // A creation invitation is not timed on the invitee's side.
  EXPECT_TRUE(
      velaro::testing::await(systemFromB("group_invite", {.invite_id = "draft-1", .group_name = "New"})));
  account->groupInvites.first().at = clock.nowSeconds() - 2'000'000;
  velaro::testing::await(engine->accept(account, "draft-1", b.keys.sid));
  EXPECT_EQ(links.sent.size(), 2);
}

TEST_F(GroupAdminEngineTest, MaintenanceDropsOldInvitationsAndExpiredProposals) {
  const std::int64_t now = clock.nowSeconds();
  // 2,419,200 s is 28 days: an invitation is dropped on reaching that age and kept one second
  // before.
  account->groupInvites = {
      {.id = "old",
       .from = b.keys.sid,
       .at = now - 2'419'200,
       .kpState = QByteArray(32, 's'),
       .keyPackage = "kp"},
      {.id = "young", .from = b.keys.sid, .at = now - 2'419'199},
  };
  // An invite without a proposal goes after 14 days, 1,209,600 s, counted from at. One with a
  // proposal is judged by expires instead: its at of 0 is ages ago, yet it stays, being one second
  // short of seven days past its expiry.
  group->invites = {
      {.id = "unanswered", .sid = "x1", .at = now - 1'209'600},
      {.id = "answered", .sid = "x2", .at = now - 1'209'599},
      {.id = "proposed", .sid = "x3", .at = 0, .proposalId = "gone", .expires = now - 604'799},
  };
  // A proposal is over in the very second it expires, so "due" goes and "open" has one second
  // left.
  group->proposals.insertOrAssign("due", {.id = "due", .type = models::ProposalType::rename, .expires = now});
  group->proposals.insertOrAssign("open",
                                  {.id = "open", .type = models::ProposalType::rename, .expires = now + 1});

  engine->maintain(account, now);
  // maintain returns before its work is done, so nothing may be checked until the engine is idle.
  runUntil([&] { return engine->idle(); });

  ASSERT_EQ(account->groupInvites.size(), 1);
  EXPECT_EQ(account->groupInvites.first().id, "young");
  QStringList kept;
  for (const models::MemberInvite& invite : group->invites) kept.append(invite.id);
  EXPECT_EQ(kept, (QStringList{"answered", "proposed"}));
  EXPECT_FALSE(group->proposals.contains("due"));
  EXPECT_TRUE(group->proposals.contains("open"));
  // The expired proposal is not lost but moves to the history with the way it ended.
  ASSERT_FALSE(group->proposalHistory.isEmpty());
  EXPECT_EQ(group->proposalHistory.first().id, "due");
  EXPECT_EQ(group->proposalHistory.first().end, models::ProposalEnd::expired);
  EXPECT_EQ(state.rows.value(group->gid).mls, group->mls);  // saved
}

// After an own commit that added someone: the Welcome goes to the invite of
// that proposal, else to the group for the proposer to deliver, else (the
// proposer gone) to the new member directly when a friend, else a note.
TEST_F(GroupAdminEngineTest, AWelcomeOfAnOwnCommitFindsItsDeliverer) {
  // Taken from the group's real state, because the Welcome that is passed on has to carry the raw
  // group id.
  const GroupInfo info = velaro::testing::await(groupInfo({.state = group->mls}));
  struct Case {
    const char* name;
    QString proposer;
    bool ownInvite;
    bool newMemberIsFriend;
    bool invited, forwarded, noted;
  };
  const Case cases[] = {
      {"our own invitation", a.keys.sid, true, false, true, false, false},
      {"the proposer is still a member", b.keys.sid, false, false, false, true, false},
      {"the proposer left, the new member is our friend", "gone", false, true, true, false, false},
      {"the proposer left, the new member is a stranger", "gone", false, false, false, false, true},
  };
  for (const Case& row : cases) {
    // Everything a case can leave behind is emptied first, so that what is found afterwards comes
    // from this case alone.
    group->invites.clear();
    group->welcomeFwds.clear();
    account->friends.clear();
    state.groupNotes.clear();
    // The shared proposal id "p1" is what ties this invite to the pending Welcome below.
    if (row.ownInvite) group->invites.append({.id = "inv", .sid = "newcomer", .proposalId = "p1"});
    if (row.newMemberIsFriend) account->friends.append(std::make_shared<models::Friend>("newcomer"));
    group->pendingWelcome = models::AddedWelcome{
        .epoch = 1, .proposalId = "p1", .proposer = row.proposer, .sid = "newcomer", .welcome = "W"};
    velaro::testing::await(engine->_takeWelcome(account, group, info));
    // Cleared in all four cases, even when only a note remains, so the same Welcome is not handled
    // twice.
    EXPECT_FALSE(group->pendingWelcome) << row.name;
    // True for two routes: our own invite has been given the Welcome, or an invite was created for
    // the friend, as the list was empty before.
    const bool invited = !group->invites.isEmpty() && group->invites.first().welcome.has_value();
    EXPECT_EQ(invited, row.invited) << row.name;
    if (invited) {
      // The invite holds the finished message, encoded and ready to send, not the bare Welcome.
      const GroupPayload welcome =
          decodeGroupPayload({.kind = "group_welcome", .data = *group->invites.first().welcome});
      EXPECT_EQ(welcome.welcome, "W") << row.name;
      EXPECT_EQ(welcome.gid_raw, info.gid_raw) << row.name;
    }
    EXPECT_EQ(group->welcomeFwds.size(), row.forwarded ? 1 : 0) << row.name;
    EXPECT_EQ(state.groupNotes.value(group->gid).size(), row.noted ? 1 : 0) << row.name;
  }
}

TEST_F(GroupAdminEngineTest, AForwardedWelcomeIsTakenOnlyFromTheCommitterOfAnOwnInvite) {
  account->friends.append(std::make_shared<models::Friend>("newcomer"));
  // The invite names B as the committer, so only B may supply the Welcome for it.
  group->invites = {{.id = "inv", .sid = "newcomer", .proposalId = "p1", .committer = b.keys.sid}};
  const QByteArray forward = encodeGroupPayload(
      {.kind = "group_welcome_fwd", .payload = {.welcome = "W", .proposal_id = "p1", .sid = "newcomer"}});
  // C sends the very same bytes. The refusal must leave the invite untouched, so that B's can
  // still be taken.
  EXPECT_FALSE(velaro::testing::await(engine->_onWelcomeFwd(account, group, c.keys.sid, forward)));
  EXPECT_FALSE(group->invites.first().welcome);

  EXPECT_TRUE(velaro::testing::await(engine->_onWelcomeFwd(account, group, b.keys.sid, forward)));
  // The forward is accepted first and delivered to the new member afterwards.
  runUntil([&] { return engine->idle(); });
  ASSERT_EQ(links.sent.size(), 1);
  EXPECT_EQ(links.sent.first().to, "newcomer");
  EXPECT_EQ(links.sent.first().kind, "group_welcome");
  EXPECT_TRUE(group->invites.isEmpty());  // delivered
  // Delivery removed the invite, so a repeated forward finds nothing to belong to and the newcomer
  // gets no second Welcome.
  EXPECT_FALSE(velaro::testing::await(engine->_onWelcomeFwd(account, group, b.keys.sid, forward)));
}

TEST_F(GroupAdminEngineTest, ReceivedVotesAreTakenWhileTheProposalIsOpen) {
  const std::int64_t now = clock.nowSeconds();
  group->proposals.insertOrAssign("p",
                                  {.id = "p", .type = models::ProposalType::rename, .expires = now + 10});
  // Expiring at the current second already counts as closed, as it does in maintenance.
  group->proposals.insertOrAssign("late",
                                  {.id = "late", .type = models::ProposalType::rename, .expires = now});
  const auto reject = [](const QString& id, const QString& reason) {
    return encodeGroupPayload(
        {.kind = "admin_vote", .payload = {.proposal_id = id, .approve = false, .reason = reason}});
  };
  // 300 characters, of which the first 200 are kept.
  const QString longReason = QString(300, QLatin1Char('r'));
  EXPECT_FALSE(velaro::testing::await(engine->_onVote(account, group, b.keys.sid, reject("late", "no"))));
  EXPECT_TRUE(velaro::testing::await(engine->_onVote(account, group, b.keys.sid, reject("p", longReason))));
  EXPECT_EQ(*group->proposals.find("p")->rejects.find(b.keys.sid), QString(200, QLatin1Char('r')));
  // B has already voted, and a second vote does not replace the first.
  EXPECT_FALSE(velaro::testing::await(engine->_onVote(account, group, b.keys.sid, reject("p", "again"))));
  // Unlike the rejections above, an approval carries a signature. These 64 filler bytes are not
  // one made by C, so the vote is refused and no approval recorded.
  const QByteArray forged = encodeGroupPayload(
      {.kind = "admin_vote", .payload = {.proposal_id = "p", .approve = true, .sig = QByteArray(64, 's')}});
  EXPECT_FALSE(velaro::testing::await(engine->_onVote(account, group, c.keys.sid, forged)));
  EXPECT_TRUE(group->proposals.find("p")->approvals.isEmpty());
}

}  // namespace
}  // namespace velaro::app::testing
