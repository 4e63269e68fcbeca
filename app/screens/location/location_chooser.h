#pragma once

#include <qcoro/qcorotask.h>

#include <optional>

#include "bindings/messaging_records.h"

namespace velaro::app {

// Lets the user choose a place to send.
class LocationChooser {
 public:
  virtual ~LocationChooser() = default;
  // None when the user closed it without a place.
  virtual QCoro::Task<std::optional<LocationInfo>> pickLocation() = 0;
};

}  // namespace velaro::app
