#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>

// The platform's audio recorder as voice recording uses it.
namespace velaro::app::voice {

// What the platform recorder is told on start; gain, echo cancellation and
// noise suppression stay off so the voice changer gets the raw voice.
struct RecordingSettings {
  enum class Encoder { wav, aacLc };
  Encoder encoder = Encoder::aacLc;
  int sampleRate = 44'100;
  int channels = 1;
  int bitRate = 48'000;
  bool operator==(const RecordingSettings&) const = default;
};

// WAV (16-bit PCM, 48 kHz) for the voice changer, else AAC-LC in M4A.
RecordingSettings recordingSettings(bool wav);

class VoiceRecorder {
 public:
  virtual ~VoiceRecorder() = default;
  virtual QCoro::Task<bool> hasPermission() = 0;
  // Starts recording into the file; fails when the platform cannot.
  virtual QCoro::Task<void> start(QString path) = 0;
  // The path of the written file, or none.
  virtual QCoro::Task<std::optional<QString>> stop() = 0;
  virtual QCoro::Task<void> cancel() = 0;
  virtual void dispose() = 0;
};

}  // namespace velaro::app::voice
