#include "channels/speech_channel.h"

#include <memory>

#include "channels/channel_arguments.h"
#include "channels/transcribe_job.h"
#include "channels/worker_call.h"

namespace velaro::host {
namespace {

// Failures are thrown outside the coroutines: GCC 12 corrupts a coroutine
// frame that throws while locals of its own are alive.
TranscribeJob jobFor(const QVariant& argument) {
  const auto path = stringArgument(argument, QStringLiteral("path"));
  if (!path) throw app::HostPlatformError(QStringLiteral("failed: bad_args"));
  return {*path, stringArgument(argument, QStringLiteral("locale")).value_or(QString()), {}, {}};
}

QVariant answer(const TranscribeJob& job) {
  if (!job.error.isEmpty()) throw app::HostPlatformError(job.error);
  return job.text;
}

}  // namespace

SpeechChannel::SpeechChannel(const SpeechRecognizer& recognizer) : recognizer_(recognizer) {
  // Every call gets a worker of its own; none waits behind another.
  workers_.setMaxThreadCount(64);
}

SpeechChannel::~SpeechChannel() { workers_.waitForDone(); }

QCoro::Task<QVariant> SpeechChannel::invokeMethod(QString method, QVariant argument) {
  if (method == QLatin1String("supported")) co_return QVariant(recognizer_.anyInstalled());
  if (method != QLatin1String("transcribe"))
    throw app::MissingChannelImplementation(kSpeechChannelName, method);
  TranscribeJob job = jobFor(argument);
  job = co_await runOnWorker(std::move(job));
  co_return answer(job);
}

QCoro::Task<TranscribeJob> SpeechChannel::runOnWorker(TranscribeJob job) {
  auto shared = std::make_shared<TranscribeJob>(std::move(job));
  const SpeechRecognizer& recognizer = recognizer_;
  const std::function<void()> work = [shared, &recognizer] { runTranscribeJob(*shared, recognizer); };
  co_await onWorker(workers_, work);
  co_return TranscribeJob(*shared);
}

}  // namespace velaro::host
