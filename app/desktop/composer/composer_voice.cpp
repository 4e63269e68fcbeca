/*
 * Takes a voice message from microphone to send. useVoice() supplies the clock and the recording
 * that the other steps work on. startRecording() opens the microphone and starts a ticker, which
 * updates the elapsed time and ends the clip at the limit; endRecording() then discards the clip
 * or finishes and sends it. The composer can be destroyed while a coroutine is suspended, so each
 * holds a QPointer to it and checks that before touching members again.
 */
#include <exception>

#include "desktop/composer/composer_model.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "ui/feedback.h"
#include "voice/voice_files.h"

// Voice messages recorded in the composer: the microphone starts a clip, the
// recording row's send button, its bin or the one-minute limit ends it. The
// voice changer records on its own and hands back the clip to send.
namespace velaro::app {
namespace {

constexpr qint64 kTickMs = 200;

// Owns the recording through its by-value parameter, which keeps it alive until the cancel
// completes even when the composer is gone.
QCoro::Task<void> cancelQuietly(std::shared_ptr<voice::VoiceRecording> recording) {
  co_await recording->cancel();
}

QString withReason(const QString& text, const std::exception_ptr& failure) {
  return t(text, {{QStringLiteral("p0"), errorText(failure)}});
}

}  // namespace

void ComposerModel::useVoice(ComposerVoice voice) {
  stopPlayback_ = std::move(voice.stopPlayback);
  // Only the address is kept, so the clock must outlive its use here.
  clock_ = &voice.clock;
  recording_ = std::make_shared<voice::VoiceRecording>(voice.recorder, QStringLiteral("m4a"), voice.clock,
                                                       std::move(voice.folder));
  emit changed();
}

QString ComposerModel::elapsedText() const {
  return voice::formatVoiceDuration(recording_ ? recording_->elapsedMs() : 0);
}

void ComposerModel::recordStart() { startDetached(startRecording(), QStringLiteral("voice recording")); }

void ComposerModel::recordEnd(bool send) { startDetached(endRecording(send), QStringLiteral("voice recording")); }

QCoro::Task<void> ComposerModel::startRecording() {
  // startingRecording_ covers the wait before the microphone is open, so a second press in that
  // time does not start again.
  if (!canRecord() || recording() || startingRecording_) co_return;
  QPointer<ComposerModel> self(this);
  // A share of its own lets the coroutine cancel the recording after the composer is destroyed.
  const std::shared_ptr<voice::VoiceRecording> recording = recording_;
  startingRecording_ = true;
  if (stopPlayback_) co_await stopPlayback_();
  bool started = false;
  std::exception_ptr failure;
  if (self) {
    try {
      started = co_await recording->start();
    } catch (...) {
      // Kept for later, because self must be checked before ui_ is used to show it.
      failure = std::current_exception();
    }
  }
  if (!self) {
    // The composer went away while the microphone opened: nothing is kept.
    co_await recording->cancel();
    co_return;
  }
  startingRecording_ = false;
  if (failure) {
    showSnack(ui_, withReason(QStringLiteral("无法录音：{p0}"), failure));
    co_return;
  }
  if (!started) {
    showSnack(ui_, t(QStringLiteral("没有麦克风权限，请到系统设置中开启")));
    co_return;
  }
  ticker_ = clock_->startRepeating(kTickMs, [this] { tick(); });
  emit changed();
}

void ComposerModel::tick() {
  if (recording_->elapsedMs() < voice::kLongestClipMs) {
    emit changed();
    return;
  }
  // Reaching the limit sends the clip rather than dropping it. The check runs every 200 ms, so a
  // clip can go slightly over.
  recordEnd(true);
}

QCoro::Task<void> ComposerModel::endRecording(bool send) {
  // Stopped first, so that no tick asks for another end while the recording is being finished.
  ticker_.cancel();
  if (!recording()) co_return;
  QPointer<ComposerModel> self(this);
  const std::shared_ptr<voice::VoiceRecording> recording = recording_;
  if (!send) {
    co_await recording->cancel();
    if (self) emit changed();
    co_return;
  }
  std::optional<voice::VoiceClip> clip;
  std::exception_ptr failure;
  try {
    clip = co_await recording->finish();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  emit changed();
  if (failure) {
    showSnack(ui_, withReason(QStringLiteral("录音失败：{p0}"), failure));
    co_return;
  }
  if (!clip) {
    showSnack(ui_, t(QStringLiteral("说话时间太短")));
    co_return;
  }
  const std::optional<QString> error =
      co_await sends_.file(clip->bytes, clip->name, QStringLiteral("audio/mp4"), clip->durationMs, pin());
  if (self) sent(error);
}

QCoro::Task<void> ComposerModel::changeVoice() {
  if (!voiceChanger_ || !sends_.file) co_return;
  QPointer<ComposerModel> self(this);
  const std::optional<ChangedVoiceToSend> changed = co_await voiceChanger_->open(stopPlayback_);
  // Nothing came back from the voice changer, or the composer is gone: nothing is sent.
  if (!changed || !self) co_return;
  const std::optional<QString> error =
      co_await sends_.file(changed->voice.bytes, changed->voice.name, changed->voice.mime, changed->durationMs, pin());
  if (self) sent(error);
}

void ComposerModel::releaseRecording() {
  ticker_.cancel();
  // The recording is moved out, leaving recording_ empty, and the cancel goes on without the
  // composer.
  if (recording_) startDetached(cancelQuietly(std::move(recording_)), QStringLiteral("voice cancel"));
}

}  // namespace velaro::app
