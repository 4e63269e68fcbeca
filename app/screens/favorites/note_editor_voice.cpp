#include <QPointer>
#include <exception>

#include "favorites/clip_playing.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "screens/composer/recording_steps.h"
#include "screens/favorites/note_editor_model.h"
#include "ui/feedback.h"
#include "voice/voice_files.h"

// The note editor's voice clips: a click on the microphone starts a
// recording and the next click, or the one-minute limit, adds the clip
// after the current block (on the phone: a hold records, letting go adds
// it); a clip's button plays it on the page's playback.
namespace velaro::app {

void NoteEditorModel::useVoice(voice::VoiceRecorder* recorder, voice::VoicePlayback& playback,
                               voice::VoiceRecording::FolderProvider folder) {
  recorder_ = recorder;
  recordFolder_ = std::move(folder);
  playback_ = &playback;
  connect(&playback, &voice::VoicePlayback::changed, this, &NoteEditorModel::voiceChanged);
  emit changed();
}

void NoteEditorModel::keepVoice(std::unique_ptr<PaneVoice> voice) {
  ownVoice_ = std::move(voice);
  useVoice(&ownVoice_->recorder(), ownVoice_->playback());
}

QString NoteEditorModel::recordingTime() const {
  return voice::formatVoiceDuration(recording_ ? recording_->elapsedMs() : 0);
}

QString NoteEditorModel::playingClip() const {
  const bool shown = playback_ && playback_->currentKey() && (playback_->playing() || playback_->loading());
  return shown ? *playback_->currentKey() : QString();
}

void NoteEditorModel::toggleRecording() {
  if (recordWanted_ || recording()) {
    startDetached(endRecording(), QStringLiteral("note recording"));
  } else {
    startDetached(startRecording(), QStringLiteral("note recording"));
  }
}

void NoteEditorModel::holdRecording(bool held) {
  startDetached(held ? startRecording() : endRecording(), QStringLiteral("note recording"));
}

QCoro::Task<void> NoteEditorModel::startRecording() {
  if (!canRecord() || recordWanted_ || recording_) co_return;
  QPointer<NoteEditorModel> self(this);
  UiHost& ui = services_.ui;
  recordWanted_ = true;
  if (playback_) playback_->stop();
  auto recording = std::make_shared<voice::VoiceRecording>(*recorder_, QStringLiteral("m4a"), services_.clock,
                                                          recordFolder_);
  const RecordingStart start = co_await startRecordingOf(recording);
  if (!self || !recordWanted_) {
    // The page went, or the user ended it before the microphone opened.
    if (start.started) co_await recording->cancel();
    co_return;
  }
  start.report(ui);
  if (!start.started) {
    recordWanted_ = false;
    co_return;
  }
  recording_ = std::move(recording);
  recordTicker_ = services_.clock.startRepeating(kRecordingTickMs, [this] {
    if (recording_ && recording_->elapsedMs() >= voice::kLongestClipMs) {
      startDetached(endRecording(), QStringLiteral("note recording"));
    } else {
      emit changed();
    }
  });
  emit changed();
}

QCoro::Task<void> NoteEditorModel::endRecording() {
  recordWanted_ = false;
  recordTicker_.cancel();
  if (!recording_) co_return;
  QPointer<NoteEditorModel> self(this);
  UiHost& ui = services_.ui;
  const std::shared_ptr<voice::VoiceRecording> recording = std::move(recording_);
  emit changed();
  const RecordingEnd end = co_await finishRecordingOf(recording);
  if (!self) co_return;
  // A clip under a second adds nothing and says nothing.
  if (end.failure) {
    showSnack(ui, t(QStringLiteral("无法录音：{p0}"), {{QStringLiteral("p0"), errorText(end.failure)}}));
  }
  if (!end.clip || readOnly()) co_return;
  const QString name = session_->addFile(end.clip->bytes);
  session_->controller().insertMedia(current_, models::NoteBlock::audio(end.clip->durationMs, name));
  rebuild();
}

void NoteEditorModel::toggleVoice(int index) { startDetached(playClip(index), QStringLiteral("note clip")); }

QCoro::Task<void> NoteEditorModel::playClip(int index) {
  const QList<models::NoteBlock>& blocks = session_->controller().blocks();
  if (!playback_ || index < 0 || index >= blocks.size() || blocks[index].t != models::NoteBlockType::audio) co_return;
  const QString file = blocks[index].file;
  MediaInfo clip;
  clip.kind = QStringLiteral("audio");
  clip.url = QStringLiteral("note:") + file;
  clip.name = file + QStringLiteral(".m4a");
  clip.mime = QStringLiteral("audio/mp4");
  clip.duration_ms = blocks[index].durationMs;
  // Named: GCC 12 destroys a lambda written inside co_await twice, which
  // would release the session twice.
  voice::VoicePlayback::Load load = [session = session_, file](MediaInfo) { return session->file(file); };
  QCoro::Task<void> toggling = favorites::toggleClip(*playback_, services_.ui, this, std::move(clip), std::move(load));
  co_await std::move(toggling);
}

}  // namespace velaro::app
