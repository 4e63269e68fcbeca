/*
 * Drives the group engine's sending through a scripted relay and a hand-moved clock. A send builds
 * its payload once it has an id, posts it at the group's epoch and, depending on the refusal,
 * posts again, waits for the group to catch up, or fails. Posts and self-update commits land in
 * the same request list, which the tests filter by path. The tests also cover the order of sends
 * within a group, the count that triggers a self-update, what a commit does to the stored state,
 * and how deletion and closing stop further work.
 */
#include <gtest/gtest.h>

#include "bindings/messaging.h"
#include "group_engine_fixture.h"
#include "relay_client/relay_exception.h"
#include "support/qt_await.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using messaging::GroupMessengerProbe;
using velaro::testing::TaskOutcome;

// A 409 that is followed by another answer must carry an epoch, because the test loop reads it
// without checking.
struct RelayAnswer {
  int status = 200;
  std::optional<qint64> currentEpoch;
};

// Each answer belongs to one post, so answers and postedEpochs have the same length. A case counts
// as sent when its last answer is a 200.
struct RetryCase {
  const char* name;
  std::vector<RelayAnswer> answers;
  std::vector<qint64> postedEpochs;
  bool sent;
};

class GroupSendTest : public GroupEngineTest {
 protected:
  QCoro::Task<QString> sendText(const QString& text) {
    const QString from = account->sid();
    // The builder owns copies of the sender and the text, because sendText is no coroutine and its
    // locals end when it returns the task. The id and time come in as arguments, which leaves the
    // choice of message id to the engine.
    messaging::GroupInnerBuilder build = [from, text](const QString& id, std::int64_t ts) {
      return encodeText({.header = {.id = id, .from = from, .fk_hash = {}, .gid = {}, .ts = ts}, .text = text,
                         .mentions = {}});
    };
    return engine->send(account, group, std::move(build));
  }
  // Keeps the order of the requests, so an index here is the number of the attempt. Commits are
  // left out.
  std::vector<nlohmann::json> posts() const {
    std::vector<nlohmann::json> out;
    for (std::size_t i = 0; i < http.requests.size(); ++i) {
      if (http.requests[i]->request.path.endsWith(QStringLiteral("/msg"))) out.push_back(body(i));
    }
    return out;
  }
  // Lets the waiting catch-up reach the epoch, as processing a commit would.
  void catchUpTo(std::int64_t epoch) {
    // The epoch moves only once a send is registered as waiting; moving it earlier would let the
    // send go on without testing its wait. Calling _changed is what tells the engine about the new
    // epoch.
    runUntil([&] { return GroupMessengerProbe::waiters(*engine, group->gid) > 0; });
    group->epoch = epoch;
    engine->_changed(*group);
  }
};

TEST_F(GroupSendTest, StaleEpochsAreRetriedAsTheRulesAllowUnderTheSameId) {
  // Two paths are easy to mix up. A 409 names the epoch to retry at and allows one retry, while a
  // 401 names none, so the send moves up one epoch at a time, 7, 8, 9. After a 401 retry a 409 no
  // longer earns another attempt.
  const std::vector<RetryCase> cases{
      {"409 with the relay's epoch: once more there", {{409, 8}, {200}}, {7, 8}, true},
      {"a second 409 is final", {{409, 8}, {409, 9}}, {7, 8}, false},
      {"409 without an epoch is final at once", {{409}}, {7}, false},
      {"401: on to the next epoch while catch-ups succeed", {{401}, {401}, {200}}, {7, 8, 9}, true},
      {"409 after a 401 retry is final", {{401}, {409, 9}}, {7, 8}, false},
      {"a 5xx may have been stored: the same bytes go again", {{503}, {200}}, {7, 7}, true},
      {"any other refusal is final", {{403}}, {7}, false},
  };
  for (const RetryCase& test : cases) {
    SCOPED_TRACE(test.name);
    http.requests.clear();
    // The cases share one fixture, so the request list and the epoch are put back before each;
    // otherwise the posts of earlier cases would be counted again.
    group->epoch = 7;
    TaskOutcome<QString> sending(sendText("hello"));
    for (const RelayAnswer& relayAnswer : test.answers) {
      // Taken before the answer goes out, since a 401 retry must wait for exactly one epoch above
      // the one that was refused.
      const qint64 before = group->epoch;
      answer(relayAnswer.status, relayAnswer.status == 200 ? QByteArray(R"({"seq":3})")
                                                           : refusal("stale", relayAnswer.currentEpoch));
      // Comparing addresses finds the last answer even when two answers hold equal values. After
      // the last one nothing waits for a catch-up, so catchUpTo would wait for a waiter that does
      // not come.
      const bool retried = &relayAnswer != &test.answers.back();
      if (retried && relayAnswer.status == 401) catchUpTo(before + 1);
      if (retried && relayAnswer.status == 409) catchUpTo(*relayAnswer.currentEpoch);
    }
    runUntil([&] { return sending.done(); });
    const auto posted = posts();
    ASSERT_EQ(posted.size(), test.postedEpochs.size());
    for (std::size_t i = 0; i < posted.size(); ++i) {
      EXPECT_EQ(posted[i]["epoch"], test.postedEpochs[i]);
      // Retries keep the first id, even when the message is posted again at another epoch.
      EXPECT_EQ(posted[i]["id"], posted[0]["id"]);
    }
    // Equal epochs mean the 5xx case. The relay may already hold the message, so the very same
    // ciphertext is repeated instead of encrypting anew.
    if (test.postedEpochs.size() == 2 && test.postedEpochs[0] == test.postedEpochs[1]) {
      EXPECT_EQ(posted[0]["data"], posted[1]["data"]);
    }
    if (test.sent) {
      EXPECT_EQ(sending.take().toStdString(), posted[0]["id"].get<std::string>());
    } else {
      EXPECT_THROW(sending.take(), RelayException);
    }
  }
}

TEST_F(GroupSendTest, ACatchUpThatNeverArrivesFailsTheSendAfterFifteenSeconds) {
  TaskOutcome<QString> sending(sendText("hello"));
  answer(401, refusal("unauthorized"));
  runUntil([&] { return GroupMessengerProbe::waiters(*engine, group->gid) > 0; });
  // The limit is exact: the send is still open at 14,999 ms and fails at 15,000. The clock moves
  // after the waiter is registered, so the whole span falls within the wait.
  clock.advance(14'999);
  EXPECT_FALSE(sending.done());
  clock.advance(1);
  runUntil([&] { return sending.done(); });
  try {
    sending.take();
    FAIL() << "the send went through";
  } catch (const StateError& failure) {
    // The caller gets a StateError asking to try again later, not the relay's 401.
    EXPECT_EQ(failure.message(), "群消息还没同步完，请稍后再试");
  }
}

TEST_F(GroupSendTest, SendsOfOneGroupArePostedOneAtATimeInCallOrderWhateverTheFirstGives) {
  TaskOutcome<QString> first(sendText("first"));
  TaskOutcome<QString> second(sendText("second"));
  runUntil([&] { return http.requests.size() == 1; });
  // The second waits for the first to end, even when it fails.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(http.requests.size(), 1u);
  answer(403, refusal("forbidden"));
  answer(200);
  runUntil([&] { return first.done() && second.done(); });
  // The first send's failure stays with the first caller; the second still goes out, under an id
  // of its own.
  EXPECT_THROW(first.take(), RelayException);
  const auto posted = posts();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(QString::fromStdString(posted[1]["id"].get<std::string>()), second.take());
  EXPECT_NE(posted[0]["id"], posted[1]["id"]);
}

TEST_F(GroupSendTest, TheHundredthContentSendStartsOneSelfUpdateAndSystemPayloadsNeverCount) {
  // Starts two short of the threshold. The nudge leaves 98, the retried text makes 99 and the next
  // text makes 100, which starts the commit.
  group->sentSinceUpdate = 98;
  TaskOutcome<QString> nudge(engine->sendNudge(account, group, b.keys.sid));
  answer(200);
  runUntil([&] { return nudge.done(); });
  EXPECT_EQ(group->sentSinceUpdate, 98);

  group->epoch = 7;
  TaskOutcome<QString> retried(sendText("99th, retried"));
  answer(409, refusal("stale", 8));
  catchUpTo(8);
  answer(200);
  runUntil([&] { return retried.done(); });
  EXPECT_EQ(group->sentSinceUpdate, 99) << "a retried send counts once";

  TaskOutcome<QString> hundredth(sendText("100th"));
  answer(200);
  runUntil([&] { return hundredth.done(); });
  const auto commits = [&] {
    return std::ranges::count_if(http.requests,
                                 [](const auto& p) { return p->request.path.endsWith(QStringLiteral("/commit")); });
  };
  // The commit is left unanswered here, so the self-update stays under way while the next trigger
  // arrives.
  runUntil([&] { return commits() == 1; });

  // While it runs, another trigger starts no second one.
  TaskOutcome<void> again(engine->_selfUpdate(account, group));
  runUntil([&] { return again.done(); });
  EXPECT_EQ(commits(), 1);
  // The refusal leaves the count at 100 instead of clearing it, so the threshold remains reached.
  answer(409, refusal("stale_epoch", group->epoch));
  runUntil([&] { return engine->idle(); });
  EXPECT_EQ(group->sentSinceUpdate, 100) << "refused: the next send tries again";
}

TEST_F(GroupSendTest, ARefusedCommitLeavesTheStateBlobAsItWasAndAnAcceptedOneIsMerged) {
  const QByteArray before = group->mls;
  group->sentSinceUpdate = 100;
  TaskOutcome<void> refused(engine->_selfUpdate(account, group));
  answer(409, refusal("stale_epoch", group->epoch));
  runUntil([&] { return refused.done(); });
  // A refused commit is not an error for the caller: the task ends without throwing, and the group
  // keeps its old state.
  refused.take();
  EXPECT_EQ(group->mls, before);
  // The stored row is compared as well as the group in memory, because a new state saved before
  // the relay accepted it would survive there.
  EXPECT_EQ(state.rows.value(group->gid).mls, before);
  EXPECT_EQ(group->sentSinceUpdate, 100) << "the next trigger tries again";

  const std::int64_t epoch = group->epoch;
  TaskOutcome<void> accepted(engine->_selfUpdate(account, group));
  answer(200, R"({"seq":4,"epoch":2})");
  runUntil([&] { return accepted.done(); });
  accepted.take();
  // Acceptance moves the epoch, clears the send count, stamps the update time and saves the new
  // state together. The seq from the relay's answer, 4, is not taken over.
  EXPECT_EQ(group->epoch, epoch + 1);
  EXPECT_EQ(group->sentSinceUpdate, 0);
  EXPECT_EQ(group->keyUpdatedAt, clock.nowSeconds());
  EXPECT_EQ(state.rows.value(group->gid).mls, group->mls);
  EXPECT_EQ(group->seq, 0) << "an own commit comes back through the queue";
}

TEST_F(GroupSendTest, ADeletedGroupsLockFailsAtOnceWithoutRunningTheAction) {
  // The deletion is already marked when the lock is requested, so the action must not even begin.
  group->dropped = true;
  bool ran = false;
  std::function<QCoro::Task<void>()> action = [&]() -> QCoro::Task<void> {
    ran = true;
    co_return;
  };
  TaskOutcome<void> locked(engine->_locked(group, std::move(action)));
  runUntil([&] { return locked.done(); });
  EXPECT_FALSE(ran);
  try {
    locked.take();
    FAIL() << "the action ran";
  } catch (const StateError& failure) {
    EXPECT_EQ(failure.message(), "这个群已删除");
  }
}

TEST_F(GroupSendTest, CloseWaitsForTheWorkUnderWayAndTakesNoMoreAfterIt) {
  const int savesBefore = state.groupSaves;
  TaskOutcome<QString> sending(sendText("last words"));
  // Closing is asked for while the send is still running. The send must finish first, including
  // its save of the group.
  TaskOutcome<void> closing(engine->close());
  // The send's encryption, a core call, runs first; then its post waits for the relay.
  runUntil([&] { return http.requests.size() == 1; });
  EXPECT_FALSE(closing.done());
  answer(200);
  runUntil([&] { return closing.done(); });
  ASSERT_TRUE(sending.done());
  EXPECT_FALSE(sending.take().isEmpty());
  EXPECT_EQ(state.groupSaves, savesBefore + 1);

  // Nothing new starts once closed: a frame is dropped, spawned work never runs.
  bool ran = false;
  engine->_spawn(QStringLiteral("late"), [&ran]() -> QCoro::Task<void> {
    ran = true;
    co_return;
  });
  const qsizetype held = group->messages().size();
  // The frame carries the next seq and a properly encrypted text from a member, so closing is the
  // reason it adds no message.
  engine->handleFrame(account->master().id, appItem(group->seq + 1, encryptBy(b, textInner(b, "too late"))));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  runUntil([&] { return engine->idle(); });
  EXPECT_FALSE(ran);
  EXPECT_EQ(group->messages().size(), held);
}

}  // namespace
}  // namespace velaro::app::testing
