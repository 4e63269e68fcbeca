#pragma once

#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

#include "voice/voice_playback.h"

namespace velaro::app::testing {

// A player that plays nothing; it fails when told to.
class QuietPlayer final : public voice::VoicePlayer {
 public:
  QCoro::Task<void> play(QString /*path*/) override {
    if (unplayable) throw std::runtime_error("bad codec");
    co_return;
  }
  void pause() override {}
  void resume() override {}
  void dispose() override {}

  bool unplayable = false;
};

// A voice playback over a quiet player, with its clip copies in a folder of
// its own; muted: the device's media volume is at 0.
struct QuietPlayback {
  explicit QuietPlayback(Clock& clock, bool muted = false)
      : playback(
            clock,
            [this] {
              auto made = std::make_unique<QuietPlayer>();
              player = made.get();
              return made;
            },
            [muted]() -> QCoro::Task<bool> { co_return muted; },
            [this]() -> QCoro::Task<QString> { co_return folder.path(); }) {}

  // Loads at once with the url as the clip's bytes.
  static voice::VoicePlayback::Load direct() {
    return [](MediaInfo media) -> QCoro::Task<QByteArray> { co_return media.url.toUtf8(); };
  }

  QTemporaryDir folder;
  QuietPlayer* player = nullptr;
  voice::VoicePlayback playback;
};

}  // namespace velaro::app::testing
