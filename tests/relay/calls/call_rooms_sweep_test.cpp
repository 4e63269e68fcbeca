#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "calls/call_rooms.h"

namespace velaro::relay {
namespace VELARO_FILE_SCOPE {

// Answers every seat and records which ones it was told to close.
class RecordingForwarder final : public MediaForwarder {
 public:
  std::string open_seat(const SeatRef&, const std::string&) override { return "answer"; }
  Forwarded forward(const SeatRef&, const std::vector<PublishedTrack>& tracks) override {
    return {std::nullopt, std::vector<std::optional<std::string>>(tracks.size())};
  }
  void apply_answer(const SeatRef&, const std::string&) override {}
  void close_seat(const SeatRef& seat) override { closed.push_back(seat.pid); }

  std::vector<std::string> closed;
};

// A call whose devices all died gets no more requests: only the sweep
// releases its media. The seats age with the relay clock's skew.
TEST(CallRoomsSweep, ReleasesTheSeatsThatStoppedPingingWithoutAnyRequest) {
  RecordingForwarder forwarder;
  RelayClock clock(0);
  CallRooms rooms(forwarder, clock, 5000);
  const CallOwner owner{std::nullopt, Bytes(32, 7)};
  const OpenedSeat pinging = rooms.create(owner, "call", false, "offer", {{"0", "audio"}});
  const OpenedSeat silent = rooms.join(owner, "call", "offer", {{"0", "audio"}});
  clock.set_skew(3);
  rooms.ping(owner, "call", {pinging.pid, pinging.ptoken});

  clock.set_skew(6);
  rooms.sweep();
  EXPECT_EQ(forwarder.closed, std::vector{silent.pid});
  clock.set_skew(12);
  rooms.sweep();
  EXPECT_EQ(forwarder.closed, (std::vector{silent.pid, pinging.pid}));
  EXPECT_EQ(rooms.count(owner, "call"), std::nullopt);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::relay
