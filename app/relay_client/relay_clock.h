#pragma once

#include <QtGlobal>

#include "runtime/clock.h"

namespace velaro::app {

// The relay's time in whole seconds as this device sees it: local time plus
// an offset learned from the socket. One per relay host, shared by every
// client of that host; it stamps signed requests, socket logins and pings.
class RelayClock {
 public:
  explicit RelayClock(const Clock& local) : local_(local) {}

  qint64 now() const { return local_.nowSeconds() + offset_; }
  qint64 offset() const { return offset_; }

  // Adopts the server's time when it is more than 1 s off.
  void observe(qint64 serverSeconds);

 private:
  const Clock& local_;
  qint64 offset_ = 0;
};

}  // namespace velaro::app
