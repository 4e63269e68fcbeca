#pragma once

#include <QString>
#include <functional>

#include "services/calls/call_device.h"
#include "services/calls/call_services.h"

// Keeps the host's call device in step with the 1:1 call: ringback while a
// placed call is calling out, the ring tone while an incoming call rings,
// and the in-call state (keep-awake, and the proximity sensor for a voice
// call on the earpiece) while a call has not ended. Each value is sent only
// when it changes. The service and the device outlive it.
namespace velaro::app::calls {

class CallDeviceSync {
 public:
  // Whether the identity holding the sub-account of that SID rings with sound.
  using RingtoneSwitch = std::function<bool(const QString& accountSid)>;

  CallDeviceSync(CallService& calls, CallDevice& device, RingtoneSwitch ringtone);
  // Stops what it started: the ring, the ringback and the in-call state.
  ~CallDeviceSync();
  CallDeviceSync(const CallDeviceSync&) = delete;
  CallDeviceSync& operator=(const CallDeviceSync&) = delete;

  // The call goes on minimised: the host is told, and from now on this
  // sends nothing more and leaves the in-call state on when it goes.
  void minimize();

 private:
  void sync();

  CallService& calls_;
  CallDevice& device_;
  RingtoneSwitch ringtone_;
  int listener_ = -1;
  bool ringbackSent_ = false;
  bool ringingSent_ = false;
  bool inCallSent_ = false;
  bool proximitySent_ = false;
};

}  // namespace velaro::app::calls
