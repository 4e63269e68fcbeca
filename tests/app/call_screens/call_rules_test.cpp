/*
 * Tables for the rules that turn a call's phase into what the page permits: whether it still
 * rings, may be minimised, may take more people or may be left. The functions tested depend on
 * their arguments alone, so the rows need no call service. A refusal comes back as the text to
 * show, and an empty optional means allowed.
 */
#include "call_screens/call_rules.h"

#include <gtest/gtest.h>

namespace velaro::app::calls {
namespace VELARO_FILE_SCOPE {

std::optional<CallInfo> callIn(CallPhase phase) {
  return CallInfo{.callId = "c1", .accountSid = "me", .peerSid = "peer", .phase = phase};
}

TEST(CallPhaseOffers, WhatEachPhaseShowsAndAllows) {
  struct Case {
    const char* name;
    std::optional<CallInfo> call;
    bool ringing;
    bool minimize;
    bool add;
  };
  // Having no call yet counts as ringing, but there is nothing to minimise. An incoming call
  // cannot be minimised while it rings, unlike an outgoing one, and people can be added in the
  // active phase but not while reconnecting.
  const Case cases[] = {
      {"no call yet", std::nullopt, true, false, false},
      {"outgoing", callIn(CallPhase::outgoing), true, true, false},
      {"ringing", callIn(CallPhase::ringing), true, false, false},
      {"connecting", callIn(CallPhase::connecting), true, true, false},
      {"active", callIn(CallPhase::active), false, true, true},
      {"reconnecting", callIn(CallPhase::reconnecting), false, true, false},
      {"ended", callIn(CallPhase::ended), false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(callStillRinging(c.call), c.ringing);
    EXPECT_EQ(canMinimizeCall(c.call), c.minimize);
    EXPECT_EQ(canAddToCall(c.call, true), c.add);
    EXPECT_FALSE(canAddToCall(c.call, false)) << "nothing takes the call over without a group call service";
  }
}

TEST(RoomTooLarge, AVideoCallHoldsNineAndAVoiceCallTwelve) {
  struct Case {
    qsizetype people;
    bool video;
    std::optional<QString> refusal;
  };
  // The limit itself is still allowed: 9 people fit a video call and the tenth is refused.
  const Case cases[] = {
      {9, true, std::nullopt},
      {10, true, "多人通话最多 9 人"},
      {12, false, std::nullopt},
      {13, false, "多人通话最多 12 人"},
  };
  for (const Case& c : cases) EXPECT_EQ(roomTooLarge(c.people, c.video), c.refusal) << c.people << c.video;
}

TEST(CallBackRefusal, ThePageIsLeftOnlyWhenNoCallHoldsIt) {
  struct Case {
    const char* name;
    std::optional<CallInfo> call;
    bool starting;
    std::optional<QString> refusal;
  };
  // The first two rows both lack a call, so the starting flag alone keeps the page while a call is
  // being placed. An incoming ringing call has its own text, asking for an answer or a refusal.
  const Case cases[] = {
      {"nothing placed", std::nullopt, false, std::nullopt},
      {"being placed", std::nullopt, true, "通话中，挂断后才能返回"},
      {"ringing", callIn(CallPhase::ringing), false, "请接听或拒绝来电"},
      {"calling out", callIn(CallPhase::outgoing), false, "通话中，挂断后才能返回"},
      {"active", callIn(CallPhase::active), false, "通话中，挂断后才能返回"},
      {"ended", callIn(CallPhase::ended), false, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(callBackRefusal(c.call, c.starting), c.refusal) << c.name;
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::calls
