/*
 * Pins down the small value rules that calls rest on: how a changed copy of a call is made, how a
 * received end reason is read, when a group call needs the screen, and how durations and notes are
 * worded. The functions are called directly on values built in place, mostly from tables whose
 * rows mark the boundaries.
 */
#include "services/calls/call_types.h"

#include <gtest/gtest.h>

#include "services/calls/call_notes.h"

namespace velaro::app::calls {
namespace VELARO_FILE_SCOPE {

CallInfo ringingCall() {
  return {
      .callId = "c1", .accountSid = "me", .peerSid = "peer", .outgoing = false, .phase = CallPhase::ringing};
}

TEST(CallInfo, ACopyChangesWhatIsGivenAndNeverClearsWhatWasSet) {
  const CallInfo ringing = ringingCall();
  // Built by hand from the same start value, so the comparison also catches a change to a field
  // that was not asked for.
  CallInfo expected = ringing;
  expected.phase = CallPhase::ended;
  expected.endReason = CallEndReason::busy;
  EXPECT_EQ(ringing.copyWith({.phase = CallPhase::ended, .endReason = CallEndReason::busy}), expected);

  const models::Time at = models::timeFromMilliseconds(1'000);
  // The second copy names only muted. Fields left out mean keep, not clear, so the time and the
  // end reason of the first copy have to survive it.
  const CallInfo ended =
      ringing.copyWith({.connectedAt = at, .endReason = CallEndReason::hangup}).copyWith({.muted = true});
  EXPECT_EQ(ended.endReason, CallEndReason::hangup);
  EXPECT_EQ(ended.connectedAt, at);
  EXPECT_TRUE(ended.muted);
}

TEST(CallEndReason, AReceivedNameThatMatchesNoReasonIsFailed) {
  EXPECT_EQ(callEndReasonNamed("busy"), CallEndReason::busy);
  EXPECT_EQ(callEndReasonNamed("cancel"), CallEndReason::cancel);
  // Matching is case-sensitive, and whatever does not match, an empty name included, becomes
  // failed instead of an error.
  EXPECT_EQ(callEndReasonNamed("Busy"), CallEndReason::failed);
  EXPECT_EQ(callEndReasonNamed(""), CallEndReason::failed);
}

TEST(GroupCallInfo, NeedsTheScreenWhenRingingOrInARoomCallStartedElsewhere) {
  struct Case {
    const char* name;
    std::optional<QString> groupId;
    bool outgoing;
    GroupCallPhase phase;
    bool needsScreen;
  };
  // Ringing needs the screen whatever the other fields say. After that the rows with a group id
  // need none, and a room call, which has no group id, needs it only when it was not started here
  // and has not ended.
  const Case cases[] = {
      {"ringing group call", "g1", false, GroupCallPhase::ringing, true},
      {"ringing room call", std::nullopt, true, GroupCallPhase::ringing, true},
      {"active group call", "g1", false, GroupCallPhase::active, false},
      {"active room call started here", std::nullopt, true, GroupCallPhase::active, false},
      {"active room call started elsewhere", std::nullopt, false, GroupCallPhase::active, true},
      {"joining room call started elsewhere", std::nullopt, false, GroupCallPhase::joining, true},
      {"ended room call", std::nullopt, false, GroupCallPhase::ended, false},
  };
  for (const Case& c : cases) {
    const GroupCallInfo info{.callId = "c", .groupId = c.groupId, .outgoing = c.outgoing, .phase = c.phase};
    EXPECT_EQ(info.needsScreen(), c.needsScreen) << c.name;
  }
}

TEST(CallNotes, DurationsAndSummaries) {
  // Parts of a second are dropped, so 999 ms is 0:00 and 3,599,999 ms stays 59:59. Hours appear
  // from 3,600,000 ms on, and from then the minutes take two digits: 3,725,000 ms is 3,725 s, that
  // is 1 h, 2 min and 5 s, shown as 1:02:05. Without hours the minutes are not padded, as in 4:07.
  const std::pair<std::int64_t, const char*> durations[] = {{0, "0:00"},
                                                            {999, "0:00"},
                                                            {247'000, "4:07"},
                                                            {3'599'999, "59:59"},
                                                            {3'600'000, "1:00:00"},
                                                            {3'725'000, "1:02:05"},
                                                            {43'389'000, "12:03:09"}};
  for (const auto& [ms, text] : durations) EXPECT_EQ(formatCallDuration(ms), QString::fromUtf8(text)) << ms;

  using S = models::CallNoteStatus;
  // A talked call shows its length, 65,000 ms as 1:05; a missed one shows its status instead. The
  // video flag selects the leading words.
  EXPECT_EQ(callNoteSummary({.out = true, .video = false, .status = S::talked, .ms = 65'000}),
            QString::fromUtf8("语音通话 1:05"));
  EXPECT_EQ(callNoteSummary({.out = false, .video = true, .status = S::missed, .ms = 0}),
            QString::fromUtf8("视频通话 未接来电"));
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::calls
