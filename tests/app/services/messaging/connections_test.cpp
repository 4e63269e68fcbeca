/*
 * Drives the messenger through login, refusal, suspension and shutdown, with HTTP, sockets and
 * clock all played by the fixture. A test resumes accounts, which checks each one's bundle over
 * HTTP and then opens a socket; openAndChallenge brings that socket to the point where the auth
 * frame is sent, and readyFrame supplies the relay's verdict for each SID. Retries and reconnects
 * happen only as the test advances the clock, so waits are exact. The results are read from the
 * frames on the fake link, the HTTP request count, the account's flags and the log.
 */
#include <gtest/gtest.h>

#include "bindings/messaging.h"
#include "messaging_fixture.h"
#include "support/qt_await.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using velaro::testing::LogCapture;
using Json = nlohmann::json;

// Accepted SIDs go into subs and refused ones into failed with their code; one frame can carry
// both.
Json readyFrame(const std::vector<std::string>& accepted, const std::vector<std::pair<std::string, std::string>>& failed = {}) {
  Json subs = Json::array();
  for (const auto& sid : accepted) subs.push_back({{"sid", sid}});
  Json refused = Json::array();
  for (const auto& [sid, code] : failed) refused.push_back({{"sid", sid}, {"code", code}});
  return {{"type", "ready"}, {"subs", subs}, {"failed", refused}};
}

TEST_F(MessengerTest, ResumeChecksTheBundleLogsInAndRunsMaintenance) {
  auto& identity = state.addIdentity("identity-1");
  auto account = state.addAccount(identity, "sidAAAAAAAAAAAA");
  resumeOwn(account);

  EXPECT_EQ(http.requests[0]->request.path, "/v1/sidAAAAAAAAAAAA/bundle");
  FakeLink& link = openAndChallenge();
  EXPECT_EQ(authSids(link), std::vector<std::string>{"sidAAAAAAAAAAAA"});
  const auto entry = link.framesOf("auth")[0]["subs"][0];
  EXPECT_EQ(entry["ts"], clock.nowSeconds());
  // 64 bytes are 512 bits, at six bits a character 85.3, so 86 characters without padding.
  EXPECT_EQ(entry["sig"].get<std::string>().size(), 86u);  // an Ed25519 signature in base64url
  link.receive(readyFrame({"sidAAAAAAAAAAAA"}));
  EXPECT_TRUE(messenger.isConnected("identity-1"));
  EXPECT_TRUE(messenger.anyConnected());
  EXPECT_GT(state.notified, 0);
  EXPECT_EQ(maintenance.maintained, std::vector<QString>{"sidAAAAAAAAAAAA"});
  // The clock counts milliseconds here, so this is one full day.
  clock.advance(86'400'000);
  EXPECT_EQ(maintenance.allRuns, 1);
}

TEST_F(MessengerTest, ResumeWithoutDeviceKeysDoesNothing) {
  auto& identity = state.addIdentity("identity-1");
  auto account = state.addAccount(identity, "sidA", false);
  await(messenger.resume(account));
  EXPECT_TRUE(http.requests.empty());
  EXPECT_TRUE(connector.links.empty());
  EXPECT_TRUE(maintenance.maintained.empty());
}

TEST_F(MessengerTest, ResumeUploadsAMissingBundleAndMarksAForeignOneInUseElsewhere) {
  auto& identity = state.addIdentity("identity-1");
  auto missing = state.addAccount(identity, "sidA");
  auto taken = state.addAccount(identity, "sidB");
  // From here on a bundle found for sidB is judged to belong to another device, while sidA has
  // none at the relay at all.
  bundles.foreign = {"sidB"};
  scriptBundle(false);
  await(messenger.resume(missing));
  EXPECT_EQ(bundles.uploads, std::vector<QString>{"sidA"});
  scriptBundle(true);
  await(messenger.resume(taken));
  EXPECT_TRUE(taken->inUseElsewhere());
  EXPECT_EQ(state.dirtied, 1);
  EXPECT_FALSE(messenger.expectsConnection(*taken));

  // Both accounts belong to one identity and share its socket, but the one marked in use elsewhere
  // is left out of the login.
  FakeLink& link = openAndChallenge();
  EXPECT_EQ(authSids(link), std::vector<std::string>{"sidA"});
}

TEST_F(MessengerTest, ABundleCheckThatFailsIsLoggedAndTheLoginGoesOn) {
  LogCapture log;
  auto& identity = state.addIdentity("identity-1");
  auto account = state.addAccount(identity, "sidA");
  // The bundle request gets a 503. That says nothing about who owns the bundle, so it must not
  // keep the account from logging in.
  http.scripted.push_back({503, "", {}});
  await(messenger.resume(account));
  EXPECT_TRUE(log.lines().contains("[relay] resume sidA bundle check failed: RelayException: "));
  EXPECT_EQ(connector.links.size(), 1u);
}

TEST_F(MessengerTest, OneLoginPerSidAndClosingTheLastOfItReconnectsWithoutIt) {
  auto& identity = state.addIdentity("identity-1");
  auto first = state.addAccount(identity, "sidA");
  auto second = state.addAccount(identity, "sidA");
  auto other = state.addAccount(identity, "sidB");
  // The second account gets a device built from a copy of its own seed under the same SID, so two
  // accounts stand behind one subscription.
  second->setDevice(newDeviceKeys({.ik_seed = SecretBytes::copyOf(second->keys.ik_seed.view()), .sid = "sidA", .created = 1}));
  resumeOwn(first);
  resumeOwn(second);
  resumeOwn(other);
  FakeLink& link = openAndChallenge();
  // Three accounts were resumed, yet sidA is sent once.
  EXPECT_EQ(authSids(link), (std::vector<std::string>{"sidA", "sidB"}));
  link.receive(readyFrame({"sidA", "sidB"}));

  first->closed = true;
  messenger.dropAccount(*first);
  // Advancing by zero runs the work dropAccount left due without moving the time.
  clock.advance(0);
  EXPECT_TRUE(link.open);  // the SID stays for the second sub-account

  second->closed = true;
  messenger.dropAccount(*second);
  clock.advance(0);
  // No open account uses sidA any more. The socket is closed and a new one logs in with the
  // remaining SIDs, rather than sidA being taken off the running connection.
  EXPECT_FALSE(link.open);
  ASSERT_EQ(connector.links.size(), 2u);
  EXPECT_EQ(authSids(openAndChallenge()), std::vector<std::string>{"sidB"});

  other->closed = true;
  messenger.dropAccount(*other);
  clock.advance(0);
  // With no account left there is nothing to subscribe, so the challenge is answered by closing
  // instead of an empty auth. The identity's group link still exists and is idle, unlike after
  // offlineIdentity, where it is gone.
  FakeLink& empty = openAndChallenge();
  EXPECT_TRUE(empty.framesOf("auth").empty());
  EXPECT_FALSE(empty.open);
  EXPECT_TRUE(messenger.groupLinkOf("identity-1")->isIdle());
}

// What each refusal of a SID leads to, with the relay's bundle for the
// own-bundle check where the refusal asks for one.
TEST_F(MessengerTest, EachRefusalHasItsReaction) {
  struct Case {
    std::string code;
    std::optional<bool> bundle;  // none: the check is not expected; true: own; false: missing
    bool foreign;
    bool notFound;
    bool inUseElsewhere;
    bool resubscribes;
  };
  // The code alone does not decide for unauthorized and replaced. An own bundle at the relay leads
  // to a new subscription, a foreign one to the in-use mark, and a missing one, tried with
  // unauthorized, to the not_found error.
  const std::vector<Case> cases = {
      {"not_found", std::nullopt, false, true, false, false},
      {"rate_limited", std::nullopt, false, false, false, true},
      {"internal", std::nullopt, false, false, false, true},
      {"unauthorized", true, false, false, false, true},
      {"unauthorized", false, false, true, false, false},
      {"unauthorized", true, true, false, true, false},
      {"replaced", true, false, false, false, true},
      {"replaced", true, true, false, true, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A fresh SID and identity for each case keep sockets, errors and waits of earlier cases out
    // of this one. The first case uses sid-0 with identity-1, since n is raised in between.
    const std::string sid = "sid-" + std::to_string(n++);
    const QString qsid = QString::fromStdString(sid);
    auto& identity = state.addIdentity(QString("identity-%1").arg(n));
    auto account = state.addAccount(identity, qsid);
    resumeOwn(account);
    FakeLink& link = openAndChallenge();
    // Set only after the login, because resume makes a bundle check of its own that has to find
    // the bundle ours.
    if (c.foreign) bundles.foreign.insert(qsid);
    if (c.bundle) scriptBundle(*c.bundle);
    // Counted after the login too, so the difference below is the check made for the refusal and
    // nothing else.
    const std::size_t requests = http.requests.size();
    link.receive(readyFrame({}, {{sid, c.code}}));
    clock.advance(0);
    EXPECT_EQ(http.requests.size(), requests + (c.bundle ? 1 : 0)) << c.code;
    EXPECT_EQ(account->relayError() == QString("not_found"), c.notFound) << c.code;
    EXPECT_EQ(account->inUseElsewhere(), c.inUseElsewhere) << c.code;
    // Long enough for the first resubscription, whose wait is 5 s after a rate limit.
    clock.advance(7'500);
    EXPECT_EQ(link.framesOf("sub_add").size(), c.resubscribes ? 1u : 0u) << c.code;
  }
}

TEST_F(MessengerTest, AReplacedLoginHeldByAnotherIdentityIsOnlyLogged) {
  LogCapture log;
  auto& mine = state.addIdentity("identity-1");
  auto& theirs = state.addIdentity("identity-2");
  auto account = state.addAccount(mine, "sidAAAAAAAAAA");
  // This account is never resumed; that it exists under another identity is enough for the refusal
  // to be put down to it.
  state.addAccount(theirs, "sidAAAAAAAAAA");
  resumeOwn(account);
  FakeLink& link = openAndChallenge();
  const std::size_t requests = http.requests.size();
  link.receive({{"type", "error"}, {"code", "replaced"}, {"sid", "sidAAAAAAAAAA"}});
  // Ten minutes would bring out a delayed bundle check or resubscription. Taking the SID back here
  // would only make the two identities replace each other in turn.
  clock.advance(600'000);
  EXPECT_EQ(http.requests.size(), requests);
  EXPECT_TRUE(link.framesOf("sub_add").empty());
  EXPECT_TRUE(log.lines().contains("[relay] sidAAAAA: also subscribed by another identity on this device, ignored"));
}

TEST_F(MessengerTest, RepeatedRateLimitsResubscribeLaterEachTimeUntilAReadyAcceptsTheSid) {
  LogCapture log;
  auto& identity = state.addIdentity("identity-1");
  auto account = state.addAccount(identity, "sidA");
  resumeOwn(account);
  FakeLink& link = openAndChallenge();
  // The relay answers a frame a minute, so the connection stays alive.
  const auto keepAlive = [&](qint64 ms) {
    // Steps of at most a minute, each followed by a pong: 300,000 ms becomes five of them.
    for (; ms > 0; ms -= 60'000) {
      clock.advance(std::min<qint64>(ms, 60'000));
      link.receive({{"type", "pong"}});
    }
  };
  QStringList waits;
  for (int i = 0; i < 8; ++i) {
    link.receive(readyFrame({}, {{"sidA", "rate_limited"}}));
    // Read right after the refusal, while the wait is still the newest log line.
    waits.push_back(log.lines().back());
    // As long as the longest wait, so every round sends its sub_add before the next refusal
    // arrives.
    keepAlive(300'000);
  }
  // The wait doubles from 5 s; the seventh would be 320 s and is held at 300 s.
  EXPECT_EQ(waits, QStringList({"[relay] resubscribe sidA in 5s", "[relay] resubscribe sidA in 10s",
                                "[relay] resubscribe sidA in 20s", "[relay] resubscribe sidA in 40s",
                                "[relay] resubscribe sidA in 80s", "[relay] resubscribe sidA in 160s",
                                "[relay] resubscribe sidA in 300s", "[relay] resubscribe sidA in 300s"}));
  EXPECT_EQ(link.framesOf("sub_add").size(), 8u);
  link.receive(readyFrame({"sidA"}));
  // The accepted SID starts over, so this refusal waits 5 s again and not 300 s.
  link.receive(readyFrame({}, {{"sidA", "rate_limited"}}));
  EXPECT_EQ(log.lines().back(), "[relay] resubscribe sidA in 5s");
}

TEST_F(MessengerTest, ANotFoundSidIsLeftOutOfTheNextLoginAndAReadyClearsAnError) {
  auto& identity = state.addIdentity("identity-1");
  auto gone = state.addAccount(identity, "sidA");
  auto kept = state.addAccount(identity, "sidB");
  resumeOwn(gone);
  resumeOwn(kept);
  FakeLink& link = openAndChallenge();
  link.receive(readyFrame({"sidB"}, {{"sidA", "not_found"}}));
  EXPECT_EQ(gone->relayError(), QString("not_found"));
  // 1006 is the WebSocket code for a connection lost without a close frame. The messenger
  // reconnects by itself within the second that follows.
  link.closeFromRelay(1006);
  clock.advance(1'000);
  EXPECT_EQ(authSids(openAndChallenge()), std::vector<std::string>{"sidB"});

  // Set by hand to show that a ready naming the SID clears an error other than not_found as well.
  kept->setRelayError(QString("other"));
  connector.last().receive(readyFrame({"sidB"}));
  EXPECT_EQ(kept->relayError(), std::nullopt);
}

TEST_F(MessengerTest, SuspendFlushesAndClosesOnceAndWakeReconnects) {
  LogCapture log;
  auto& identity = state.addIdentity("identity-1");
  auto account = state.addAccount(identity, "sidA");
  resumeOwn(account);
  FakeLink& link = openAndChallenge();
  link.receive(readyFrame({"sidA"}));

  messenger.retryNow();
  EXPECT_EQ(link.framesOf("ping").size(), 1u);  // not in background: a wake ping
  await(messenger.suspend());
  // The second call finds the messenger suspended already, so the inbox is flushed and the line
  // logged only once.
  await(messenger.suspend());
  EXPECT_EQ(inbox.flushes, 1);
  EXPECT_FALSE(link.open);
  EXPECT_EQ(log.lines().count("[relay] WS suspended (app in background)"), 1);
  EXPECT_FALSE(messenger.expectsConnection(*account));
  // While suspended, neither a retry nor ten minutes of timers may open a socket; only wake does.
  messenger.retryNow();
  clock.advance(600'000);
  EXPECT_EQ(connector.links.size(), 1u);

  messenger.wake();
  // The new link is there without the clock having moved: waking does not wait for a reconnect
  // delay.
  ASSERT_EQ(connector.links.size(), 2u);
  EXPECT_EQ(authSids(openAndChallenge()), std::vector<std::string>{"sidA"});
  EXPECT_TRUE(messenger.expectsConnection(*account));
}

TEST_F(MessengerTest, AnIdentityGoingOfflineLosesItsSocketAndItsTimers) {
  auto& identity = state.addIdentity("identity-1");
  auto account = state.addAccount(identity, "sidA");
  await(messenger.offlineIdentity("identity-1"));  // without a socket
  EXPECT_TRUE(messenger.isOffline("identity-1"));

  // Resuming an account is what takes its identity out of the offline state.
  resumeOwn(account);
  EXPECT_FALSE(messenger.isOffline("identity-1"));
  FakeLink& link = openAndChallenge();
  // Leaves a resubscription pending, so that going offline has a timer to cancel.
  link.receive(readyFrame({}, {{"sidA", "rate_limited"}}));
  await(messenger.offlineIdentity("identity-1"));
  EXPECT_FALSE(link.open);
  EXPECT_EQ(messenger.groupLinkOf("identity-1"), nullptr);
  // An hour is well past that wait and any reconnect delay, so a timer left behind would show up
  // as a frame or a second link.
  clock.advance(3'600'000);
  EXPECT_EQ(connector.links.size(), 1u);
  EXPECT_TRUE(link.framesOf("sub_add").empty());
}

TEST_F(MessengerTest, MsgFramesOfAllIdentitiesAreHandledInArrivalOrder) {
  auto& first = state.addIdentity("identity-1");
  auto& second = state.addIdentity("identity-2");
  resumeOwn(state.addAccount(first, "sidA"));
  FakeLink& one = openAndChallenge();
  resumeOwn(state.addAccount(second, "sidB"));
  FakeLink& two = openAndChallenge();
  one.receive({{"type", "msg"}, {"to", "sidA"}, {"id", "1"}});
  two.receive({{"type", "msg"}, {"to", "sidB"}, {"id", "2"}});
  one.receive({{"type", "msg"}, {"to", "sidA"}, {"id", "3"}});
  // The frames are only due here, after all three have arrived. Handling them socket by socket
  // would give 1, 3, 2.
  clock.advance(0);
  EXPECT_EQ(inbox.handled, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(MessengerTest, CheckMovedAwayTellsAForeignBundleFromOurs) {
  auto& identity = state.addIdentity("identity-1");
  auto account = state.addAccount(identity, "sidA");
  scriptBundle(true);
  EXPECT_FALSE(await(messenger.checkMovedAway(account)));
  bundles.foreign = {"sidA"};
  scriptBundle(true);
  EXPECT_TRUE(await(messenger.checkMovedAway(account)));
  EXPECT_TRUE(account->inUseElsewhere());
  // The account is marked by now, so the answer comes without asking the relay; the request count
  // stays at two.
  EXPECT_TRUE(await(messenger.checkMovedAway(account)));
  EXPECT_EQ(http.requests.size(), 2u);
}

}  // namespace
}  // namespace velaro::app::testing
