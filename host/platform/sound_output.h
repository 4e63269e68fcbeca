#pragma once

#include <QString>
#include <memory>

namespace velaro::host {

// One sound playing from a file; it starts when made.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Ended by an error, by the end of a file that does not loop, or by stop.
  virtual bool finished() const = 0;
  virtual void stop() = 0;
};

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Starts playing the file (over and over with loop); nullptr when no player
  // can be made for it.
  virtual std::unique_ptr<SoundPlayer> play(const QString& path, bool loop) = 0;
};

// Plays through Qt Multimedia on the default audio output.
class MultimediaSoundOutput final : public SoundOutput {
 public:
  std::unique_ptr<SoundPlayer> play(const QString& path, bool loop) override;
};

}  // namespace velaro::host
