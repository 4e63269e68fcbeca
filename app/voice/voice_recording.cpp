/*
 * Takes a recording from start to bytes. start() picks a file in the voice folder and has the
 * recorder write it, finish() reads that file into memory and deletes it, and cancel() deletes it
 * unread. startMs_ marks a recording in progress: it is set once the recorder has started, and
 * finish() and cancel() clear it before their first wait, so a second call meanwhile finds nothing
 * to end.
 */
#include "voice_recording.h"

#include <QDateTime>
#include <QFile>
#include <exception>

#include "l10n/localisation.h"
#include "runtime/log.h"
#include "voice_files.h"

namespace velaro::app::voice {

RecordingInCall::RecordingInCall() : std::runtime_error(t(QStringLiteral("正在通话中")).toStdString()) {}

namespace {
bool never() { return false; }
}  // namespace

std::function<bool()> VoiceRecording::inCall = never;

VoiceRecording::VoiceRecording(VoiceRecorder& recorder, QString extension, Clock& clock,
                               FolderProvider folder)
    : recorder_(recorder),
      extension_(std::move(extension)),
      clock_(clock),
      folder_(folder ? std::move(folder) : FolderProvider(voiceTempDir)) {}

QCoro::Task<bool> VoiceRecording::start() {
  // Asked before anything else, so a call in progress is reported without touching the recorder.
  // An empty hook counts as no call.
  if (inCall && inCall()) throw RecordingInCall();
  if (!co_await recorder_.hasPermission()) co_return false;
  const qint64 now = clock_.nowMs();
  const QString path =
      co_await folder_() + QStringLiteral("/voice_") + QString::number(now) + QLatin1Char('.') + extension_;
  // When this throws, startMs_ stays unset and recording() remains false.
  co_await recorder_.start(path);
  path_ = path;
  // From the first sound: the microphone may take a while to open.
  startMs_ = clock_.nowMs();
  co_return true;
}

qint64 VoiceRecording::elapsedMs() const { return startMs_ ? clock_.nowMs() - *startMs_ : 0; }

QCoro::Task<std::optional<VoiceClip>> VoiceRecording::finish() {
  if (!startMs_) co_return std::nullopt;
  const qint64 started = *startMs_;
  // Measured before the recorder is stopped, because its wait would otherwise count as recorded
  // time.
  const qint64 durationMs = clock_.nowMs() - started;
  startMs_.reset();
  const std::optional<QString> written = co_await recorder_.stop();
  // When the recorder names no file, the path it was started with is used.
  const QString file = written.value_or(path_);
  path_.clear();
  if (file.isEmpty()) co_return std::nullopt;
  // 999 ms is thrown away, exactly 1 000 ms is kept. The check follows the stop, so the recorder
  // is stopped for a short clip too.
  if (durationMs < kShortestClipMs) {
    deleteQuietly(file);
    co_return std::nullopt;
  }
  QFile clipFile(file);
  if (!clipFile.open(QIODevice::ReadOnly)) {
    deleteQuietly(file);
    throw std::runtime_error("the recorded clip cannot be read: " + clipFile.errorString().toStdString());
  }
  VoiceClip clip{.bytes = clipFile.readAll(),
                 .durationMs = std::min(durationMs, kLongestClipMs),
                 .name = QStringLiteral("voice_") + voiceClipStamp(QDateTime::fromMSecsSinceEpoch(started)) +
                         QLatin1Char('.') + extension_};
  clipFile.close();
  relayLog(QStringLiteral("voice recorded %1 B %2ms").arg(clip.bytes.size()).arg(clip.durationMs));
  // The clip holds the bytes by now, so the file is no longer needed.
  deleteQuietly(file);
  co_return clip;
}

QCoro::Task<void> VoiceRecording::cancel() {
  if (!startMs_) co_return;
  startMs_.reset();
  // Taken out of the member before the wait, so path_ is already empty while the recorder is
  // cancelling.
  const QString file = std::exchange(path_, QString());
  std::exception_ptr failure;
  try {
    co_await recorder_.cancel();
  } catch (...) {
    // A recorder that fails to cancel is only logged, so the file is deleted in that case too.
    failure = std::current_exception();
  }
  if (failure) relayLog(QStringLiteral("voice cancel failed: ") + logType(failure));
  deleteQuietly(file);
}

}  // namespace velaro::app::voice
