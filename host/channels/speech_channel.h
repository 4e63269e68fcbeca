#pragma once

#include <QThreadPool>

#include "channels/transcribe_job.h"
#include "host_channels/host_channels.h"
#include "platform/speech_recognizer.h"

namespace velaro::host {

inline const QString kSpeechChannelName = QStringLiteral("sorvani/stt");

// "sorvani/stt": "supported" answers whether a recogniser is installed;
// "transcribe" {"path", optional "locale"} runs one job on a worker thread
// and answers on the main thread with the text, or fails with
// HostPlatformError "failed: bad_args" (at once, no "path"), "failed" (the
// file cannot be decoded) or "language" (no recogniser fits). Destroying the
// channel waits for running workers.
class SpeechChannel final : public app::HostChannel {
 public:
  explicit SpeechChannel(const SpeechRecognizer& recognizer);
  ~SpeechChannel() override;
  QCoro::Task<QVariant> invokeMethod(QString method, QVariant argument) override;

 private:
  QCoro::Task<TranscribeJob> runOnWorker(TranscribeJob job);

  const SpeechRecognizer& recognizer_;
  QThreadPool workers_;
};

}  // namespace velaro::host
