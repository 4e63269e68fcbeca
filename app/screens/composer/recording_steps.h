#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

#include "ui/ui_host.h"
#include "voice/voice_recording.h"

// Starting and finishing a voice recording with what the user is told when
// it comes to nothing; the composer and the voice changer both record.
namespace velaro::app {

// How often a running recording's clock is refreshed and its limit checked.
inline constexpr qint64 kRecordingTickMs = 200;

struct RecordingStart {
  bool started = false;
  std::exception_ptr failure;
  // Says why the recording did not start; nothing when it did.
  void report(UiHost& ui) const;
};

struct RecordingEnd {
  std::optional<voice::VoiceClip> clip;
  std::exception_ptr failure;
  // Says why there is no clip; nothing when there is one.
  void report(UiHost& ui) const;
};

QCoro::Task<RecordingStart> startRecordingOf(std::shared_ptr<voice::VoiceRecording> recording);
QCoro::Task<RecordingEnd> finishRecordingOf(std::shared_ptr<voice::VoiceRecording> recording);
// Cancels it, keeping it alive until that is done; for work left running.
QCoro::Task<void> cancelRecording(std::shared_ptr<voice::VoiceRecording> recording);

}  // namespace velaro::app
