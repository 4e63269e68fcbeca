#pragma once

#include <QAudioInput>
#include <QMediaCaptureSession>
#include <QMediaRecorder>
#include <memory>

#include "platform_wait.h"
#include "voice_recorder.h"

// The voice recorder over Qt Multimedia (GStreamer on Linux). Main thread
// only; the clock outlives it.
namespace velaro::app::voice {

// How long the platform may take to start or stop.
inline constexpr qint64 kRecorderAnswerMs = 5'000;

class PluginVoiceRecorder final : public VoiceRecorder {
 public:
  PluginVoiceRecorder(bool wav, Clock& clock);

  // True when the system has an audio input; the desktop asks no permission.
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
