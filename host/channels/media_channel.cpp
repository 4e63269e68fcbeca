/*
 * Checks a call's paths, runs the encoder on a pool thread and turns the outcome into an answer or
 * an exception. The coroutine and the worker share one EncodeJob. The worker writes only its
 * error, and the coroutine reads that after onWorker has resumed it, so the job needs no lock.
 */
#include "channels/media_channel.h"

#include <memory>
#include <stdexcept>

#include "channels/channel_arguments.h"
#include "channels/worker_call.h"
#include "platform/m4a_encoder.h"

namespace velaro::host {
namespace {

struct EncodeJob {
  QString input;
  QString output;
  // Empty on success.
  QString error;
};

// Thrown outside the coroutine: GCC 12 corrupts a coroutine frame that
// throws while locals of its own are alive.
EncodeJob jobFor(const QVariant& argument) {
  const auto input = stringArgument(argument, QStringLiteral("input"));
  const auto output = stringArgument(argument, QStringLiteral("output"));
  if (!input || !output || input->isEmpty() || output->isEmpty()) {
    throw app::HostPlatformError(QStringLiteral("failed: bad_args"));
  }
  return {*input, *output, {}};
}

void answer(const EncodeJob& job) {
  if (!job.error.isEmpty()) throw app::HostPlatformError(QStringLiteral("failed: ") + job.error);
}

}  // namespace

// A third encode waits in the pool's queue until one of two running ones ends.
MediaChannel::MediaChannel() { workers_.setMaxThreadCount(2); }

MediaChannel::~MediaChannel() { workers_.waitForDone(); }

QCoro::Task<QVariant> MediaChannel::invokeMethod(QString method, QVariant argument) {
  if (method != QLatin1String("wavToM4a")) throw app::MissingChannelImplementation(kMediaChannelName, method);
  // Shared ownership keeps the job alive for the worker even if the coroutine's frame is destroyed
  // first.
  auto job = std::make_shared<EncodeJob>(jobFor(argument));
  const std::function<void()> work = [job] {
    // onWorker's work must not throw, so a failure travels back as text in the job.
    try {
      encodeWavToM4a(job->input, job->output);
    } catch (const std::exception& failure) {
      job->error = QString::fromUtf8(failure.what());
    }
  };
  co_await onWorker(workers_, work);
  answer(*job);
  co_return QVariant();
}

}  // namespace velaro::host
