#pragma once

#include <memory>
#include <stdexcept>

#include "platform_wait.h"
#include "runtime/clock.h"
#include "voice_recorder.h"

// The voice recorder over GStreamer, from the capture source the calls use:
// the machine's microphone, or the source the environment names (see
// services/calls/capture_devices.h). The sound is converted to the clip's
// rate and channels and encoded into the file, AAC-LC in M4A or WAV. Main
// thread only; the clock outlives it.
namespace velaro::app::voice {

// How long the platform may take to start or stop.
inline constexpr qint64 kRecorderAnswerMs = 5'000;

// Starting on a machine without an audio input.
class MicrophoneUnavailable : public std::runtime_error {
 public:
  MicrophoneUnavailable();
};

class GstVoiceRecorder final : public VoiceRecorder {
 public:
  GstVoiceRecorder(bool wav, Clock& clock);
  ~GstVoiceRecorder() override;
  GstVoiceRecorder(const GstVoiceRecorder&) = delete;
  GstVoiceRecorder& operator=(const GstVoiceRecorder&) = delete;

  // Always true: the desktop has no microphone permission. A machine without
  // an audio input has a microphone that cannot be opened, which start says.
  QCoro::Task<bool> hasPermission() override;
  // Answers once the pipeline plays and the first sound reached the
  // encoder, so that a clip counts from what it holds.
  QCoro::Task<void> start(QString path) override;
  // Answers once the last sound is written and the file closed.
  QCoro::Task<std::optional<QString>> stop() override;
  QCoro::Task<void> cancel() override;
  void dispose() override;

  // One clip's pipeline and what its streaming threads reported.
  struct Run;

 private:
  // The microphone is open only while a clip records.
  void close();

  bool wav_;
  Clock& clock_;
  std::shared_ptr<Run> run_;
};

}  // namespace velaro::app::voice
