/*
 * Stands in for real sound output: play makes no sound but records a State that the returned
 * player and the played list share, so a test can still read it after the player is gone.
 */
#pragma once

#include <QStringList>
#include <memory>
#include <vector>

#include "platform/sound_output.h"

namespace velaro::host::testing {

// Records what would play; a test ends a sound by setting its flag.
class FakeSoundOutput final : public SoundOutput {
 public:
  struct State {
    QString path;
    bool loop = false;
    bool finished = false;
    bool stopped = false;
  };

  std::unique_ptr<SoundPlayer> play(const QString& path, bool loop) override {
    played.push_back(std::make_shared<State>(State{path, loop, false, false}));
    return std::make_unique<Player>(played.back());
  }

  std::vector<std::shared_ptr<State>> played;

 private:
  class Player final : public SoundPlayer {
   public:
    explicit Player(std::shared_ptr<State> state) : state_(std::move(state)) {}
    bool finished() const override { return state_->finished; }
    // A stopped sound counts as finished too, while one a test ends by its flag keeps stopped
    // false.
    void stop() override { state_->finished = state_->stopped = true; }

   private:
    std::shared_ptr<State> state_;
  };
};

}  // namespace velaro::host::testing
