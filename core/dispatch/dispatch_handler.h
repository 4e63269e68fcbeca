#pragma once

#include "dispatch/worker_pool.h"

namespace velaro::dispatch {

// The process-wide state of the dispatcher: the worker pool, one thread per
// logical processor. Made by the first call of either dispatcher (concurrent
// first calls make one) and kept until the process ends.
class DispatchHandler {
 public:
  DispatchHandler() : pool_(logical_processor_count()) {}
  WorkerPool& pool() { return pool_; }

 private:
  WorkerPool pool_;
};

DispatchHandler& dispatch_handler();

}  // namespace velaro::dispatch
