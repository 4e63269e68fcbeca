#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>

#include "bindings/messaging.h"
#include "messaging_fixture.h"
#include "relay_client/relay_limits.h"
#include "support/qt_await.h"

// Groups between real clients through the real relay: creation by
// invitation, messages every way, and the relay's faults. Every member must
// end in the same epoch with every message once.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using velaro::testing::TaskOutcome;

class GroupMessagingE2E : public MessagingE2E {
 protected:
  // Online clients m0 … m(n-1); m0 is a friend of each of the others.
  std::vector<DirectClient*> circle(int size) {
    std::vector<DirectClient*> members;
    for (int i = 0; i < size; ++i) members.push_back(&onlineClient(QStringLiteral("m%1").arg(i)));
    for (int i = 1; i < size; ++i) befriend(*members[0], *members[i]);
    return members;
  }

  static messaging::GroupPtr groupAt(const DirectClient& client, const QString& gid) {
    for (const auto& group : client.account->groups) {
      if (group->gid == gid) return group;
    }
    return nullptr;
  }

  bool idle(const std::vector<DirectClient*>& members) const {
    return std::ranges::all_of(members, [](const DirectClient* client) {
      return client->socketConnected() && client->chainIdle() && client->groups.idle();
    });
  }

  // Waits for the condition. The virtual clock moves on, for the timers that
  // wait for quiet (acknowledgement batches, a gap's resubscription), only
  // while no client has work under way and the relay has had a moment to
  // answer, and never by more than a ping interval: on a loaded machine
  // virtual time would otherwise outrun the pongs and the keepalive would
  // drop the sockets.
  bool settleUntil(const std::vector<DirectClient*>& members, const std::function<bool()>& done) {
    constexpr qint64 stepMs = 250;
    constexpr qint64 answerMs = 20;
    qint64 moved = 0;
    return waitFor(
        [&] {
          if (done()) return true;
          if (!idle(members) || moved >= relay_limits::kPingIntervalMs) return false;
          if (waitFor(done, answerMs)) return true;
          clock_.advance(stepMs);
          moved += stepMs;
          return false;
        },
        30'000);
  }

  // The creator invites the others, each accepts, and the group is made
  // once the accepts are in; every member ends with it at the same epoch.
  QString createGroup(const std::vector<DirectClient*>& members) {
    DirectClient& creator = *members[0];
    QList<FriendPtr> friends;
    for (std::size_t i = 1; i < members.size(); ++i) friends.append(creator.friendOf(members[i]->sid()));
    const models::GroupDraft draft = await(creator.groups.invite(creator.account, friends, "crew", false));
    for (std::size_t i = 1; i < members.size(); ++i) {
      DirectClient& invitee = *members[i];
      EXPECT_TRUE(waitFor([&] { return !invitee.account->groupInvites.isEmpty(); })) << invitee.username.toStdString();
      await(invitee.groups.accept(invitee.account, draft.id, creator.sid()));
    }
    EXPECT_TRUE(waitFor([&] { return !creator.account->groups.isEmpty(); }));
    const QString gid = creator.account->groups.first()->gid;
    converge(members, gid);
    return gid;
  }

  // A group of size members made by invitation.
  void startGroup(int size) {
    members_ = circle(size);
    gid_ = createGroup(members_);
  }

  // Waits until the members' groups agree on the epoch and the queue
  // position and every member has every message sent so far from the others.
  // The position counts too: a member's own message is in its list before
  // the relay's copy of it has come back.
  void converge(const std::vector<DirectClient*>& members, const QString& gid) {
    const auto agree = [&] {
      std::optional<std::pair<std::int64_t, std::int64_t>> position;
      for (const DirectClient* client : members) {
        const auto group = groupAt(*client, gid);
        if (!group || (position && std::pair{group->epoch, group->seq} != *position)) return false;
        position = std::pair{group->epoch, group->seq};
        if (receivedIds(*client, gid).size() != expectedFor(*client).size()) return false;
      }
      return true;
    };
    ASSERT_TRUE(settleUntil(members, agree)) << "the members did not agree";
    for (const DirectClient* client : members) {
      SCOPED_TRACE(client->username.toStdString());
      EXPECT_EQ(receivedIds(*client, gid), expectedFor(*client));
      EXPECT_EQ(client->state.duplicateGroupMessages, 0);
      EXPECT_EQ(groupAt(*client, gid)->status, models::GroupStatus::active);
    }
  }

  static QCoro::Task<QString> sendText(DirectClient& from, const QString& gid, const QString& text) {
    const QString sid = from.sid();
    messaging::GroupInnerBuilder build = [sid, text](const QString& id, std::int64_t ts) {
      return encodeText({.header = {.id = id, .from = sid, .fk_hash = {}, .gid = {}, .ts = ts}, .text = text,
                         .mentions = {}});
    };
    return from.groups.send(from.account, groupAt(from, gid), std::move(build));
  }

  QString say(DirectClient& from, const QString& gid, const QString& text) {
    const QString id = await(sendText(from, gid, text));
    sent_[id] = from.sid();
    return id;
  }

  static QSet<QString> receivedIds(const DirectClient& client, const QString& gid) {
    QSet<QString> ids;
    for (const auto& message : groupAt(client, gid)->messages()) ids.insert(message.id());
    return ids;
  }

  QSet<QString> expectedFor(const DirectClient& client) const {
    QSet<QString> ids;
    for (const auto& [id, sender] : sent_) {
      if (sender != client.sid()) ids.insert(id);
    }
    return ids;
  }

  // Lets the sockets' back-off pass, then waits for the connections themselves.
  void reconnect(const std::vector<DirectClient*>& members) {
    const auto connected = [&] {
      return std::ranges::all_of(members, [](const DirectClient* client) { return client->socketConnected(); });
    };
    for (int round = 0; round < 10 && !connected(); ++round) {
      clock_.advance(1'600);
      waitFor(connected, 3'000);
    }
    ASSERT_TRUE(connected());
  }

  std::map<QString, QString> sent_;  // message id to sender SID
  std::vector<DirectClient*> members_;
  QString gid_;
};

// Two accepts make the group; the third invitee comes in late, by an add
// commit of the members.
TEST_F(GroupMessagingE2E, AGroupMadeByInvitationCarriesMessagesEveryWay) {
  ASSERT_NO_FATAL_FAILURE(startGroup(4));
  const auto& members = members_;
  const QString gid = gid_;
  ASSERT_TRUE(settleUntil(members, [&] {
    return std::ranges::all_of(members, [&](const DirectClient* client) {
      const auto group = groupAt(*client, gid);
      return group && group->members.size() == 4;
    });
  }));
  ASSERT_NO_FATAL_FAILURE(converge(members, gid));
  for (DirectClient* client : members) say(*client, gid, "hello from " + client->username);
  ASSERT_NO_FATAL_FAILURE(converge(members, gid));
  for (DirectClient* client : members) say(*client, gid, "again from " + client->username);
  ASSERT_NO_FATAL_FAILURE(converge(members, gid));
}

TEST_F(GroupMessagingE2E, ReorderedDuplicatedAndMissingItemsEndTheSameOnEveryMember) {
  ASSERT_NO_FATAL_FAILURE(startGroup(3));
  const auto& members = members_;
  const QString gid = gid_;
  DirectClient& away = *members[2];

  // Reordered: a batch read after a time away arrives backwards.
  await(away.disconnect());
  for (int i = 0; i < 4; ++i) say(*members[i % 2], gid, QStringLiteral("while away %1").arg(i));
  setFaults({{"socket", {{"reverse_group", true}}}});
  away.connect();
  ASSERT_NO_FATAL_FAILURE(converge(members, gid));
  clearFaults();

  // Duplicated: every group item reaches one member twice.
  members[1]->groupFrameTap = [&](const Frame& frame) {
    if (frame.value("type", "") == "group_msg") members[1]->groups.handleFrame(members[1]->account->master().id, frame);
  };
  for (DirectClient* client : members) say(*client, gid, "twice for m1");
  ASSERT_NO_FATAL_FAILURE(converge(members, gid));
  members[1]->groupFrameTap = nullptr;

  // A gap: one seq never comes on the live socket; the held items wait and
  // the queue is read again from the seq.
  const std::int64_t next = groupAt(away, gid)->seq + 1;
  setFaults({{"socket", {{"skip_group_seqs", {next}}}}});
  for (int i = 0; i < 3; ++i) say(*members[0], gid, QStringLiteral("around a gap %1").arg(i));
  ASSERT_TRUE(waitFor([&] { return groupAt(away, gid)->seq == next - 1 && idle(members); }));
  clearFaults();
  clock_.advance(messaging::GroupMessenger::fetchRetryMs);
  ASSERT_NO_FATAL_FAILURE(converge(members, gid));
}

TEST_F(GroupMessagingE2E, ASendWhosePostTimedOutAfterTheRelayStoredItArrivesOnce) {
  ASSERT_NO_FATAL_FAILURE(startGroup(3));
  const auto& members = members_;
  const QString gid = gid_;
  DirectClient& sender = *members[1];
  const auto group = groupAt(sender, gid);
  const std::int64_t before = group->sentSinceUpdate;
  QString id;
  auto sending = [&]() -> QCoro::Task<void> { id = co_await sendText(sender, gid, "slow post"); };
  const auto failure = timeOutWhileRelayWorks(sending, "POST", ("/v1/group/" + gid + "/msg").toStdString(),
                                              [&] { return group->sentSinceUpdate > before; });
  EXPECT_FALSE(failure) << "the post that may have gone through is repeated under its id";
  ASSERT_FALSE(id.isEmpty());
  sent_[id] = sender.sid();
  ASSERT_NO_FATAL_FAILURE(converge(members, gid));
  EXPECT_EQ(group->sentSinceUpdate, before + 1);
}

TEST_F(GroupMessagingE2E, MembersPickUpAfterTheRelayRestarts) {
  ASSERT_NO_FATAL_FAILURE(startGroup(3));
  const auto& members = members_;
  const QString gid = gid_;
  say(*members[0], gid, "before the restart");
  ASSERT_NO_FATAL_FAILURE(converge(members, gid));
  relay_.restart();
  ASSERT_TRUE(waitFor([&] {
    return std::ranges::none_of(members, [](const DirectClient* client) { return client->socketConnected(); });
  }));
  ASSERT_NO_FATAL_FAILURE(reconnect(members));
  for (DirectClient* client : members) say(*client, gid, "after the restart");
  ASSERT_NO_FATAL_FAILURE(converge(members, gid));
}

TEST_F(GroupMessagingE2E, AGroupTheRelayNoLongerHasEndsWithItsHistoryKept) {
  ASSERT_NO_FATAL_FAILURE(startGroup(3));
  const auto& members = members_;
  const QString gid = gid_;
  say(*members[1], gid, "kept");
  ASSERT_NO_FATAL_FAILURE(converge(members, gid));
  const auto group = groupAt(*members[0], gid);
  await(members[0]->relay.deleteGroup(gid, group->token, models::GroupDeleteReason::underMin));
  for (const DirectClient* client : members) {
    SCOPED_TRACE(client->username.toStdString());
    ASSERT_TRUE(waitFor([&] { return groupAt(*client, gid)->status == models::GroupStatus::dissolved; }));
    EXPECT_EQ(client->account->groups.size(), 1);
    EXPECT_EQ(receivedIds(*client, gid), expectedFor(*client));
    EXPECT_EQ(client->state.rows.value(gid).status, models::GroupStatus::dissolved);
  }
  try {
    say(*members[2], gid, "too late");
    ADD_FAILURE() << "an ended group still sends";
  } catch (const StateError& refused) {
    EXPECT_EQ(refused.message(), "这个群已不能发消息");
  }
}

}  // namespace
}  // namespace velaro::app::testing
