/*
 * Holds back the opening of a seat while a delay is armed, blocking the calling thread, then
 * delegates.
 */
#include "faults/slow_seat_forwarder.h"

#include <chrono>
#include <thread>

namespace velaro::relay {

std::string SlowSeatForwarder::open_seat(const SeatRef& seat, const std::string& offer) {
  if (const auto delay = faults_.take_seat_delay()) std::this_thread::sleep_for(std::chrono::milliseconds(*delay));
  return inner_.open_seat(seat, offer);
}

}  // namespace velaro::relay
