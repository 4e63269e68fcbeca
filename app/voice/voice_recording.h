#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

#include "runtime/clock.h"
#include "voice_recorder.h"

// One voice clip at a time, recorded into the voice folder and handed back
// as bytes. Every clip name starts with "voice_", which is how a received
// attachment is known to be a voice message.
namespace velaro::app::voice {

inline constexpr qint64 kShortestClipMs = 1'000;
inline constexpr qint64 kLongestClipMs = 60'000;

struct VoiceClip {
  QByteArray bytes;
  // From start to stop, at most a minute; the audio itself is not cut.
  qint64 durationMs = 0;
  QString name;
};

// Recording was asked for while a call uses the microphone.
class RecordingInCall : public std::runtime_error {
 public:
  RecordingInCall();
};

// Main thread only; the recorder and the clock outlive it.
class VoiceRecording {
 public:
  using FolderProvider = std::function<QCoro::Task<QString>()>;
  // extension: "m4a" or "wav".
  VoiceRecording(VoiceRecorder& recorder, QString extension, Clock& clock, FolderProvider folder = {});

  // Whether a call is in progress; the application state sets it once.
  static std::function<bool()> inCall;

  // False when the microphone may not be used; throws RecordingInCall.
  QCoro::Task<bool> start();
  qint64 elapsedMs() const;
  bool recording() const { return startMs_.has_value(); }
  // None when idle or when the clip is too short.
  QCoro::Task<std::optional<VoiceClip>> finish();
  QCoro::Task<void> cancel();

 private:
  VoiceRecorder& recorder_;
  QString extension_;
  Clock& clock_;
  FolderProvider folder_;
  std::optional<qint64> startMs_;
  QString path_;
};

}  // namespace velaro::app::voice
