#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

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

// Whether Qt Multimedia's back end decodes any file format; false when its
// playback plugins are missing.
bool multimediaCanDecode();

// Plays through Qt Multimedia on the default audio output. Qt's GStreamer back
// end crashes while making a player when its plugins are missing, so the back
// end is probed once, before the first player; without one every sound is
// silent.
class MultimediaSoundOutput final : public SoundOutput {
 public:
  explicit MultimediaSoundOutput(std::function<bool()> backendProbe = multimediaCanDecode)
      : backendProbe_(std::move(backendProbe)) {}
  std::unique_ptr<SoundPlayer> play(const QString& path, bool loop) override;

 private:
  bool backendUsable();

  std::function<bool()> backendProbe_;
  std::optional<bool> backendUsable_;
};

}  // namespace velaro::host
