#pragma once

#include <QAudioInput>
#include <QMediaCaptureSession>
#include <QMediaRecorder>
#include <memory>
#include <stdexcept>

#include "platform_wait.h"
#include "voice_recorder.h"

// The voice recorder over Qt Multimedia (GStreamer on Linux). Main thread
// only; the clock outlives it.
namespace velaro::app::voice {

// How long the platform may take to start or stop.
inline constexpr qint64 kRecorderAnswerMs = 5'000;

// Starting on a machine without an audio input.
class MicrophoneUnavailable : public std::runtime_error {
 public:
  MicrophoneUnavailable();
};

class PluginVoiceRecorder final : public VoiceRecorder {
 public:
  PluginVoiceRecorder(bool wav, Clock& clock);

  // Always true: the desktop has no microphone permission. A machine without
  // an audio input has a microphone that cannot be opened, which start says.
  QCoro::Task<bool> hasPermission() override;
  QCoro::Task<void> start(QString path) override;
  QCoro::Task<std::optional<QString>> stop() override;
  QCoro::Task<void> cancel() override;
  void dispose() override;

 private:
  // Made on first use and kept for the life of the object.
  struct Platform {
    QMediaCaptureSession session;
    QAudioInput input;
    QMediaRecorder recorder;
    Wakeup wakeup;
    QString error;
  };
  Platform& recorder();

  bool wav_;
  Clock& clock_;
  std::unique_ptr<Platform> platform_;
};

}  // namespace velaro::app::voice
