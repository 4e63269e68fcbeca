#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/sound_output.h"

namespace velaro::host {

// The players of the sound and call channels: overlapping one-shot tones and
// the one ring loop (ringing and ringback share it). Sounds are files in the
// sounds folder named after the sound, ".wav" preferred over ".m4a"; a sound
// without a file is silent. Main thread only.
class SoundPlayers {
 public:
  SoundPlayers(QString soundsFolder, SoundOutput& output);
  ~SoundPlayers();
  SoundPlayers(const SoundPlayers&) = delete;
  SoundPlayers& operator=(const SoundPlayers&) = delete;

  // Drops the finished one-shot players, then starts the tone.
  void playOneShot(const QString& name);
  // Replaces a running ring loop.
  void startRingLoop();
  void stopRingLoop();

  // The file of a sound, or empty. Names other than letters, digits and "_"
  // have none, so a name cannot reach outside the folder.
  QString findSoundFile(const QString& name) const;

  int oneShotCount() const { return static_cast<int>(oneShots_.size()); }
  bool ringing() const { return ring_ != nullptr; }

 private:
  QString folder_;
  SoundOutput& output_;
  std::vector<std::unique_ptr<SoundPlayer>> oneShots_;
  std::unique_ptr<SoundPlayer> ring_;
};

inline const QString kRingLoopSound = QStringLiteral("ringtone_loop");

}  // namespace velaro::host
