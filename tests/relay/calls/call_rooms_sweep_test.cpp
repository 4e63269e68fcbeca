#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "calls/call_rooms.h"
#include "recording_forwarder.h"

namespace velaro::relay {
namespace VELARO_FILE_SCOPE {

// A call whose devices all died gets no more requests: only the sweep
// releases its media. The seats age with the relay clock's skew.
TEST(CallRoomsSweep, ReleasesTheSeatsThatStoppedPingingWithoutAnyRequest) {
  RecordingForwarder forwarder;
  RelayClock clock(0);
  CallRooms rooms(forwarder, clock, CallLimits{.seat_timeout_ms = 5000});
  const CallOwner owner{std::nullopt, Bytes(32, 7)};
  const OpenedSeat pinging = rooms.create(owner, "127.0.0.1", "call", false, "offer", {{"0", "audio"}});
  const OpenedSeat silent = rooms.join(owner, "127.0.0.1", "call", "offer", {{"0", "audio"}});
  clock.set_skew(3);
  rooms.ping(owner, "call", {pinging.pid, pinging.ptoken});

  clock.set_skew(6);
  rooms.sweep();
  EXPECT_EQ(forwarder.closed_seats(), std::vector{silent.pid});
  clock.set_skew(12);
  rooms.sweep();
  EXPECT_EQ(forwarder.closed_seats(), (std::vector{silent.pid, pinging.pid}));
  EXPECT_EQ(rooms.count(owner, "call"), std::nullopt);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::relay
