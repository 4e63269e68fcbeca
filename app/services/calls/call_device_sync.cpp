/*
 * Keeps the device's ringing, ringback and in-call state in step with the current call. The call
 * service's listener runs sync(), which derives the wanted state from the call and sends just what
 * differs from the flags of what was last sent. The destructor uses the same flags to switch off
 * what is still on.
 */
#include "services/calls/call_device_sync.h"

#include "runtime/detached.h"

namespace velaro::app::calls {

CallDeviceSync::CallDeviceSync(CallService& calls, CallDevice& device, RingtoneSwitch ringtone)
    : calls_(calls), device_(device), ringtone_(std::move(ringtone)) {
  listener_ = calls_.addListener([this] { sync(); });
  // Picks up a call that is already under way, without waiting for the next change.
  sync();
}

CallDeviceSync::~CallDeviceSync() {
  if (listener_ >= 0) calls_.removeListener(listener_);
  if (ringingSent_) startDetached(device_.stopRinging(), QStringLiteral("call device"));
  if (ringbackSent_) startDetached(device_.stopRingback(), QStringLiteral("call device"));
  if (inCallSent_) startDetached(device_.setInCall(false, false), QStringLiteral("call device"));
}

void CallDeviceSync::minimize() {
  if (listener_ < 0) return;
  calls_.removeListener(listener_);
  listener_ = -1;
  // Cleared so that the destructor does not send setInCall(false) and end the minimised state
  // requested below.
  inCallSent_ = false;
  startDetached(device_.setInCall(true, false, true), QStringLiteral("call device"));
}

void CallDeviceSync::sync() {
  const std::optional<CallInfo> call = calls_.call();
  const bool ringback = call && call->phase == CallPhase::outgoing;
  const bool ringing = call && call->phase == CallPhase::ringing;
  const bool inCall = call && call->phase != CallPhase::ended;
  // An outgoing audio call with the speaker off gives ringback, in-call and proximity; turning the
  // speaker on then changes proximity alone and sends setInCall(true, false).
  const bool proximity = inCall && !call->speaker && !call->video;
  if (ringback != ringbackSent_) {
    ringbackSent_ = ringback;
    startDetached(ringback ? device_.startRingback() : device_.stopRingback(), QStringLiteral("call device"));
  }
  if (ringing != ringingSent_) {
    ringingSent_ = ringing;
    // The ringtone switch is asked when ringing starts, and call is set there because ringing
    // implies it.
    startDetached(ringing ? device_.startRinging(ringtone_(call->accountSid)) : device_.stopRinging(),
                  QStringLiteral("call device"));
  }
  if (inCall != inCallSent_ || proximity != proximitySent_) {
    inCallSent_ = inCall;
    proximitySent_ = proximity;
    startDetached(device_.setInCall(inCall, proximity), QStringLiteral("call device"));
  }
}

}  // namespace velaro::app::calls
