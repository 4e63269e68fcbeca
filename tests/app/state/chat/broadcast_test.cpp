/*
 * Follows a broadcast from its making through sending, retrying and reading to its deletion.
 * sendBroadcast records the broadcast in the account and puts a job at the front of multiSends,
 * where the tests read the status of each target. The run is a coroutine that needs both the event
 * loop and the virtual clock: until turns the loop until a condition holds, and gapsTaken_ tells
 * that a pause has begun. A test must wait for that count before it advances the clock by gapMs,
 * or the time would pass before the run waits for it.
 */
#include <gtest/gtest.h>

#include "chat_fixture.h"
#include "services/messaging/messenger.h"
#include "state/conversations/multi_send_rules.h"

// Broadcasts to demo friends, whose sends stay local, so that the runs, the
// pause between recipients and the statuses play in virtual time.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using models::MultiSendStatus;

// Adds S-demo-1 to S-demo-3 as friends and makes the fixture's own peer a demo friend too.
class BroadcastTest : public MultiSendTest {
 protected:
  BroadcastTest() {
    peer_->demo = true;
    for (int i = 1; i <= 3; ++i) {
      const FriendPtr contact = addFriend(*account_, QStringLiteral("S-demo-%1").arg(i));
      contact->demo = true;
      demos_.append(contact);
    }
  }

  // Looks the job up afresh on each call, so it shows the present state of the run. The id must
  // belong to a job of the account, as the result is dereferenced at once.
  const models::MultiSend& job(const QString& id) { return *findMultiSend(*account_, id); }
  QList<MultiSendStatus> statuses(const QString& id) {
    QList<MultiSendStatus> all;
    for (const models::MultiSendTarget& target : job(id).targets) all.append(target.status);
    return all;
  }
  // Starts the broadcast's run; it goes on while the clock moves.
  QCoro::Task<void> started(const models::Broadcast& broadcast, QString text) {
    // Hands back the task without awaiting it. The run has then gone as far as its first
    // suspension, so the broadcast and its job are already in the account.
    return state().sendBroadcast(account_, broadcast, {.text = std::move(text)});
  }

  QList<FriendPtr> demos_;
};

TEST_F(BroadcastTest, ABroadcastKeepsItsFirstFiftyFriends) {
  QList<FriendPtr> friends;
  for (int i = 0; i < 60; ++i) friends.append(std::make_shared<models::Friend>(QStringLiteral("S-%1").arg(i)));
  const models::Broadcast broadcast = state().newBroadcast(friends);
  ASSERT_EQ(broadcast.sids.size(), 50);
  // The friends are numbered from 0, so the fiftieth kept is S-49 and S-50 to S-59 are dropped.
  EXPECT_EQ(broadcast.sids.back(), "S-49");
  // A new broadcast counts as read up to the moment it was made.
  EXPECT_EQ(broadcast.at, broadcast.readAt);
  // newBroadcast only builds the value; the account gets it when it is sent.
  EXPECT_TRUE(account_->broadcasts.isEmpty());
}

TEST_F(BroadcastTest, RecipientsAreServedInTurnWithThePauseAndOneWhoLeftFailsWithoutTraffic) {
  models::Broadcast broadcast = state().newBroadcast(demos_);
  // An id without a friend behind it, put second, so the targets are S-demo-1, S-gone, S-demo-2,
  // S-demo-3.
  broadcast.sids.insert(1, QStringLiteral("S-gone"));
  const Pending<> run = Pending<>::of(started(broadcast, "notice"));
  ASSERT_EQ(account_->broadcasts.size(), 1);
  const QString id = account_->multiSends.front().id;
  // Sending moves the read mark to the time of the job.
  EXPECT_EQ(account_->broadcasts.front().readAt, job(id).at);
  EXPECT_TRUE(job(id).running);

  // The first recipient is served at once, each further one after the pause.
  ASSERT_TRUE(until([&] { return gapsTaken_ == 1; }));
  EXPECT_EQ(statuses(id)[0], MultiSendStatus::sent);
  // One millisecond short of the pause the second recipient must still be waiting; the next
  // millisecond serves it.
  clock_.advance(gapMs - 1);
  EXPECT_EQ(statuses(id)[1], MultiSendStatus::pending);
  clock_.advance(1);
  ASSERT_TRUE(until([&] { return gapsTaken_ == 2; }));
  // The failed recipient has used a full pause of its own, and the run has gone on to the pause
  // before the third.
  EXPECT_EQ(statuses(id)[1], MultiSendStatus::failed);
  EXPECT_EQ(job(id).targets[1].error, "对方已不是好友");
  runToEnd(run.result());

  EXPECT_EQ(statuses(id), (QList{MultiSendStatus::sent, MultiSendStatus::failed, MultiSendStatus::sent,
                                 MultiSendStatus::sent}));
  EXPECT_FALSE(job(id).running);
  // One tone for the whole broadcast, though three copies went out.
  EXPECT_EQ(sound_.sentTones, 1);
  EXPECT_TRUE(http_.requests.empty());
  for (const FriendPtr& contact : demos_) {
    const ConversationPtr conversation = state().conversationWith(account_, contact);
    ASSERT_EQ(conversation->messages().size(), 1);
    // The broadcast's id in the notice field is what ties a message in a conversation to the
    // broadcast.
    EXPECT_EQ(conversation->messages()[0].notice(), broadcast.id);
    EXPECT_EQ(conversation->messages()[0].text(), "notice");
  }
  // An answer joins the time line after the job; the delivered copies do not.
  models::Message::Fields answer = incoming(9, "got it").fields();
  // Without this id the answer would be an ordinary private message and stay out of the time line.
  answer.notice = broadcast.id;
  // Puts the answer a second or more after the job, so the order of the two items is settled by
  // their times.
  clock_.advance(1'000);
  answer.at = models::timeFromMilliseconds(clock_.nowMs());
  state().conversationWith(account_, demos_[1])->messages().append(models::Message(answer));
  const QList<BroadcastItem> items = state().broadcastItems(*account_, account_->broadcasts.front());
  // An item holds either a job or a message with its contact. The copies delivered to the three
  // friends carry the same notice but are covered by the job.
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].job->id, id);
  EXPECT_EQ(items[1].message->text(), "got it");
  EXPECT_EQ(items[1].contact, demos_[1]);
}

TEST_F(BroadcastTest, ASecondBroadcastWaitsForTheFirstAndItsFirstRecipientForThePause) {
  const models::Broadcast first = state().newBroadcast({demos_[0], demos_[1]});
  const models::Broadcast second = state().newBroadcast({demos_[2]});
  const Pending<> one = Pending<>::of(started(first, "one"));
  const Pending<> two = Pending<>::of(started(second, "two"));
  // New jobs go to the front, so this is the second broadcast's job although the first is still
  // running.
  const QString secondId = account_->multiSends.front().id;
  // A job that only waits for its turn already counts as running.
  EXPECT_TRUE(job(secondId).running);

  ASSERT_TRUE(until([&] { return gapsTaken_ == 1; }));
  clock_.advance(gapMs);  // the first job's second recipient
  ASSERT_TRUE(until([&] { return one.isDone(); }));
  // The second job pauses before its first recipient too.
  ASSERT_TRUE(until([&] { return gapsTaken_ == 2; }));
  // gapsTaken_ is 2 here: one pause between the first job's two recipients and one before the
  // second job's only recipient.
  EXPECT_EQ(statuses(secondId).front(), MultiSendStatus::pending);
  clock_.advance(gapMs);
  runToEnd(two.result());
  EXPECT_EQ(statuses(secondId).front(), MultiSendStatus::sent);
  EXPECT_EQ(state().multiSendsRunning(), 0);
}

TEST_F(BroadcastTest, AnExpiredAttachmentFailsEveryRecipient) {
  MediaInfo media;
  media.kind = "image";
  // An expiry equal to the present second already counts as expired.
  media.expires = clock_.nowSeconds();
  const models::Broadcast broadcast = state().newBroadcast(demos_);
  runToEnd(state().sendBroadcast(account_, broadcast, {.media = media}));
  for (const models::MultiSendTarget& target : account_->multiSends.front().targets) {
    EXPECT_EQ(target.status, MultiSendStatus::failed);
    EXPECT_EQ(target.error, "文件已过期，请重新发送");
  }
}

TEST_F(BroadcastTest, AnAttachmentIsJudgedByTheRelaysClock) {
  // The device clock an hour ahead of the relay's.
  state().messenger()->relayClock().observe(clock_.nowSeconds() - 3600);
  MediaInfo media;
  media.kind = "image";
  // By the device clock this expires now, as in the test before, but by the relay's clock it has
  // 3600 seconds left, so it must go out.
  media.expires = clock_.nowSeconds();
  const models::Broadcast broadcast = state().newBroadcast({demos_.front()});
  runToEnd(state().sendBroadcast(account_, broadcast, {.media = media}));
  EXPECT_EQ(statuses(account_->multiSends.front().id), QList<MultiSendStatus>{MultiSendStatus::sent});
}

TEST_F(BroadcastTest, RetryingOneRecipientSendsOnlyToThem) {
  models::Broadcast broadcast = state().newBroadcast({});
  // newBroadcast takes friends, so ids that belong to none are set by hand; both targets then
  // fail.
  broadcast.sids = {"S-later-1", "S-later-2"};
  runToEnd(started(broadcast, "hello"));
  const QString id = account_->multiSends.front().id;
  EXPECT_EQ(statuses(id), (QList{MultiSendStatus::failed, MultiSendStatus::failed}));

  const FriendPtr later = addFriend(*account_, "S-later-2");
  later->demo = true;
  // The sid limits the retry to one target of the same job. S-later-1 keeps its failed status and
  // no new job is made.
  runToEnd(state().retryMultiSend(account_, id, QStringLiteral("S-later-2")));
  EXPECT_EQ(statuses(id), (QList{MultiSendStatus::failed, MultiSendStatus::sent}));
  EXPECT_EQ(state().conversationWith(account_, later)->messages().size(), 1);
}

TEST_F(BroadcastTest, ARunningBroadcastCannotBeDeletedAndAFinishedOneTakesItsNoticeThreads) {
  const models::Broadcast broadcast = state().newBroadcast({demos_[0]});
  QCoro::Task<void> run = started(broadcast, "hi");
  // Both deletions must come before runToEnd, while the job still runs; they are refused without
  // an error.
  state().deleteBroadcast(account_, broadcast.id);
  state().deleteMultiSend(account_, account_->multiSends.front().id);
  EXPECT_EQ(account_->broadcasts.size(), 1);
  EXPECT_EQ(account_->multiSends.size(), 1);
  runToEnd(std::move(run));

  const ConversationPtr conversation = state().conversationWith(account_, demos_[0]);
  conversation->messages().append(incoming(7));  // a private message stays
  state().deleteBroadcast(account_, broadcast.id);
  EXPECT_TRUE(account_->broadcasts.isEmpty());
  EXPECT_TRUE(account_->multiSends.isEmpty());
  // The account's lists are emptied at once, but the notice messages leave the conversation only
  // as the event loop turns, hence the wait.
  ASSERT_TRUE(until([&] { return conversation->messages().size() == 1; }));
  EXPECT_EQ(conversation->messages()[0].id(), idOf(7));
}

TEST_F(BroadcastTest, ReadingWithoutUnreadNoticesChangesNothing) {
  const models::Broadcast broadcast = state().newBroadcast({demos_[0]});
  // Added directly, without a send, as only the read mark is under test.
  account_->broadcasts.append(broadcast);
  clock_.advance(5'000);
  state().markBroadcastRead(*account_, broadcast.id);
  // Five seconds have passed, yet the mark stays because no conversation has unread notices of
  // this broadcast.
  EXPECT_EQ(account_->broadcasts.front().readAt, broadcast.readAt);

  // Two unread notices are enough to move the mark on, and reading clears the count with it.
  state().conversationWith(account_, demos_[0])->noticeUnread.insertOrAssign(broadcast.id, 2);
  state().markBroadcastRead(*account_, broadcast.id);
  EXPECT_GT(account_->broadcasts.front().readAt, broadcast.readAt);
  EXPECT_EQ(state().broadcastUnread(*account_, broadcast.id), 0);
}

TEST_F(BroadcastTest, AFriendStillExchangingKeysIsNotOffered) {
  EXPECT_EQ(AppState::multiSendBlocker(*demos_[0]), std::nullopt);
  models::Friend waiting(QStringLiteral("S-new"));
  // This friend also has nothing but a sid; the demo flag is what lets the other one through.
  EXPECT_EQ(AppState::multiSendBlocker(waiting), "正在和对方交换密钥");
}

TEST_F(BroadcastTest, ACardOrLocationGoesWithItsFallbackTextAndDropsTheLinkFlag) {
  LocationInfo place;
  place.lat = 39.9;
  place.lng = 116.4;
  const models::MultiSend located =
      state().newMultiSend(account_, demos_, {}, {.text = "ignored", .location = place, .link = true});
  // The location takes the place of the given text, so a link flag set for that text no longer
  // applies.
  EXPECT_FALSE(located.link);
  EXPECT_NE(located.text, "ignored");
  CardInfo card;
  card.sid = "S-card";
  card.nickname = "Card Owner";
  const models::MultiSend carded = state().newMultiSend(account_, demos_, {}, {.text = "ignored", .card = card});
  EXPECT_NE(carded.text, "ignored");
  // Unlike newBroadcast, newMultiSend adds its job to the account straight away.
  EXPECT_EQ(account_->multiSends.size(), 2);
}

}  // namespace
}  // namespace velaro::app::testing
