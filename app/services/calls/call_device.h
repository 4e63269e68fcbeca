#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QVariant>

#include "host_channels/host_channels.h"

// The platform side of a call: the ring and ringback loop and the in-call
// state (keeping the machine awake, the proximity sensor, a minimised call).
namespace velaro::app::calls {

inline const QString kCallDeviceChannel = QStringLiteral("sorvani/call");

// None of the operations ever fails.
class CallDevice {
 public:
  virtual ~CallDevice() = default;
  virtual QCoro::Task<void> setInCall(bool on, bool proximity, bool minimized = false) = 0;
  virtual QCoro::Task<void> startRinging(bool sound) = 0;
  virtual QCoro::Task<void> stopRinging() = 0;
  virtual QCoro::Task<void> startRingback() = 0;
  virtual QCoro::Task<void> stopRingback() = 0;
};

// Forwards each operation to the host's "sorvani/call" channel. A host
// without the channel does nothing and nothing is logged; any other failure
// is logged. The channels outlive it.
class PlatformCallDevice final : public CallDevice {
 public:
  explicit PlatformCallDevice(HostChannels& channels) : channels_(channels) {}
  QCoro::Task<void> setInCall(bool on, bool proximity, bool minimized = false) override;
  QCoro::Task<void> startRinging(bool sound) override;
  QCoro::Task<void> stopRinging() override;
  QCoro::Task<void> startRingback() override;
  QCoro::Task<void> stopRingback() override;

 private:
  QCoro::Task<void> invoke(QString method, QVariant arguments = {});

  HostChannels& channels_;
};

}  // namespace velaro::app::calls
