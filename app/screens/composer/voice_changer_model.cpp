/*
 * Drives a record, change, listen and send cycle through one phase value. A recording gives a
 * clip, process() turns it into a preview file and bytes for the chosen preset, and sendNow()
 * encodes those bytes and finishes the dialog with them. The work runs in coroutines that can
 * outlive the model, so after a wait they check a guarded pointer and that the dialog is open
 * before touching members. generation_ tells the newest processing run from older ones, and
 * release() ends everything once.
 */
#include "screens/composer/voice_changer_model.h"

#include <QPointer>
#include <QRegularExpression>
#include <QVariantMap>
#include <QtEndian>
#include <cmath>
#include <exception>

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "screens/composer/recording_steps.h"
#include "store/file_error.h"
#include "store/private_temp.h"
#include "ui/feedback.h"
#include "voice/voice_files.h"

namespace velaro::app {
namespace {

constexpr int kWavHeaderBytes = 44;

// Whole minutes, then the whole seconds as two digits; never rounded up.
QString clockText(qint64 ms) {
  // 61999 ms gives 61 whole seconds and so "1:01"; a negative time counts as 0.
  const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
  return QString::number(seconds / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The text must carry a {p0} placeholder, which takes the reason.
QString withReason(const QString& text, const std::exception_ptr& failure) {
  return t(text, {{QStringLiteral("p0"), errorText(failure)}});
}

}  // namespace

// The size check keeps the header reads inside the buffer, and the fields are little-endian on
// every host. At 16000 Hz, one channel and 16 bits a second takes 32000 bytes, so a WAV of 64044
// bytes has 64000 bytes of sound and lasts 2000 ms.
qint64 wavDurationMs(const QByteArray& wav) {
  if (wav.size() < kWavHeaderBytes) return 0;
  const auto* header = reinterpret_cast<const uchar*>(wav.constData());
  const qint64 rate = qFromLittleEndian<quint32>(header + 24);
  const qint64 channels = qFromLittleEndian<quint16>(header + 22);
  const qint64 bits = qFromLittleEndian<quint16>(header + 34);
  const qint64 bytesPerSecond = rate * channels * bits / 8;
  if (bytesPerSecond <= 0) return 0;
  return std::llround(static_cast<double>(wav.size() - kWavHeaderBytes) * 1000.0 / static_cast<double>(bytesPerSecond));
}

VoiceChangerModel::VoiceChangerModel(VoiceChangerDevices devices, std::function<QCoro::Task<void>()> stopPlayback,
                                     UiHost& ui, QObject* parent)
    : DialogModel(parent),
      devices_(std::move(devices)),
      stopPlayback_(std::move(stopPlayback)),
      ui_(ui),
      recording_(std::make_shared<voice::VoiceRecording>(devices_.recorder, QStringLiteral("wav"), devices_.clock,
                                                         devices_.folder)) {
  connect(this, &DialogModel::closed, this, &VoiceChangerModel::release);
}

// Covers a model destroyed without closing first; after a close, released_ turns this call into a
// no-op.
VoiceChangerModel::~VoiceChangerModel() { release(); }

QString VoiceChangerModel::title() const { return t(QStringLiteral("变声器")); }

QVariantList VoiceChangerModel::presets() const {
  QVariantList list;
  for (const VoicePreset& preset : voiceChangerPresets) {
    list.append(QVariantMap{{QStringLiteral("id"), QString::fromLatin1(preset.id)},
                            {QStringLiteral("label"), t(QString::fromUtf8(preset.label))},
                            {QStringLiteral("icon"), QString::fromUtf8(preset.icon)}});
  }
  return list;
}

QString VoiceChangerModel::rerecordLabel() const { return t(QStringLiteral("重录")); }

QString VoiceChangerModel::sendLabel() const { return t(QStringLiteral("发送")); }

QString VoiceChangerModel::statusText() const {
  switch (phase_) {
    case Phase::idle:
      return t(QStringLiteral("点一下开始录音，最长 60 秒"));
    case Phase::recording:
      return clockText(recording_->elapsedMs()) + QStringLiteral(" / ") + clockText(voice::kLongestClipMs) +
             QStringLiteral("  ·  ") + t(QStringLiteral("再点一下结束"));
    case Phase::processing:
      return t(QStringLiteral("正在变声…"));
    case Phase::ready:
      // The length shown is that of the changed voice, which may differ from the recorded clip's.
      return clockText(fxBytes_ ? wavDurationMs(*fxBytes_) : 0);
    case Phase::sending:
      return t(QStringLiteral("正在发送…"));
  }
  return {};
}

void VoiceChangerModel::record() {
  if (phase_ == Phase::idle) {
    startDetached(start(), QStringLiteral("voice changer recording"));
  } else if (phase_ == Phase::recording) {
    startDetached(stop(), QStringLiteral("voice changer recording"));
  }
}

// Picking during processing is allowed: the new process() takes a higher generation and the older
// run's result is dropped. An unknown id is ignored, so preset_ stays one of the listed presets.
void VoiceChangerModel::pick(const QString& id) {
  if (id == preset_ || phase_ == Phase::sending) return;
  if (std::ranges::none_of(voiceChangerPresets, [&id](const VoicePreset& p) { return id == QLatin1String(p.id); })) return;
  preset_ = id;
  emit changed();
  // While recording the choice waits for the clip.
  if (clip_ && phase_ != Phase::recording) startDetached(process(), QStringLiteral("voice change"));
}

void VoiceChangerModel::togglePlay() {
  if (phase_ != Phase::ready) return;
  if (!playing_) {
    startDetached(play(), QStringLiteral("voice preview"));
    return;
  }
  pausePlayer();
  emit changed();
}

// The clip is cleared along with the preview; otherwise a pick() in the idle phase would process
// the old recording again.
void VoiceChangerModel::rerecord() {
  if (phase_ != Phase::ready) return;
  ++generation_;
  pausePlayer();
  deletePreview();
  clip_.reset();
  fxBytes_.reset();
  fxPreset_.clear();
  setPhase(Phase::idle);
}

void VoiceChangerModel::send() { startDetached(sendNow(), QStringLiteral("voice changer send")); }

QCoro::Task<void> VoiceChangerModel::start() {
  if (phase_ != Phase::idle || starting_ || !alive()) co_return;
  QPointer<VoiceChangerModel> self(this);
  // A reference of its own lets the recording be cancelled below even when the model was destroyed
  // during a wait.
  const std::shared_ptr<voice::VoiceRecording> recording = recording_;
  // The phase stays idle until the microphone is open, so this flag is what stops a second tap
  // from starting another recording.
  starting_ = true;
  if (stopPlayback_) co_await stopPlayback_();
  RecordingStart start;
  // A dialog closed while playback was stopping does not open the microphone at all.
  if (self && alive()) start = co_await startRecordingOf(recording);
  if (!self || !alive()) {
    // Closed while the microphone opened: nothing is kept.
    co_await recording->cancel();
    co_return;
  }
  starting_ = false;
  start.report(ui_);
  if (!start.started) co_return;
  // Each tick refreshes the elapsed time in the status text; at the longest length the tick ends
  // the clip through the same stop() as the button.
  ticker_ = devices_.clock.startRepeating(kRecordingTickMs, [this] {
    if (recording_->elapsedMs() < voice::kLongestClipMs) {
      emit changed();
    } else {
      startDetached(stop(), QStringLiteral("voice changer recording"));
    }
  });
  setPhase(Phase::recording);
}

QCoro::Task<void> VoiceChangerModel::stop() {
  if (phase_ != Phase::recording || stopping_) co_return;
  QPointer<VoiceChangerModel> self(this);
  const std::shared_ptr<voice::VoiceRecording> recording = recording_;
  ticker_.cancel();
  // The phase remains recording while the clip is finished, so this flag keeps a second tap from
  // finishing it twice.
  stopping_ = true;
  RecordingEnd end = co_await finishRecordingOf(recording);
  if (!self || !alive()) co_return;
  stopping_ = false;
  // Without a clip there is nothing to process, so the model returns to idle and can record again.
  if (!end.clip) {
    setPhase(Phase::idle);
    end.report(ui_);
    co_return;
  }
  clip_ = std::move(end.clip);
  co_await process();
}

QCoro::Task<void> VoiceChangerModel::process() {
  if (!clip_ || !alive()) co_return;
  QPointer<VoiceChangerModel> self(this);
  // Preset and bytes are copied next to the run number because pick() may change preset_ during
  // the waits; the result must be labelled with the preset it was made for.
  const int run = ++generation_;
  const QString preset = preset_;
  const QByteArray wav = clip_->bytes;
  pausePlayer();
  setPhase(Phase::processing);
  QByteArray changedWav;
  std::exception_ptr failure;
  try {
    changedWav = co_await devices_.effect(wav, preset);
  } catch (...) {
    failure = std::current_exception();
  }
  // An outdated run still logs its failure but neither changes the phase nor shows a message. When
  // the very first run fails, the phase is ready without a preview: the status shows 0:00, and
  // playing and sending do nothing.
  if (failure) {
    relayLog(QStringLiteral("voice change failed: ") + logType(failure));
    if (!self || !alive() || run != generation_) co_return;
    // The earlier preview, if any, stays.
    setPhase(Phase::ready);
    showSnack(ui_, withReason(QStringLiteral("变声失败：{p0}"), failure));
    co_return;
  }
  if (!self || !alive() || run != generation_) co_return;
  QCoro::Task<QString> asking = devices_.folder ? devices_.folder() : voice::voiceTempDir();
  const QString folder = co_await std::move(asking);
  if (!self || !alive() || run != generation_) co_return;
  // The old file goes only after the last generation check, so an outdated run cannot delete the
  // preview of a newer one.
  deletePreview();
  const QString path = folder + QStringLiteral("/fx_preview_") + QString::number(devices_.clock.nowMs() * 1000) +
                       QStringLiteral(".wav");
  try {
    writePrivateFile(path, changedWav);
  } catch (const FileError& unwritten) {
    relayLog(QStringLiteral("voice preview not written: ") + unwritten.reason());
    setPhase(Phase::ready);
    showSnack(ui_, t(QStringLiteral("变声失败：{p0}"), {{QStringLiteral("p0"), unwritten.reason()}}));
    co_return;
  }
  // Path, bytes and preset are set with no wait between them, so they describe the same preview
  // when sendNow() compares fxPreset_ with preset_.
  previewPath_ = path;
  fxBytes_ = std::move(changedWav);
  fxPreset_ = preset;
  setPhase(Phase::ready);
  co_await play();
}

QCoro::Task<void> VoiceChangerModel::play() {
  if (previewPath_.isEmpty() || !alive()) co_return;
  QPointer<VoiceChangerModel> self(this);
  voice::VoicePlayer& preview = player();
  std::exception_ptr failure;
  try {
    co_await preview.play(previewPath_);
  } catch (...) {
    failure = std::current_exception();
  }
  // A failed playback is only logged; playing_ stays false and the preview can still be sent or
  // tried again.
  if (failure) {
    relayLog(QStringLiteral("voice preview failed: ") + logType(failure));
    co_return;
  }
  if (!self || !alive()) co_return;
  playing_ = true;
  emit changed();
}

QCoro::Task<void> VoiceChangerModel::sendNow() {
  // A preview of another preset, left by a failed run, does not go.
  if (phase_ != Phase::ready || !clip_ || !fxBytes_ || fxPreset_ != preset_ || !alive()) co_return;
  QPointer<VoiceChangerModel> self(this);
  pausePlayer();
  setPhase(Phase::sending);
  // A copy for the encoder, which keeps the sound independent of the members while this waits.
  const QByteArray wav = *fxBytes_;
  // Drops one trailing extension of lower-case letters or digits, so "clip.wav" becomes "clip".
  static const QRegularExpression extension(QStringLiteral("\\.[a-z0-9]+$"));
  const QString baseName = QString(clip_->name).remove(extension);
  voice::ChangedVoice encoded = co_await devices_.fx.encode(wav, baseName);
  if (!self || !alive()) co_return;
  qint64 duration = wavDurationMs(wav);
  // A header that gives no length falls back to the length measured for the recording.
  if (duration < 1) duration = clip_->durationMs;
  finish(QVariant::fromValue(ChangedVoiceToSend{.voice = std::move(encoded), .durationMs = duration}));
}

void VoiceChangerModel::setPhase(Phase phase) {
  phase_ = phase;
  emit changed();
}

// Created on first use and then kept, so the completed signal is connected just once.
voice::VoicePlayer& VoiceChangerModel::player() {
  if (!player_) {
    player_ = devices_.newPlayer();
    connect(player_.get(), &voice::VoicePlayer::completed, this, [this] {
      playing_ = false;
      emit changed();
    });
  }
  return *player_;
}

// Emits nothing; callers emit changed() themselves or through setPhase().
void VoiceChangerModel::pausePlayer() {
  if (player_) player_->pause();
  playing_ = false;
}

void VoiceChangerModel::deletePreview() {
  if (previewPath_.isEmpty()) return;
  // The path is emptied as it is handed over, so a later call finds nothing to delete.
  voice::deleteQuietly(std::exchange(previewPath_, QString()));
}

void VoiceChangerModel::release() {
  if (released_) return;
  released_ = true;
  // Makes a process() that is still waiting drop its result instead of writing a new preview.
  ++generation_;
  ticker_.cancel();
  // The cancel runs detached because the destructor also comes through here and cannot wait; the
  // shared pointer it is given keeps the recording alive.
  if (recording_->recording()) startDetached(cancelRecording(recording_), QStringLiteral("voice changer cancel"));
  if (player_) {
    player_->pause();
    player_->dispose();
  }
  deletePreview();
}

}  // namespace velaro::app

#include "moc_voice_changer_model.cpp"
