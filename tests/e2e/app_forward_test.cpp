#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app_chat_e2e.h"
#include "relay_client/relay_client.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/messenger.h"
#include "support/direct_client.h"
#include "support/qt_await.h"
#include "support/wait_for.h"

// Forwarding and broadcasts from an application state through the real
// relay, with the relay's fault injection for the rate limit.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using models::MultiSendStatus;

class AppForwardTest : public AppChatE2E {
 protected:
  ~AppForwardTest() override {
    for (auto& client : clients_) await(client->close());
  }

  void setFaults(Person& person, const nlohmann::json& faults) {
    const RelayReply reply = await(person.state().messenger()->relay().send(
        "POST", QStringLiteral("/test/faults"), QByteArray::fromStdString(faults.dump())));
    ASSERT_EQ(reply.status, 200);
  }

  // A light client of its own that asks the person for friendship with the
  // person's invite; the person's identity accepts by itself. Tests make
  // many in a row, with the virtual clock kept up with the relay's.
  DirectClient& befriendedClient(Person& person, const QString& name) {
    catchUpWithRealTime();
    clients_.push_back(std::make_unique<DirectClient>(endpoint_, clock_, name));
    DirectClient& client = *clients_.back();
    await(client.createIdentity());
    await(client.engine.registration.registerAccount(client.account));
    EXPECT_TRUE(waitFor([&] { return client.socketConnected(); })) << name.toStdString();
    const invites::InviteLink link = person.state().createInvite(person.account, std::chrono::hours(24));
    await(client.engine.requests.sendFriendRequest(client.account, link, QStringLiteral("hi"),
                                                   person.account->username(), false));
    EXPECT_TRUE(waitFor([&] {
      const FriendPtr atPerson = friendOf(person, client.sid());
      const FriendPtr atClient = client.friendOf(person.sid());
      return atPerson && atClient && !atPerson->peerBooks.isEmpty() && !atClient->peerBooks.isEmpty();
    })) << name.toStdString();
    return client;
  }

  // Runs the task to its end. The clock moves only for what waits on it:
  // each pause between sends (counted by the person's pause function), and,
  // when nothing moves for a while, a rate-limit wait of 10 s. `watch` says
  // whether it saw the task get further, so a slow machine is not taken for
  // a wait on the clock. A task that stops moving fails the test instead of
  // hanging it.
  template <class T>
  T drive(Person& sender, QCoro::Task<T> task, const std::function<bool()>& watch = [] { return false; }) {
    int pauses = 0;
    sender.state().setMultiSendGap([&pauses] {
      ++pauses;
      return kPauseMs;
    });
    const Pending<T> running = Pending<T>::of(std::move(task));
    int moved = 0;
    int stalls = 0;
    while (!running.isDone()) {
      // Long enough for a send on a loaded machine: a wait taken for a stall
      // moves the clock 10 s between two targets.
      const bool moving = waitFor([&] { return watch() || running.isDone() || pauses > moved; }, 10'000);
      if (pauses > moved) {
        moved = pauses;
        clock_.advance(kPauseMs);
        stalls = 0;
      } else if (moving) {
        stalls = 0;
      } else if (++stalls > 3) {
        ADD_FAILURE() << "the task stopped moving";
        return T();
      } else {
        clock_.advance(10'000);
      }
    }
    watch();
    return await(running.result());
  }

  static constexpr qint64 kPauseMs = 100;
  std::vector<std::unique_ptr<DirectClient>> clients_;
};

TEST_F(AppForwardTest, ReceivedTextAndPictureAreForwardedToFriendsWithTheSameBlob) {
  Person alice = online("alice");
  Person bob = online("bob");
  Person carol = online("carol");
  befriend(alice, bob);
  befriend(alice, carol);

  const QString text = say(bob, alice, "look at this");
  await(bob.state().sendFile(bob.account, friendOf(bob, alice.sid()), QByteArray(4'000, 'p'), "image/png", "p.png"));
  ASSERT_EQ(bob.state().lastError(), std::nullopt);
  const QString picture = lastId(bob, alice.sid());
  ASSERT_TRUE(arrives(alice, bob.sid(), text));
  ASSERT_TRUE(arrives(alice, bob.sid(), picture));
  const models::Message received = *find(alice, bob.sid(), picture);
  ASSERT_TRUE(received.media());

  const AppState::ForwardResult result = drive(alice, alice.state().forwardMessages(
      alice.account, {*find(alice, bob.sid(), text), received}, {}, {friendOf(alice, carol.sid())}));
  EXPECT_EQ(alice.state().lastError(), std::nullopt);
  EXPECT_EQ(result.failed, 0);
  EXPECT_EQ(result.sent.size(), 2);

  // Past the note that they became friends.
  const auto forwarded = [&] {
    QList<models::Message> got;
    if (const ConversationPtr chat = chatOf(carol, alice.sid())) {
      for (const models::Message& message : chat->messages()) {
        if (!message.system()) got.append(message);
      }
    }
    return got;
  };
  ASSERT_TRUE(waitFor([&] { return forwarded().size() == 2; }));
  const QList<models::Message> atCarol = forwarded();
  EXPECT_EQ(atCarol[0].text(), "look at this");
  ASSERT_TRUE(atCarol[1].media());
  EXPECT_EQ(atCarol[1].media()->url, received.media()->url);
  // And carol can open it: the blob is the one bob uploaded.
  const QByteArray opened = await(carol.state().fileTransfer().open(*atCarol[1].media(), std::nullopt));
  EXPECT_EQ(opened, QByteArray(4'000, 'p'));
}

TEST_F(AppForwardTest, ABroadcastToFiftyWaitsOutARateLimitInTheMiddle) {
  Person alice = online("alice");
  alice.state().setAutoAcceptFriends(alice.account->master(), true);
  QList<FriendPtr> recipients;
  for (int i = 0; i < 50; ++i) {
    DirectClient& client = befriendedClient(alice, QStringLiteral("r%1").arg(i));
    recipients.append(friendOf(alice, client.sid()));
  }
  ASSERT_FALSE(HasFailure());
  const QString limited = recipients[25]->sid;
  setFaults(alice, {{"http",
                     {{{"method", "POST"},
                       {"path", "/v1/" + limited.toStdString() + "/inbox"},
                       {"status", 429},
                       {"code", "rate_limited"},
                       {"retry_after", "10"}}}}});

  const models::Broadcast broadcast = alice.state().newBroadcast(recipients);
  QCoro::Task<void> sending = alice.state().sendBroadcast(alice.account, broadcast, {.text = "to all"});
  const QString jobId = alice.account->multiSends.front().id;
  // When each target was delivered, on the virtual clock.
  std::map<qsizetype, qint64> sentAt;
  drive(alice, std::move(sending), [&] {
    const models::MultiSend* job = findMultiSend(*alice.account, jobId);
    bool more = false;
    for (qsizetype i = 0; job && i < job->targets.size(); ++i) {
      if (job->targets[i].status == MultiSendStatus::sent && !sentAt.contains(i)) {
        sentAt[i] = clock_.nowMs();
        more = true;
      }
    }
    return more;
  });

  const models::MultiSend& job = *findMultiSend(*alice.account, jobId);
  for (const models::MultiSendTarget& target : job.targets) EXPECT_EQ(target.error, "") << target.sid.toStdString();
  EXPECT_EQ(job.count(MultiSendStatus::sent), 50);
  EXPECT_GE(sentAt[25] - sentAt[24], 10'000);
  EXPECT_LT(sentAt[24] - sentAt[23], 10'000);
  // A recipient whose socket dropped while the clock jumped reconnects on
  // that clock, so the wait moves it.
  for (const auto& client : clients_) {
    EXPECT_TRUE(waitAdvancing(clock_, [&] {
      const QList<models::Message> got = client->state.messagesWith(alice.sid());
      return got.size() == 1 && got[0].text() == "to all" && got[0].notice() == broadcast.id;
    })) << client->username.toStdString();
  }
}

TEST_F(AppForwardTest, AnAttachmentIsUploadedOnceAndPinnedForEveryRecipient) {
  Person alice = online("alice");
  alice.state().setAutoAcceptFriends(alice.account->master(), true);
  DirectClient& one = befriendedClient(alice, "one");
  DirectClient& two = befriendedClient(alice, "two");
  const std::optional<MediaInfo> media = await(
      alice.state().uploadForMultiSend(alice.account, QByteArray(3'000, 'q'), "image/png", "q.png"));
  ASSERT_TRUE(media) << alice.state().lastError().value_or("").toStdString();

  const models::Broadcast broadcast =
      alice.state().newBroadcast({friendOf(alice, one.sid()), friendOf(alice, two.sid())});
  drive(alice, alice.state().sendBroadcast(alice.account, broadcast, {.media = media, .pin = true}));
  for (DirectClient* client : {&one, &two}) {
    ASSERT_TRUE(waitFor([&] { return client->state.messagesWith(alice.sid()).size() == 1; }));
    const models::Message got = client->state.messagesWith(alice.sid()).front();
    ASSERT_TRUE(got.media());
    EXPECT_EQ(got.media()->url, media->url);
    EXPECT_EQ(got.notice(), broadcast.id);
    EXPECT_TRUE(chatOf(alice, client->sid())->isPinned(chatOf(alice, client->sid())->messages().back().id()));
  }
}

}  // namespace
}  // namespace velaro::app::testing
