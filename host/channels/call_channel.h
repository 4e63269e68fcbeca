#pragma once

#include "channels/sound_players.h"
#include "host_channels/host_channels.h"
#include "platform/keep_awake.h"

namespace velaro::host {

inline const QString kCallChannelName = QStringLiteral("sorvani/call");

// "sorvani/call": the ring and ringback loop (one player for both) and
// keeping awake during a call. Malformed arguments never fail: a missing or
// mistyped "sound" counts as on, a missing or mistyped "on" as off.
// Destroying the channel withdraws a keep-awake still in force.
class CallChannel final : public app::HostChannel {
 public:
  CallChannel(SoundPlayers& players, KeepAwake& keepAwake) : players_(players), keepAwake_(keepAwake) {}
  ~CallChannel() override;
  QCoro::Task<QVariant> invokeMethod(QString method, QVariant argument) override;

  bool inCall() const { return inCall_; }

 private:
  void setInCall(bool on);

  SoundPlayers& players_;
  KeepAwake& keepAwake_;
  bool inCall_ = false;
};

}  // namespace velaro::host
