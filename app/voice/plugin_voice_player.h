#pragma once

#include <QAudioOutput>
#include <QMediaPlayer>
#include <memory>

#include "platform_wait.h"
#include "voice_player.h"

// The voice player over Qt Multimedia. Main thread only; the clock outlives it.
namespace velaro::app::voice {

// How long the platform may take to load a clip.
inline constexpr qint64 kPlayerLoadMs = 5'000;

class PluginVoicePlayer final : public VoicePlayer {
 public:
  explicit PluginVoicePlayer(Clock& clock);
  ~PluginVoicePlayer() override;

  QCoro::Task<void> play(QString path) override;
  void pause() override;
  void resume() override;
  void dispose() override;

 private:
  struct Platform {
    QMediaPlayer player;
    QAudioOutput output;
    Wakeup wakeup;
    QString error;
    bool disposed = false;
  };

  Clock& clock_;
  // Shared with a play() still waiting for the platform, which outlives a
  // dispose or the player itself and then gives up.
  std::shared_ptr<Platform> platform_;
};

}  // namespace velaro::app::voice
