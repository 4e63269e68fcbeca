/*
 * Checks the functions that turn a call and the current time into the words and times the user
 * reads. The calls are plain values built by two helpers, and the time is a constant, so neither a
 * page nor a clock is needed. Most tests walk a table of cases and name the failing one in the
 * message.
 */
#include "call_screens/call_texts.h"

#include <gtest/gtest.h>

namespace velaro::app::calls {
namespace VELARO_FILE_SCOPE {

// Milliseconds, that is 10,000 s, which leaves room for the longest call below (75:03, or 4503 s)
// to have begun after zero.
constexpr qint64 kNow = 10'000'000;

CallInfo callIn(CallPhase phase, bool outgoing = true) {
  return {.callId = "c1", .accountSid = "me", .peerSid = "peer", .outgoing = outgoing, .phase = phase};
}

// Puts the start that many seconds before kNow. A negative count puts it in the future, which the
// talk time test uses.
CallInfo connectedSecondsAgo(CallPhase phase, qint64 seconds) {
  CallInfo call = callIn(phase);
  call.connectedAt = models::timeFromMilliseconds(kNow - seconds * 1000);
  return call;
}

// The talk time shows only in the active case: the reconnecting call has a start too, but its
// notice takes the place of the time.
TEST(CallStatusText, EachPhaseHasItsText) {
  CallInfo video = callIn(CallPhase::ringing, false);
  video.video = true;
  CallInfo declined = callIn(CallPhase::ended, false);
  declined.endReason = CallEndReason::decline;
  struct Case {
    const char* name;
    std::optional<CallInfo> call;
    QString text;
  };
  const Case cases[] = {
      {"no call yet", std::nullopt, "正在呼叫…"},
      {"calling out", callIn(CallPhase::outgoing), "正在呼叫…"},
      {"a voice call rings", callIn(CallPhase::ringing, false), "语音来电"},
      {"a video call rings", video, "视频来电"},
      {"connecting", callIn(CallPhase::connecting), "正在接通…"},
      {"talking", connectedSecondsAgo(CallPhase::active, 75 * 60 + 3), "75:03"},
      {"reconnecting", connectedSecondsAgo(CallPhase::reconnecting, 7), "网络不稳定，正在重连…"},
      {"ended", declined, "已拒绝来电"},
  };
  for (const Case& c : cases) EXPECT_EQ(callStatusText(c.call, kNow), c.text) << c.name;
}

// Who placed the call decides the text: a declined or unanswered call reads the same to the
// caller, but the callee sees which it was. Without a reason the text is that of a normal hang-up.
TEST(CallEndText, TheCallerAndTheCalleeReadTheirOwnSide) {
  struct Case {
    std::optional<CallEndReason> reason;
    QString caller;
    QString callee;
  };
  const Case cases[] = {
      {CallEndReason::decline, "对方未接通", "已拒绝来电"}, {CallEndReason::timeout, "对方未接通", "来电未接听"},
      {CallEndReason::busy, "对方正忙", "对方正忙"},       {CallEndReason::cancel, "呼叫已取消", "对方已取消"},
      {CallEndReason::failed, "连接失败", "连接失败"},     {CallEndReason::hangup, "通话已结束", "通话已结束"},
      {std::nullopt, "通话已结束", "通话已结束"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(callEndText(c.reason, true), c.caller);
    EXPECT_EQ(callEndText(c.reason, false), c.callee);
  }
}

TEST(CallTalkTime, CountsWholeSecondsWithoutAnHourField) {
  struct Case {
    qint64 seconds;
    QString text;
  };
  // Minutes run on past 59, so 3600 s read 60:00. A start 30 s in the future gives 0:00, not a
  // negative time.
  const Case cases[] = {{0, "0:00"}, {7, "0:07"}, {59 * 60 + 59, "59:59"}, {60 * 60, "60:00"}, {-30, "0:00"}};
  for (const Case& c : cases) {
    EXPECT_EQ(callTalkTime(connectedSecondsAgo(CallPhase::active, c.seconds), kNow), c.text) << c.seconds;
  }
  CallInfo halfSecond = callIn(CallPhase::active);
  halfSecond.connectedAt = models::timeFromMilliseconds(kNow - 1'900);
  EXPECT_EQ(callTalkTime(halfSecond, kNow), "0:01") << "a started second does not count";
  EXPECT_EQ(callTalkTime(callIn(CallPhase::active), kNow), "0:00") << "not connected yet";
}

TEST(FormatCallTimer, MinutesAndSecondsThenHours) {
  struct Case {
    qint64 seconds;
    QString text;
  };
  // Unlike the talk time, minutes have two digits and hours appear from 3600 s on: 3725 = 3600 + 2
  // * 60 + 5 reads 1:02:05.
  const Case cases[] = {{-5, "00:00"},   {0, "00:00"},       {65, "01:05"},
                        {3599, "59:59"}, {3600, "1:00:00"}, {3725, "1:02:05"}, {36'000 + 61, "10:01:01"}};
  for (const Case& c : cases) EXPECT_EQ(formatCallTimer(c.seconds), c.text) << c.seconds;
}

TEST(CallBubbleLabel, WaitsUntilTheCallRunsThenShowsItsTime) {
  struct Case {
    const char* name;
    CallInfo call;
    QString label;
  };
  // A time needs both a start and a phase that is active or reconnecting; if either is missing,
  // the label says that the call is waiting for an answer.
  const Case cases[] = {
      {"calling out", callIn(CallPhase::outgoing), "等待接听"},
      {"connecting, connected before", connectedSecondsAgo(CallPhase::connecting, 5), "等待接听"},
      {"active but not yet connected", callIn(CallPhase::active), "等待接听"},
      {"active", connectedSecondsAgo(CallPhase::active, 3725), "1:02:05"},
      {"reconnecting", connectedSecondsAgo(CallPhase::reconnecting, 65), "01:05"},
  };
  for (const Case& c : cases) EXPECT_EQ(callBubbleLabel(c.call, kNow), c.label) << c.name;
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::calls
