/*
 * Checks the rules that decide what happens to marks, burning messages, sealed messages, call
 * logs, log repairs and link lists at their limits. The tests call free functions on small
 * hand-built values and pass the time in as an argument, so no clock, relay or disk is involved.
 * Many lists are filled by a loop that runs one step past the limit, which shows both the cap and
 * which entry makes room. Expected numbers sit right at a boundary, one step on either side, so
 * changing a comparison from "less than" to "at most" fails a test.
 */
#include <gtest/gtest.h>

#include "bindings/core_exceptions.h"
#include "models/friends.h"
#include "state/conversations/burn_rules.h"
#include "state/conversations/call_log_list.h"
#include "state/conversations/early_marks.h"
#include "state/conversations/link_lists.h"
#include "state/conversations/log_repairs.h"
#include "state/conversations/mark_times.h"
#include "state/conversations/pin_rules.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using models::Message;
using models::PinMark;
using models::Time;
using models::timeFromSeconds;

// In seconds; tests that work in milliseconds multiply it by 1000.
constexpr std::int64_t day = 86'400;

models::Conversation conversation() { return models::Conversation(std::make_shared<models::Friend>("peer")); }

TEST(EarlyMarks, OlderMarksAreDroppedWhenANewOneIsStored) {
  models::OrderedMap<QString, PinMark> early;
  const std::int64_t nowMs = 10 * day * 1000;
  // This lies exactly the keep time before now, so "old", one millisecond earlier, is just past it
  // and "edge" is right on it.
  const std::int64_t weekAgoMs = nowMs - earlyKeepSeconds * 1000;
  // An old mark is still stored; the next store drops it.
  EXPECT_TRUE(storeEarlyMark(early, "old", PinMark{.on = true, .ts = weekAgoMs - 1, .op = "a"}, nowMs));
  EXPECT_TRUE(storeEarlyMark(early, "edge", PinMark{.on = true, .ts = weekAgoMs, .op = "a"}, nowMs));
  EXPECT_FALSE(early.contains("old"));
  EXPECT_TRUE(early.contains("edge"));

  // The same timestamp and the same op change nothing, so a mark delivered twice keeps its first
  // state. With equal timestamps the greater op wins, which is why "b" replaces "a" below and
  // turns the mark off.
  EXPECT_FALSE(storeEarlyMark(early, "edge", PinMark{.on = false, .ts = weekAgoMs, .op = "a"}, nowMs));
  EXPECT_TRUE(early.find("edge")->on);
  EXPECT_TRUE(storeEarlyMark(early, "edge", PinMark{.on = false, .ts = weekAgoMs, .op = "b"}, nowMs));
  EXPECT_FALSE(early.find("edge")->on);
}

TEST(EarlyMarks, APeerCannotGrowThemWithoutBound) {
  const std::int64_t nowMs = 10 * day * 1000;
  models::OrderedMap<QString, models::EditMark> edits;
  models::OrderedMap<QString, std::int64_t> recalls;
  // Counting from 0 up to and including the limit stores one entry too many. All entries carry the
  // same time, so the one that goes is the first inserted, "0", and "1" becomes the front.
  for (int i = 0; i <= maxEarlyEntries; ++i) {
    const QString id = QString::number(i);
    storeEarlyMark(edits, id, models::EditMark{.text = "x", .ts = nowMs, .op = "a"}, nowMs);
    // Recalls are stored in seconds while edits use milliseconds, hence the division.
    storeEarlyRecall(recalls, id, nowMs / 1000);
  }
  EXPECT_EQ(edits.begin()->first, "1");  // the first stored made room
  EXPECT_EQ(recalls.begin()->first, "1");
  EXPECT_EQ(edits.size(), maxEarlyEntries);
  EXPECT_EQ(recalls.size(), maxEarlyEntries);

  models::Conversation thread = conversation();
  thread.messages().append(Message({.id = "present"}));
  // This reaction belongs to a message the thread holds, so it does not count against the limit
  // for unknown ids. That explains the limit plus one below: a full set of unknown ids and
  // "present", which stays although it was added first.
  thread.applyReaction("present", "OK", "peer", {.on = true, .ts = 1, .op = "a"});
  for (int i = 0; i <= maxEarlyEntries; ++i) {
    thread.applyReaction(QString::number(i), "OK", "peer", {.on = true, .ts = 1, .op = "a"});
    boundUnknownReactions(thread);
  }
  EXPECT_EQ(thread.reactions.size(), maxEarlyEntries + 1);
  EXPECT_TRUE(thread.reactions.contains("present"));
  EXPECT_FALSE(thread.reactions.contains("0"));
  EXPECT_TRUE(thread.reactions.contains(QString::number(maxEarlyEntries)));
}

TEST(EarlyMarks, ExpiredRecallsGoWhenANewOneIsStored) {
  models::OrderedMap<QString, std::int64_t> recalls;
  // The map holds the expiry, not the recall time: 1000 plus the keep time. One second before that
  // moment "a" survives the next store; at that very second it is dropped, while "b", stored
  // later, has nearly a whole keep time left.
  storeEarlyRecall(recalls, "a", 1000);
  EXPECT_EQ(*recalls.find("a"), 1000 + earlyKeepSeconds);
  storeEarlyRecall(recalls, "b", 1000 + earlyKeepSeconds - 1);
  EXPECT_TRUE(recalls.contains("a"));
  storeEarlyRecall(recalls, "c", 1000 + earlyKeepSeconds);
  EXPECT_FALSE(recalls.contains("a"));
  EXPECT_TRUE(recalls.contains("b"));
}

TEST(MarkTimes, RecallWindowAndEditsFromTheFuture) {
  // The message is dated 1,000,000 s, which is the 1,000,000,000 ms of atMs; the cases below are
  // offsets from it.
  const Message message({.id = "m", .at = timeFromSeconds(1'000'000)});
  const std::int64_t atMs = 1'000'000'000;
  struct Case {
    std::int64_t recallMs;
    std::int64_t nowMs;
    bool inWindow;
  };
  // A recall must come less than 87,000 s after the message. In the third case the recall is dated
  // 87,000 s after it but the local clock stands at 85,800 s, so the local time is used and it
  // still counts. In the last case the lead is exactly 600 s, the recall's own 87,000 s is used,
  // and it is too late.
  const Case cases[] = {
      {atMs + 86'999'000, atMs + 86'999'000, true},
      {atMs + 87'000'000, atMs + 87'000'000, false},
      // Dated 20 minutes ahead: measured at the local clock instead.
      {atMs + 87'000'000, atMs + 87'000'000 - 1'200'000, true},
      {atMs + 86'000'000, atMs + 86'000'000 - 1'200'000, true},
      // Up to 600 s ahead the recall's own time counts.
      {atMs + 87'000'000, atMs + 87'000'000 - 600'000, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(inRecallWindow(message, c.recallMs, c.nowMs), c.inWindow) << c.recallMs - atMs << " " << c.nowMs - atMs;
  }
  // A lead of exactly 600,000 ms is accepted; one millisecond more is too far.
  EXPECT_FALSE(tooFarAhead(1'600'000, 1'000'000));
  EXPECT_TRUE(tooFarAhead(1'600'001, 1'000'000));
}

TEST(BurnRules, WhenABurningMessageEnds) {
  const Time opened = timeFromSeconds(5000);
  MediaInfo voice;
  voice.kind = "audio";
  voice.duration_ms = 7000;
  // Without openedAt the countdown has not begun, so even ten days later the message is kept.
  const Message unopened({.id = "u", .burnTtl = 10});
  const Message text({.id = "t", .burnTtl = 10, .openedAt = opened});
  const Message voiceMessage({.id = "v", .media = voice, .burnTtl = 10, .openedAt = opened});
  const Message sent({.id = "s", .out = true, .at = timeFromSeconds(5000), .burnTtl = 10});
  struct Case {
    const Message* message;
    std::int64_t atSeconds;
    BurnStep step;
  };
  // Text opened at 5000 with a time of 10 s burns at 5010. The voice message gets its 7 s of
  // playing time on top: 5000 + 7 + 10 = 5017. The sent message, which has no opening time, ends a
  // day after it was sent, whatever its burnTtl.
  const Case cases[] = {
      {&unopened, 5000 + 10 * day, BurnStep::keep},
      {&text, 5009, BurnStep::arm},
      {&text, 5010, BurnStep::burnViewed},
      {&voiceMessage, 5016, BurnStep::arm},
      {&voiceMessage, 5017, BurnStep::burnViewed},
      {&sent, 5000 + day - 1, BurnStep::keep},
      {&sent, 5000 + day, BurnStep::burnExpired},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(burnStepAt(*c.message, timeFromSeconds(c.atSeconds)), c.step) << c.message->id().toStdString() << " "
                                                                             << c.atSeconds;
  }
  // No value means there is nothing to time. The voice message has 17,000 ms in all, of which
  // 1,500 have passed, leaving 15,500. For the text the end is long past, and the delay is 0
  // rather than negative.
  EXPECT_EQ(burnDelayMs(unopened, opened), std::nullopt);
  EXPECT_EQ(burnDelayMs(voiceMessage, opened + std::chrono::milliseconds(1500)), 15'500);
  EXPECT_EQ(burnDelayMs(text, timeFromSeconds(6000)), 0);
}

TEST(BurnRules, OneReceiptCarriesAtMostFiveHundredIdsInThreadOrder) {
  models::Conversation thread = conversation();
  // This one has a burn time but has not burned, so it must not appear among the receipts although
  // it comes first in the thread.
  thread.messages().append(Message({.id = "alive", .burnTtl = 10}));
  // Every burned message except "3" still owes a receipt. Skipping it shifts the later ids by one,
  // so index 3 holds "4" and the five hundredth id is "500" instead of "499". The remaining
  // pending ones do not fit in this batch.
  for (int i = 0; i < 600; ++i) {
    thread.messages().append(Message({.id = QString::number(i), .burnTtl = 10})
                               .toBurned(models::BurnEnd::viewed, /*receiptPending=*/i != 3));
  }
  const QList<QString> ids = pendingBurnReceipts(thread);
  ASSERT_EQ(ids.size(), maxBurnReceiptIds);
  EXPECT_EQ(ids.first(), "0");
  EXPECT_EQ(ids[3], "4");
  EXPECT_EQ(ids.last(), "500");
}

TEST(PinRules, OnlyTheCoresWrongPinCountsAsWrong) {
  // Both the exception class and its text have to match: another text in a CoreException is a
  // different failure, and the same text in another class does not come from the core.
  EXPECT_TRUE(isWrongPin(std::make_exception_ptr(CoreException("PIN 码不对"))));
  EXPECT_FALSE(isWrongPin(std::make_exception_ptr(CoreException("sealed content is malformed"))));
  EXPECT_FALSE(isWrongPin(std::make_exception_ptr(std::runtime_error("PIN 码不对"))));
}

TEST(PinRules, TheOpenedFormShowsTheSealedContentAndNothingElse) {
  MediaInfo photo;
  photo.kind = "image";
  photo.url = "https://relay/blob/1";
  const Message sealed({.id = "m",
                        .out = true,
                        .at = timeFromSeconds(9),
                        .burnTtl = 30,
                        .sealed = QByteArray("sealed"),
                        .pinHint = "hint",
                        .pinFails = 2,
                        .reply = "r",
                        .link = true});
  // Identity, direction, time, burn time, sealed bytes and hint carry over, while text and media
  // come from the opened content. The failure count starts again at 0, and the reply and link flag
  // of the sealed message are not taken along.
  const Message shown = revealedForm(sealed, PinOpened{.text = "secret", .media = photo});
  EXPECT_EQ(shown.id(), "m");
  EXPECT_TRUE(shown.out());
  EXPECT_EQ(shown.at(), timeFromSeconds(9));
  EXPECT_EQ(shown.text(), "secret");
  EXPECT_EQ(shown.media()->url, photo.url);
  EXPECT_EQ(shown.burnTtl(), 30);
  EXPECT_EQ(shown.sealed(), QByteArray("sealed"));
  EXPECT_EQ(shown.pinHint(), "hint");
  EXPECT_EQ(shown.pinFails(), 0);
  EXPECT_TRUE(shown.reply().isEmpty());
  EXPECT_FALSE(shown.link());
}

TEST(CallLogList, NewestFirstUniqueAndCapped) {
  QList<models::CallLog> logs;
  // Entries go in at the front, so after ids 0 to 300 the newest is "300" and "0" has dropped off
  // the end. Adding "300" again is refused and leaves the list as it is.
  for (int i = 0; i <= maxCallLogs; ++i) EXPECT_TRUE(addCallLogEntry(logs, {.id = QString::number(i)}));
  EXPECT_FALSE(addCallLogEntry(logs, {.id = "300"}));
  ASSERT_EQ(logs.size(), maxCallLogs);
  EXPECT_EQ(logs.first().id, "300");
  EXPECT_EQ(logs.last().id, "1");

  // The result tells whether anything was removed. A missing set means delete everything, which is
  // different from a set that matches nothing, and on an empty list it returns false.
  EXPECT_FALSE(deleteCallLogEntries(logs, QSet<QString>{"nothing"}));
  EXPECT_TRUE(deleteCallLogEntries(logs, QSet<QString>{"1", "2"}));
  EXPECT_EQ(logs.size(), maxCallLogs - 2);
  EXPECT_TRUE(deleteCallLogEntries(logs, std::nullopt));
  EXPECT_TRUE(logs.isEmpty());
  EXPECT_FALSE(deleteCallLogEntries(logs, std::nullopt));
}

TEST(LogRepairs, EachThreadOnceUntilRepairedAndGoneOnesForgotten) {
  // The account is built on a reference to the identity, so the identity is declared first and
  // destroyed last.
  auto identity = std::make_unique<models::MasterAccount>("m", SecretBytes::copyOf(QByteArray(32, 1)));
  auto account = std::make_shared<models::SubAccount>(SubAccountKeys{}, *identity);
  auto kept = std::make_shared<models::Conversation>(std::make_shared<models::Friend>("a"));
  auto dropped = std::make_shared<models::Conversation>(std::make_shared<models::Friend>("b"));
  LogRepairs repairs;
  repairs.mark(account, kept);
  repairs.mark(account, kept);
  repairs.mark(account, dropped);
  // The test held the only owning pointer, so the conversation is gone here. LogRepairs must not
  // keep a thread alive: pending() lists just the one left, and isEmpty() is true at the end
  // although done() was never called for this one.
  dropped.reset();
  ASSERT_EQ(repairs.pending().size(), 1);
  EXPECT_TRUE(repairs.needs(*kept));
  repairs.done(*kept);
  EXPECT_FALSE(repairs.needs(*kept));
  EXPECT_TRUE(repairs.isEmpty());
}

TEST(LinkLists, RootTokensAndPresetsAreNewestFirstUniqueAndCapped) {
  auto identity = std::make_unique<models::MasterAccount>("m", SecretBytes::copyOf(QByteArray(32, 1)));
  models::SubAccount account(SubAccountKeys{}, *identity);
  for (int i = 0; i <= maxRootTokens; ++i) {
    rememberRootToken(account, QString::number(i), std::chrono::milliseconds(1000 * i + 999));
  }
  // A known token moves to the front with its new lifetime instead of appearing twice. Token "0"
  // was pushed out by the cap, and its lifetime has to go with it or that map would grow on.
  rememberRootToken(account, "5", std::chrono::seconds(50));
  ASSERT_EQ(account.linkRootTokens.size(), maxRootTokens);
  EXPECT_EQ(account.linkRootTokens.first(), "5");
  EXPECT_EQ(account.linkRootTokens.count("5"), 1);
  EXPECT_FALSE(account.linkRootTokens.contains("0"));
  EXPECT_FALSE(account.linkTokenLifetimes.contains("0"));
  EXPECT_EQ(*account.linkTokenLifetimes.find("5"), 50);
  // "7" was stored with 7,999 ms, which becomes 7 and not 8.
  EXPECT_EQ(*account.linkTokenLifetimes.find("7"), 7);  // whole seconds, cut

  QList<models::LinkPreset> history;
  for (int i = 0; i <= maxLinkPresets; ++i) {
    rememberLinkPreset(history, {.url = QString::number(i)}, std::nullopt);
  }
  rememberLinkPreset(history, {.url = "3"}, std::nullopt);
  // The last argument names the preset being replaced: "4" goes and "new" comes to the front, so
  // the size stays at the limit and nothing else is pushed out.
  rememberLinkPreset(history, {.url = "new"}, models::LinkPreset{.url = "4"});
  ASSERT_EQ(history.size(), maxLinkPresets);
  EXPECT_EQ(history[0].url, "new");
  EXPECT_EQ(history[1].url, "3");
  EXPECT_FALSE(history.contains(models::LinkPreset{.url = "0"}));
  EXPECT_FALSE(history.contains(models::LinkPreset{.url = "4"}));
  EXPECT_TRUE(forgetLinkPreset(history, {.url = "3"}));
  EXPECT_FALSE(forgetLinkPreset(history, {.url = "3"}));
}

TEST(LinkLists, RecipientTokenIsTheHmacOfSidAndExpiry) {
  // Comparing with a fixed result pins the exact bytes fed into the HMAC; a different order or
  // formatting of SID and expiry would change all of it.
  EXPECT_EQ(linkGenToken("root-token", "SIDabc", 1'700'000'000).toHex(),
            "ea7a144fcc6eb9e6876cdfa4c724f233b46a420e24f936d27f2986edfe5efb86");
}

}  // namespace
}  // namespace velaro::app
