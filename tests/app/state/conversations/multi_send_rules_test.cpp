/*
 * Checks the rules for sending one message to many targets and for forwarding. The first half
 * covers when a failed send is tried again, which finished jobs are discarded and how failed
 * targets are reopened. The second half covers who receives a forward, which link token each
 * recipient gets and when an attachment is too old. Everything runs on values in memory; relay
 * failures are made up as exception pointers.
 */
#include "state/conversations/multi_send_rules.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "relay_client/relay_exception.h"
#include "state/conversations/forward_rules.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// retryAfter is in seconds, while the wait the rule returns is in milliseconds.
std::exception_ptr relayFailure(qint64 status, std::optional<qint64> retryAfter) {
  return std::make_exception_ptr(RelayException(status, QStringLiteral("limited"), {}, retryAfter));
}

// Attempts count from 1, and a wait is granted after the first and second, so a target gets at
// most three tries. Only status 429 qualifies; the 503 case fails although it carries a hint of 1
// s.
TEST(MultiSendRulesTest, OnlyShortRateLimitsAreWaitedOutTwice) {
  const struct {
    const char* name;
    std::exception_ptr failure;
    int attempt;
    std::optional<std::int64_t> waitMs;
  } cases[] = {
      {"asked for 10 s", relayFailure(429, 10), 1, 10'000},
      {"again after the second try", relayFailure(429, 10), 2, 10'000},
      {"not after the third", relayFailure(429, 10), 3, std::nullopt},
      {"60 s is still waited", relayFailure(429, 60), 1, 60'000},
      {"61 s fails at once", relayFailure(429, 61), 1, std::nullopt},
      {"no hint waits 5 s", relayFailure(429, std::nullopt), 1, 5'000},
      {"another status", relayFailure(503, 1), 1, std::nullopt},
      {"not a relay failure", std::make_exception_ptr(std::runtime_error("down")), 1, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(rateLimitRetryMs(c.failure, c.attempt), c.waitMs) << c.name;
}

models::MultiSend job(QString id, QString broadcast, bool running = false) {
  models::MultiSend made;
  made.id = std::move(id);
  made.broadcast = std::move(broadcast);
  made.running = running;
  return made;
}

TEST(MultiSendRulesTest, EachListKeepsItsNewestHundredAndNeverARunningOne) {
  QList<models::MultiSend> jobs;
  // Newest first: "b0" is the oldest of the broadcast, and it is running.
  for (int i = 100; i >= 0; --i) jobs.append(job(QStringLiteral("b%1").arg(i), QStringLiteral("b"), i == 0));
  jobs.append(job(QStringLiteral("plain"), {}));
  // The broadcast has 101 jobs, one too many. The oldest, "b0", is running and may not go, so "b1"
  // is removed in its place. That leaves b100 to b2 at indexes 0 to 98 and "b0" at 99. "plain"
  // belongs to another list and is not counted.
  capMultiSends(jobs, QStringLiteral("b"));
  EXPECT_EQ(jobs.size(), 101);
  EXPECT_EQ(jobs[99].id, "b0");
  EXPECT_FALSE(std::ranges::any_of(jobs, [](const auto& kept) { return kept.id == "b1"; }));
  EXPECT_EQ(jobs.back().id, "plain");
}

TEST(MultiSendRulesTest, RetryingOneSidLeavesTheOtherFailedTargets) {
  models::MultiSend made;
  for (const char* sid : {"a", "b", "c"})
    made.targets.append({.sid = sid, .status = models::MultiSendStatus::failed, .error = "x"});
  made.targets[2].status = models::MultiSendStatus::sent;
  EXPECT_TRUE(reopenFailedTargets(made, QStringLiteral("b")));
  EXPECT_EQ(made.targets[0].status, models::MultiSendStatus::failed);
  EXPECT_EQ(made.targets[1].status, models::MultiSendStatus::pending);
  EXPECT_TRUE(made.targets[1].error.isEmpty());
  // "c" was already sent, so there is nothing to reopen and the result is false. Without a SID all
  // failed targets reopen, here just "a", which together with "b" makes two pending.
  EXPECT_FALSE(reopenFailedTargets(made, QStringLiteral("c")));
  EXPECT_TRUE(reopenFailedTargets(made, std::nullopt));
  EXPECT_EQ(made.count(models::MultiSendStatus::pending), 2);
}

TEST(ForwardRulesTest, RecipientsComeOnceWithoutTheOwnSid) {
  const auto a = std::make_shared<models::Friend>(QStringLiteral("a"));
  const auto b = std::make_shared<models::Friend>(QStringLiteral("b"));
  const auto group = std::make_shared<models::Group>();
  group->members = {{.sid = "me"}, {.sid = "b"}, {.sid = "c"}};
  // Friends come first, then group members in their order. "b" is both and keeps its first place.
  EXPECT_EQ(forwardRecipients(QStringLiteral("me"), {a, b}, {group}), (QStringList{"a", "b", "c"}));
}

TEST(ForwardRulesTest, EachRecipientGetsItsOwnGrantedToken) {
  models::Message link(models::Message::Fields{
      .text = "https://docs.example/a",
      .link = true,
      .linkAuth = LinkAuthInfo{.token = "old", .exp = 5, .callback = "https://cb.example/h", .ext = "e"}});
  const ReshareGrant grant{.exp = 900, .tokens = {{"a", "token-a"}, {"b", "token-b"}}};
  // Token and expiry come from the grant, callback and ext from the original link. A recipient
  // missing from the grant gets nothing, never the old token.
  EXPECT_EQ(grantedTo(QStringLiteral("b"), grant, link),
            (LinkAuthInfo{.token = "token-b", .exp = 900, .callback = "https://cb.example/h", .ext = "e"}));
  EXPECT_EQ(grantedTo(QStringLiteral("c"), grant, link), std::nullopt);
  EXPECT_EQ(grantedTo(QStringLiteral("a"), std::nullopt, link), std::nullopt);
  EXPECT_TRUE(isReceivedAuthorisedLink(link));
}

TEST(ForwardRulesTest, AnAttachmentExpiresAtItsSecond) {
  MediaInfo media;
  // Without an expiry, or without media at all, nothing expires.
  EXPECT_FALSE(attachmentExpired(media, 1'000));
  media.expires = 1'000;
  EXPECT_FALSE(attachmentExpired(media, 999));
  EXPECT_TRUE(attachmentExpired(media, 1'000));
  EXPECT_FALSE(attachmentExpired(std::nullopt, 1'000));
}

}  // namespace
}  // namespace velaro::app
