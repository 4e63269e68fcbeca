/*
 * Takes a recording from the microphone to a sent file. startRecording starts a repeating tick
 * once the clip runs, and endRecording stops it, then cancels the clip or finishes it and passes
 * the bytes to sends_.file. The coroutines hold the recording by shared pointer and watch the
 * composer through a QPointer, because the composer can be destroyed during any wait.
 */
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/composer/composer_model.h"
#include "screens/composer/recording_steps.h"
#include "ui/feedback.h"
#include "voice/voice_files.h"

// Voice messages recorded in the composer: the microphone starts a clip, the
// recording row's send button, its bin or the one-minute limit ends it. The
// voice changer records on its own and hands back the clip to send.
namespace velaro::app {

void ComposerModel::useVoice(ComposerVoice voice) {
  stopPlayback_ = std::move(voice.stopPlayback);
  // Only the address is kept, so the clock must outlive its use here.
  clock_ = &voice.clock;
  recording_ = std::make_shared<voice::VoiceRecording>(voice.recorder, QStringLiteral("m4a"), voice.clock,
                                                       std::move(voice.folder));
  if (!holdToTalk_) holdToTalk_ = new HoldToTalk(*this, voice.clock, this);
  emit changed();
}

QString ComposerModel::elapsedText() const {
  return voice::formatVoiceDuration(recording_ ? recording_->elapsedMs() : 0);
}

void ComposerModel::recordStart() { startDetached(startRecording(), QStringLiteral("voice recording")); }

void ComposerModel::recordEnd(bool send) { startDetached(endRecording(send), QStringLiteral("voice recording")); }

QCoro::Task<void> ComposerModel::startRecording() {
  // startingRecording_ covers the waits below, during which a second call could otherwise start
  // the same recording again.
  if (!canRecord() || recording() || startingRecording_) co_return;
  QPointer<ComposerModel> self(this);
  const std::shared_ptr<voice::VoiceRecording> recording = recording_;
  startingRecording_ = true;
  if (stopPlayback_) co_await stopPlayback_();
  RecordingStart start;
  // If the composer went away while playback stopped, the microphone is not opened and the branch
  // below cleans up.
  if (self) start = co_await startRecordingOf(recording);
  if (!self) {
    // The composer went away while the microphone opened: nothing is kept.
    co_await recording->cancel();
    co_return;
  }
  // Cleared before the failure return, so a failed start does not block the next one.
  startingRecording_ = false;
  start.report(ui_);
  if (!start.started) co_return;
  ticker_ = clock_->startRepeating(kRecordingTickMs, [this] { tick(); });
  emit changed();
}

void ComposerModel::tick() {
  // Below the limit the signal only makes elapsedText be read again. At the limit the clip is
  // sent, unless a discard is armed, which endRecording still honours.
  if (recording_->elapsedMs() < voice::kLongestClipMs) {
    emit changed();
    return;
  }
  recordEnd(true);
}

QCoro::Task<void> ComposerModel::endRecording(bool send) {
  // Stopped before the first wait, so that a tick at the limit cannot ask for a second end while
  // this one finishes.
  ticker_.cancel();
  if (!recording()) co_return;
  QPointer<ComposerModel> self(this);
  const std::shared_ptr<voice::VoiceRecording> recording = recording_;
  // An armed discard overrides send. It is read and cleared before waiting, so it cannot carry
  // over to the next recording.
  const bool discard = !send || discardArmed_;
  discardArmed_ = false;
  if (discard) {
    co_await recording->cancel();
    if (self) emit changed();
    co_return;
  }
  const RecordingEnd end = co_await finishRecordingOf(recording);
  // A composer that vanished while the clip was being finished sends nothing.
  if (!self) co_return;
  emit changed();
  end.report(ui_);
  if (!end.clip) co_return;
  const std::optional<QString> error =
      co_await sends_.file(end.clip->bytes, end.clip->name, QStringLiteral("audio/mp4"), end.clip->durationMs, pin());
  if (self) sent(error);
}

QCoro::Task<void> ComposerModel::changeVoice() {
  if (!voiceChanger_ || !sends_.file) co_return;
  QPointer<ComposerModel> self(this);
  const std::optional<ChangedVoiceToSend> changed = co_await voiceChanger_->open(stopPlayback_);
  // Without a changed voice there is nothing to send, and without the composer sends_ is gone.
  if (!changed || !self) co_return;
  const std::optional<QString> error =
      co_await sends_.file(changed->voice.bytes, changed->voice.name, changed->voice.mime, changed->durationMs, pin());
  if (self) sent(error);
}

void ComposerModel::releaseRecording() {
  // The ticker goes first, since tick uses recording_ without checking it for null.
  ticker_.cancel();
  if (recording_) startDetached(cancelRecording(std::move(recording_)), QStringLiteral("voice cancel"));
}

}  // namespace velaro::app
