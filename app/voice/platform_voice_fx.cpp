/*
 * Tries two ways to shrink a recorded WAV. The host encoder comes first and works on a pair of
 * temporary files; when it throws or yields nothing, a downsampling call works on the bytes in
 * memory. A failure of either is logged and not passed on, so the last resort is the WAV just as
 * it came in.
 */
#include "voice/platform_voice_fx.h"

#include <QFile>
#include <QVariantMap>
#include <exception>
#include <stdexcept>

#include "bindings/voice_fx.h"
#include "runtime/log.h"
#include "store/private_temp.h"
#include "voice_files.h"

namespace velaro::app::voice {

PlatformVoiceFx::PlatformVoiceFx(HostChannels& channels, Clock& clock, FolderProvider folder)
    : channels_(channels),
      clock_(clock),
      folder_(folder ? std::move(folder) : FolderProvider(voiceTempDir)) {}

QCoro::Task<QByteArray> PlatformVoiceFx::hostM4a(const QByteArray& wav, const QString& input,
                                                 const QString& output) {
  // The host is given paths, not bytes, so the WAV goes through a file and the result is read once
  // the call has completed.
  writePrivateFile(input, wav);
  const QVariantMap paths{{QStringLiteral("input"), input}, {QStringLiteral("output"), output}};
  co_await channels_.channel(kMediaChannelName).invokeMethod(QStringLiteral("wavToM4a"), paths);
  QFile out(output);
  if (!out.open(QIODevice::ReadOnly)) throw std::runtime_error("the encoded voice cannot be read");
  co_return out.readAll();
}

QCoro::Task<ChangedVoice> PlatformVoiceFx::encode(QByteArray wav, QString baseName) {
  // Both files share one stem, the clock's milliseconds times 1000: at 1700000000123 ms it is
  // "fx_1700000000123000".
  const QString stem = co_await folder_() + QStringLiteral("/fx_") + QString::number(clock_.nowMs() * 1000);
  const QString input = stem + QStringLiteral(".wav");
  const QString output = stem + QStringLiteral(".m4a");
  QByteArray m4a;
  std::exception_ptr failure;
  try {
    m4a = co_await hostM4a(wav, input, output);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) relayLog(QStringLiteral("voice encode failed, sending wav: ") + logType(failure));
  // Runs after success and failure alike, as hostM4a may throw with the input already written and
  // the output not yet there.
  deleteQuietly(input);
  deleteQuietly(output);
  // An empty result counts as a failed encode even when nothing was thrown.
  if (!m4a.isEmpty())
    co_return ChangedVoice{m4a, baseName + QStringLiteral(".m4a"), QStringLiteral("audio/mp4")};

  QByteArray smaller = wav;
  std::exception_ptr downsampleFailure;
  try {
    const AppArgs<wire::api::VoiceDownsample> args{.wav = wav, .target_rate = kFallbackSampleRate};
    smaller = co_await voiceDownsample(args);
  } catch (...) {
    downsampleFailure = std::current_exception();
  }
  if (downsampleFailure) {
    relayLog(QStringLiteral("voice downsample failed: ") + logType(downsampleFailure));
    smaller = wav;
  }
  co_return ChangedVoice{smaller, baseName + QStringLiteral(".wav"), QStringLiteral("audio/wav")};
}

}  // namespace velaro::app::voice
