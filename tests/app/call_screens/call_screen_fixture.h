/*
 * Puts a call service and group calls under the test's control into the chat fixture, then opens
 * call pages over them. A test sets calls_->current to open the page on a running call, or passes
 * placing() to have the page start one.
 */
#pragma once

#include <memory>

#include "call_page_fixture.h"
#include "call_screens/call_guards.h"
#include "call_screens/call_screen.h"
#include "held_call_service.h"

// The 1:1 call page over the chat fixture's account and friend, with a call
// service the test drives.
namespace velaro::app::testing {

class CallScreenTest : public CallPageTest {
 protected:
  CallScreenTest() {
    // Fills calls_, which has to happen before the constructor's last line and open() dereference
    // it.
    services_ = withHeldCalls(calls_);
    groupCall_ = &groupCall;
    reload();
    calls_->placed = callIn(calls::CallPhase::outgoing);
  }
  // Runs even when an ASSERT ends the test early, so the page's open flag is lowered either way.
  ~CallScreenTest() override { setCallScreenOpen(state(), false); }

  std::unique_ptr<calls::CallScreen> open(FriendPtr contact = {}, calls::CallStart start = {}) {
    return shown(std::make_unique<calls::CallScreen>(pageServices<calls::CallService>(*calls_),
                                                     std::move(contact), std::move(start)));
  }

  // Nothing is placed here: the page runs the returned function itself, once the microphone is
  // granted.
  calls::CallStart placing(bool video = false) {
    return [this, video] { return calls_->startCall(account_, peer_, video); };
  }

  calls::CallInfo callIn(calls::CallPhase phase, bool outgoing = true) const {
    return {.callId = "call-1",
            .accountSid = account_->sid(),
            .peerSid = peer_->sid,
            .outgoing = outgoing,
            .phase = phase};
  }

  HeldCallService* calls_ = nullptr;
  ScriptedGroupCalls groupCall;
};

}  // namespace velaro::app::testing
