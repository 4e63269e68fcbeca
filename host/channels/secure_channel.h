#pragma once

#include "host_channels/host_channels.h"

namespace velaro::host {

// "sorvani/secure": "setSecure" with a flag (not a map). Turning protection
// on fails with HostPlatformError where the desktop has none; turning it off
// (or any non-flag argument) succeeds with nothing to undo.
class SecureChannel final : public app::HostChannel {
 public:
  QCoro::Task<QVariant> invokeMethod(QString method, QVariant argument) override;
};

}  // namespace velaro::host
