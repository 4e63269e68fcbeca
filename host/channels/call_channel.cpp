/*
 * Routes call-related method names to the shared ring loop and to the keep-awake hold, with an
 * empty result on success.
 */
#include "channels/call_channel.h"

#include "channels/channel_arguments.h"

namespace velaro::host {

CallChannel::~CallChannel() { setInCall(false); }

QCoro::Task<QVariant> CallChannel::invokeMethod(QString method, QVariant argument) {
  if (method == QLatin1String("startRinging")) {
    // Ringing with the sound off also stops a loop that is already playing.
    if (boolArgument(argument, QStringLiteral("sound")) == false) {
      players_.stopRingLoop();
    } else {
      players_.startRingLoop();
    }
  } else if (method == QLatin1String("startRingback")) {
    players_.startRingLoop();
  } else if (method == QLatin1String("stopRinging") || method == QLatin1String("stopRingback")) {
    players_.stopRingLoop();
  } else if (method == QLatin1String("inCall")) {
    setInCall(boolArgument(argument, QStringLiteral("on")) == true);
  } else {
    throw app::MissingChannelImplementation(kCallChannelName, method);
  }
  co_return QVariant();
}

void CallChannel::setInCall(bool on) {
  // Only changes reach keepAwake_, so a repeated "on" takes a single hold and the destructor
  // releases nothing when no call is active.
  if (on == inCall_) return;
  inCall_ = on;
  if (on) {
    keepAwake_.hold();
  } else {
    keepAwake_.release();
  }
}

}  // namespace velaro::host
