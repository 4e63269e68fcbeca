/*
 * Tests the exchange in which one friend asks for a feed and the other answers with the moments
 * that friend may see. Requests are injected into A with askA(), the answers collect in the played
 * relay, and deliver(b_) hands them to B, whose stored feed is then checked. The fixture's clock
 * is moved by hand to reach the limits on asking, answering and reusing copies. Sending and
 * fetching finish on the event loop, so results are waited for with runUntil().
 */
#include <gtest/gtest.h>

#include "moment_fixture.h"
#include "support/log_capture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using models::Json;
using models::Moment;

class FeedServiceTest : public MomentTest {
 protected:
  moments::FeedService& feeds() { return state().feeds(); }
  FriendPtr aAtB() { return b_->friends[0]; }
  FriendPtr bAtA() { return a_->friends[0]; }
  // The entries of the last feed A sent to B.
  Json lastFeedToB() {
    // Searches from the newest message back, and gives a null Json when no feed is waiting for B.
    const QList<SentSystem> items = sentTo(b_->sid());
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
      if (item->kind == u"feed") return Json::parse(item->payload.toStdString());
    }
    return {};
  }
  // Counts feeds not yet delivered: deliver(b_) takes messages out of the relay's list, so the
  // count starts again after it.
  int feedsToB() {
    int count = 0;
    for (const SentSystem& item : sentTo(b_->sid())) count += item.kind == u"feed" ? 1 : 0;
    return count;
  }
  // Hands the request straight to A's service. B's own limit in request() is bypassed, which
  // leaves A's limit on answers as the one being tested.
  void askA() { deliverPayload(a_, b_->sid(), QByteArrayLiteral("{\"v\":1}"), QStringLiteral("feed_req")); }
};

TEST_F(FeedServiceTest, RequestsAreSentAtMostOnceAMinute) {
  await(feeds().request(b_, aAtB()));
  clock_.advance(59'000);
  await(feeds().request(b_, aAtB()));
  EXPECT_EQ(sentTo(a_->sid()).size(), 1);
  // 59 s plus 1 s is exactly one minute after the first request, so the attempt in between did not
  // restart the wait.
  clock_.advance(1'000);
  await(feeds().request(b_, aAtB()));
  EXPECT_EQ(sentTo(a_->sid()).size(), 2);
  EXPECT_EQ(b_->feeds.find(a_->sid())->req, clock_.nowSeconds());
}

TEST_F(FeedServiceTest, AnAnswerOffersWhatTheFriendMaySeeOnceEveryTenMinutes) {
  const Moment forB = await(moments().publish(a_, {}, false, QStringLiteral("for b"), {bAtA()}));
  await(moments().publish(a_, {}, false, QStringLiteral("for c"), {a_->friends[1]}));
  deliver(b_);
  // The delivery has to come first, because the condition dereferences what bCopy() finds.
  runUntil([&] { return bCopy(forB.id)->fetched; });
  askA();
  runUntil([&] { return feedsToB() == 1; });
  const Json feed = lastFeedToB();
  ASSERT_EQ(feed["m"].size(), 1U);
  EXPECT_EQ(feed["m"][0]["id"], forB.id.toStdString());

  clock_.advance(599'000);
  askA();
  // sendSystem() records a message one event loop turn late, so a wrongly sent feed gets the
  // chance to show up before the count.
  QCoreApplication::processEvents();
  EXPECT_EQ(feedsToB(), 1) << "asked again too soon";
  clock_.advance(1'000);
  askA();
  runUntil([&] { return feedsToB() == 2; });

  // B's copy comes from the moment it already holds, without a download.
  deliver(b_);
  const models::FriendFeed* atB = b_->feeds.find(a_->sid());
  ASSERT_EQ(atB->moments.size(), 1);
  EXPECT_TRUE(atB->moments[0].fetched);
  EXPECT_EQ(atB->moments[0].text, "for b");
  EXPECT_EQ(downloadsOf(forB.pointer.url), 1);
}

TEST_F(FeedServiceTest, AnOldMomentIsOfferedThroughACopyThatIsReusedWhileFresh) {
  giveDummyDeviceKeys(*a_);
  const Moment sent = await(moments().publish(a_, {picked(png())}, false, QStringLiteral("old"), {bAtA()}));
  clock_.advance(4LL * 86'400'000);
  askA();
  runUntil([&] { return feedsToB() == 1; });
  EXPECT_EQ(lastFeedToB()["m"][0]["p"]["url"], sent.pointer.url.toStdString()) << "4 days old: its own blob";

  // Six days have now passed since publishing. The played relay gives blobs seven days, so the
  // original is within a day of its expiry and a copy is offered instead.
  clock_.advance(2LL * 86'400'000);
  const int uploads = relay_.uploads;
  askA();
  runUntil([&] { return feedsToB() == 2; });
  EXPECT_EQ(relay_.uploads, uploads + 2) << "the media and the content were copied";
  const std::string copy = lastFeedToB()["m"][0]["p"]["url"];
  EXPECT_NE(copy, sent.pointer.url.toStdString());
  ASSERT_TRUE(a_->moments[0].feedPointer);

  // 600 s is the least gap between two answers; the copy is still fresh, so the third feed repeats
  // its address.
  clock_.advance(600'000);
  askA();
  runUntil([&] { return feedsToB() == 3; });
  EXPECT_EQ(relay_.uploads, uploads + 2) << "the copy is reused";
  EXPECT_EQ(lastFeedToB()["m"][0]["p"]["url"], copy);

  // The friend fetches the moment from the copy.
  deliver(b_);
  runUntil([&] {
    const models::FriendFeed* atB = b_->feeds.find(a_->sid());
    return atB && !atB->moments.isEmpty() && atB->moments[0].fetched;
  });
  EXPECT_EQ(b_->feeds.find(a_->sid())->moments[0].media.size(), 1);
}

TEST_F(FeedServiceTest, AReceivedFeedKeepsItsFirstEntriesAndABadOneChangesNothing) {
  const Moment sent = await(moments().publish(a_, {}, false, QStringLiteral("x"), {bAtA()}));
  Json entries = Json::array();
  for (int i = 0; i < 40; ++i) {
    entries.push_back({{"id", QStringLiteral("m%1").arg(i).toStdString()},
                       {"at", i},
                       {"p", models::MomentPointer::toJson(sent.pointer)}});
  }
  entries.push_back({{"id", ""}, {"at", 1}, {"p", models::MomentPointer::toJson(sent.pointer)}});
  const Json feed{{"v", 1}, {"m", entries}, {"n", Json::array()}};
  EXPECT_TRUE(deliverPayload(b_, a_->sid(), QByteArray::fromStdString(feed.dump()), QStringLiteral("feed")));
  const models::FriendFeed* atB = b_->feeds.find(a_->sid());
  ASSERT_EQ(atB->moments.size(), 30);
  // The limit applies in the order received, before sorting: m0 to m29 stay, m30 to m39 are
  // dropped although newer, and m29 has the highest time among those kept.
  EXPECT_EQ(atB->moments[0].id, "m29") << "newest first";
  // Their content does not match their ids: each is marked gone.
  runUntil([&] { return std::ranges::all_of(b_->feeds.find(a_->sid())->moments, [](const Moment& m) { return m.gone; }); });

  // The capture has to exist before the bad payload arrives. The handler still returns true for
  // it, so the log line and the unchanged count are what show the rejection.
  velaro::testing::LogCapture log;
  EXPECT_TRUE(deliverPayload(b_, a_->sid(), QByteArrayLiteral("{not json"), QStringLiteral("feed")));
  EXPECT_TRUE(log.lines().contains("[relay]   bad feed payload"));
  EXPECT_EQ(b_->feeds.find(a_->sid())->moments.size(), 30);

  // Both survive a restart.
  reloadAccounts();
  // The feed is looked up again because reloadAccounts() points b_ at the newly loaded account;
  // atB belongs to the earlier one.
  EXPECT_EQ(b_->feeds.find(a_->sid())->moments.size(), 30);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
