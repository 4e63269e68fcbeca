#pragma once

#include <QThreadPool>

#include "host_channels/host_channels.h"

namespace velaro::host {

inline const QString kMediaChannelName = QStringLiteral("sorvani/media");

// "sorvani/media": "wavToM4a" {"input", "output"} encodes the 16-bit PCM WAV
// at input as AAC in an M4A file at output, on a worker thread, and answers
// once the file is whole. Fails with HostPlatformError "failed: bad_args" (a
// path missing) or "failed: " and the reason, leaving no output file.
// Destroying the channel waits for running workers.
class MediaChannel final : public app::HostChannel {
 public:
  MediaChannel();
  ~MediaChannel() override;
  QCoro::Task<QVariant> invokeMethod(QString method, QVariant argument) override;

 private:
  QThreadPool workers_;
};

}  // namespace velaro::host
