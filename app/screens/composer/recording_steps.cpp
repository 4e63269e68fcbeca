/*
 * Wraps the start and finish of a recording so that exceptions come back as values in a result
 * struct, whose report method then picks the message for the user. Cancelling has no such wrapper:
 * an exception there reaches whoever awaits it.
 */
#include "screens/composer/recording_steps.h"

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

QString withReason(const QString& text, const std::exception_ptr& failure) {
  return t(text, {{QStringLiteral("p0"), errorText(failure)}});
}

}  // namespace

void RecordingStart::report(UiHost& ui) const {
  // The failure is tested first because started is also false after an exception; the other order
  // would blame the microphone permission for it.
  if (failure) {
    showSnack(ui, withReason(QStringLiteral("无法录音：{p0}"), failure));
  } else if (!started) {
    showSnack(ui, t(QStringLiteral("没有麦克风权限，请到系统设置中开启")));
  }
}

void RecordingEnd::report(UiHost& ui) const {
  if (failure) {
    // Here too a missing clip means "too short" only when nothing was thrown.
    showSnack(ui, withReason(QStringLiteral("录音失败：{p0}"), failure));
  } else if (!clip) {
    showSnack(ui, t(QStringLiteral("说话时间太短")));
  }
}

QCoro::Task<RecordingStart> startRecordingOf(std::shared_ptr<voice::VoiceRecording> recording) {
  RecordingStart start;
  try {
    // The shared_ptr is taken by value, so the coroutine's frame keeps the recording alive across
    // the wait.
    start.started = co_await recording->start();
  } catch (...) {
    start.failure = std::current_exception();
  }
  co_return start;
}

QCoro::Task<RecordingEnd> finishRecordingOf(std::shared_ptr<voice::VoiceRecording> recording) {
  RecordingEnd end;
  try {
    end.clip = co_await recording->finish();
  } catch (...) {
    end.failure = std::current_exception();
  }
  co_return end;
}

QCoro::Task<void> cancelRecording(std::shared_ptr<voice::VoiceRecording> recording) { co_await recording->cancel(); }

}  // namespace velaro::app
