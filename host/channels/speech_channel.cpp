#include "channels/speech_channel.h"

#include <qcoro/qcorofuture.h>

#include <QtConcurrent/QtConcurrentRun>

#include "channels/channel_arguments.h"
#include "channels/transcribe_job.h"

namespace velaro::host {

SpeechChannel::SpeechChannel(const SpeechRecognizer& recognizer) : recognizer_(recognizer) {
  // Every call gets a worker of its own; none waits behind another.
  workers_.setMaxThreadCount(64);
}

SpeechChannel::~SpeechChannel() { workers_.waitForDone(); }

QCoro::Task<QVariant> SpeechChannel::invokeMethod(QString method, QVariant argument) {
  if (method == QLatin1String("supported")) co_return QVariant(recognizer_.anyInstalled());
  if (method == QLatin1String("transcribe")) co_return co_await transcribe(std::move(argument));
  throw app::MissingChannelImplementation(kSpeechChannelName, method);
}

QCoro::Task<QVariant> SpeechChannel::transcribe(QVariant argument) {
  const auto path = stringArgument(argument, QStringLiteral("path"));
  if (!path) throw app::HostPlatformError(QStringLiteral("failed: bad_args"));
  TranscribeJob job{*path, stringArgument(argument, QStringLiteral("locale")).value_or(QString()), {}, {}};
  const SpeechRecognizer& recognizer = recognizer_;
  job = co_await QtConcurrent::run(&workers_, [job, &recognizer]() mutable {
    runTranscribeJob(job, recognizer);
    return job;
  });
  if (!job.error.isEmpty()) throw app::HostPlatformError(job.error);
  co_return QVariant(job.text);
}

}  // namespace velaro::host
