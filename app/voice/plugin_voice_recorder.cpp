/*
 * Records the default microphone into a file through a Qt capture session. The Qt objects are
 * built by the first start() and reused until dispose(). start() and stop() give the recorder an
 * order, then wait on the shared wakeup for at most the time limit and judge the outcome by the
 * recorder's state and the stored error text. cancel() gives the stop order without waiting for
 * it.
 */
#include "plugin_voice_recorder.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QUrl>
#include <stdexcept>

#include "l10n/localisation.h"

namespace velaro::app::voice {

MicrophoneUnavailable::MicrophoneUnavailable()
    : std::runtime_error(t(QStringLiteral("无法使用麦克风")).toStdString()) {}

RecordingSettings recordingSettings(bool wav) {
  if (wav)
    return {
        .encoder = RecordingSettings::Encoder::wav, .sampleRate = 48'000, .channels = 1, .bitRate = 128'000};
  // At 48 000 bit/s a minute of speech takes about 360 000 bytes.
  return {
      .encoder = RecordingSettings::Encoder::aacLc, .sampleRate = 44'100, .channels = 1, .bitRate = 48'000};
}

PluginVoiceRecorder::PluginVoiceRecorder(bool wav, Clock& clock) : wav_(wav), clock_(clock) {}

PluginVoiceRecorder::Platform& PluginVoiceRecorder::recorder() {
  // Later calls get the same block, so the signals are connected once per block and not once per
  // recording.
  if (platform_) return *platform_;
  platform_ = std::make_unique<Platform>();
  // The error handler below keeps this reference after the method returns; it names the block on
  // the heap, which also owns the recorder that sends the signal.
  Platform& made = *platform_;
  made.session.setAudioInput(&made.input);
  made.session.setRecorder(&made.recorder);
  const RecordingSettings settings = recordingSettings(wav_);
  QMediaFormat format;
  const bool pcm = settings.encoder == RecordingSettings::Encoder::wav;
  format.setFileFormat(pcm ? QMediaFormat::Wave : QMediaFormat::Mpeg4Audio);
  format.setAudioCodec(pcm ? QMediaFormat::AudioCodec::Wave : QMediaFormat::AudioCodec::AAC);
  made.recorder.setMediaFormat(format);
  made.recorder.setAudioSampleRate(settings.sampleRate);
  made.recorder.setAudioChannelCount(settings.channels);
  made.recorder.setAudioBitRate(settings.bitRate);
  made.recorder.setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
  // The state is not passed on: the waiting conditions read it from the recorder when they are
  // woken.
  QObject::connect(&made.recorder, &QMediaRecorder::recorderStateChanged, &made.wakeup, &Wakeup::woke);
  QObject::connect(&made.recorder, &QMediaRecorder::errorOccurred, &made.wakeup,
                   [&made](QMediaRecorder::Error, const QString& text) {
                     // The text doubles as the error flag, so it must not stay empty.
                     made.error = text.isEmpty() ? QStringLiteral("recording failed") : text;
                     emit made.wakeup.woke();
                   });
  return made;
}

QCoro::Task<bool> PluginVoiceRecorder::hasPermission() { co_return true; }

QCoro::Task<void> PluginVoiceRecorder::start(QString path) {
  // Checked before recorder() builds anything, so a machine without an input fails at once with
  // its own exception type and does not sit out the time limit.
  if (QMediaDevices::defaultAudioInput().isNull()) throw MicrophoneUnavailable();
  Platform& platform = recorder();
  // A text left from an earlier recording would satisfy the condition below and make this start
  // fail.
  platform.error.clear();
  platform.recorder.setOutputLocation(QUrl::fromLocalFile(path));
  platform.recorder.record();
  // Named: GCC 12 destroys a lambda written inside co_await twice.
  const std::function<bool()> answered = [&platform] {
    return !platform.error.isEmpty() || platform.recorder.recorderState() == QMediaRecorder::RecordingState;
  };
  const bool started = co_await waitFor(platform.wakeup, clock_, kRecorderAnswerMs, answered);
  // Reached on a timeout as well as on an error. The recorder is told to stop in both cases, since
  // after a timeout it may still be about to start.
  if (!started || !platform.error.isEmpty()) {
    platform.recorder.stop();
    throw std::runtime_error(platform.error.isEmpty() ? "the recorder did not start"
                                                      : platform.error.toStdString());
  }
}

QCoro::Task<std::optional<QString>> PluginVoiceRecorder::stop() {
  if (!platform_) co_return std::nullopt;
  Platform& platform = *platform_;
  platform.recorder.stop();
  const std::function<bool()> stopped = [&platform] {
    return platform.recorder.recorderState() == QMediaRecorder::StoppedState;
  };
  // The recorder may still be finishing the file when its stop() returns, so the path is handed
  // out after it reports the stopped state or the limit passes.
  co_await waitFor(platform.wakeup, clock_, kRecorderAnswerMs, stopped);
  if (!platform.error.isEmpty()) throw std::runtime_error(platform.error.toStdString());
  const QUrl written = platform.recorder.actualLocation();
  // Without a usable location the answer is none, and VoiceRecording falls back to the path it
  // asked for.
  if (!written.isLocalFile()) co_return std::nullopt;
  co_return written.toLocalFile();
}

QCoro::Task<void> PluginVoiceRecorder::cancel() {
  if (!platform_) co_return;
  platform_->recorder.stop();
  co_return;
}

// A start() after this builds a fresh block, since recorder() finds the pointer empty.
void PluginVoiceRecorder::dispose() { platform_.reset(); }

}  // namespace velaro::app::voice
