#pragma once

#include <qcoro/qcorotask.h>

#include "bindings/messaging_records.h"

namespace velaro::app {

// Shows a received place over the window: its map, name, address and
// coordinates, with the map applications that can open it.
class LocationViewer {
 public:
  virtual ~LocationViewer() = default;
  // Completes when the user has closed it.
  virtual QCoro::Task<void> showLocation(LocationInfo location) = 0;
};

}  // namespace velaro::app
