#pragma once

#include "channels/sound_players.h"
#include "host_channels/host_channels.h"

namespace velaro::host {

inline const QString kSoundChannelName = QStringLiteral("sorvani/sound");

// "sorvani/sound": "message" and "sent" play the map's "tone" (anything else
// plays nothing); "vibrate" does nothing, a desktop has no vibration. Every
// known method succeeds with null, whatever its argument.
class SoundChannel final : public app::HostChannel {
 public:
  explicit SoundChannel(SoundPlayers& players) : players_(players) {}
  QCoro::Task<QVariant> invokeMethod(QString method, QVariant argument) override;

 private:
  SoundPlayers& players_;
};

}  // namespace velaro::host
