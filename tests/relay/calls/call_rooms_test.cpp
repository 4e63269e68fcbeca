/*
 * These tests drive CallRooms through create, join, ping and leave, with a recording forwarder in
 * place of real media and a clock whose skew the test moves, so timeouts pass without waiting.
 * Each scenario builds its own forwarder, clock and rooms and then compares refusals, rosters and
 * closed seats with what the limits allow. The last test adds a second thread, held inside the
 * forwarder, to see what other requests can do meanwhile.
 */
#include "calls/call_rooms.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "http/api_error.h"
#include "recording_forwarder.h"

namespace velaro::relay {
namespace VELARO_FILE_SCOPE {

const CallOwner kRoom{std::nullopt, Bytes(32, 7)};
const std::vector<CallTrack> kVoice{{"0", "audio"}};

std::vector<std::string> pids_of(const std::vector<RosterEntry>& roster) {
  std::vector<std::string> pids;
  for (const RosterEntry& entry : roster) pids.push_back(entry.pid);
  return pids;
}

// The status and code a refusal carries; 0 when nothing was refused.
template <class Step>
std::pair<int, std::string> refusal_of(Step step) {
  // Any other exception passes through and fails the test, so a forwarder error is not mistaken
  // for a refusal.
  try {
    step();
  } catch (const ApiError& refused) {
    return {refused.status(), refused.code()};
  }
  return {0, ""};
}

// A seat is judged by its media as well as by its pings: one whose media
// never came up, or went down, leaves the call though it still pings.
TEST(CallRooms, ASeatWhoseMediaNeverConnectsOrIsLostLeavesThoughItPings) {
  struct Case {
    const char* name;
    SeatMedia media;
    std::int64_t seconds_later;
    bool stays;
  };
  // With a connect timeout of 10 s, a waiting seat stays at 5 s and goes at 11 s. A connected one
  // at 30 s is still inside the 75 s seat timeout, and a lost one goes with no time passed.
  const Case cases[] = {
      {"connected", SeatMedia::connected, 30, true},
      {"waiting, inside the connect timeout", SeatMedia::waiting, 5, true},
      {"waiting, past the connect timeout", SeatMedia::waiting, 11, false},
      {"lost", SeatMedia::lost, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingForwarder forwarder;
    RelayClock clock(0);
    CallRooms rooms(forwarder, clock, CallLimits{.seat_timeout_ms = 75'000, .connect_timeout_ms = 10'000});
    const OpenedSeat staying = rooms.create(kRoom, "a", "call", false, "offer", kVoice);
    const OpenedSeat judged = rooms.join(kRoom, "b", "call", "offer", kVoice);
    forwarder.set_media(judged.pid, c.media);
    clock.set_skew(c.seconds_later);
    // The judged seat pings first, so its own ping must meet the 404 once its media has failed it.
    EXPECT_EQ(refusal_of([&] { rooms.ping(kRoom, "call", {judged.pid, judged.ptoken}); }).first, c.stays ? 0 : 404);
    // The roster leaves out the seat that asks, so it holds the judged seat or nothing.
    EXPECT_EQ(pids_of(rooms.ping(kRoom, "call", {staying.pid, staying.ptoken})),
              c.stays ? std::vector{judged.pid} : std::vector<std::string>{});
    // Comparing the whole list also shows that the seat was closed once and that the staying seat
    // was not.
    EXPECT_EQ(forwarder.closed_seats(), c.stays ? std::vector<std::string>{} : std::vector{judged.pid});
  }
}

TEST(CallRooms, LiveCallsAndSeatsAreBoundedPerAddressAndInTotal) {
  RecordingForwarder forwarder;
  RelayClock clock(0);
  CallRooms rooms(forwarder, clock,
                  CallLimits{.calls = 2, .calls_per_address = 1, .seats = 4, .seats_per_address = 2});
  rooms.create(kRoom, "a", "call-1", false, "offer", kVoice);
  // Address a is at its limit of one call while the total is 1 of 2, so the address limit answers,
  // with 429.
  EXPECT_EQ(refusal_of([&] { rooms.create(kRoom, "a", "call-2", false, "offer", kVoice); }),
            std::pair(429, std::string("too_many_calls")));
  rooms.create(kRoom, "b", "call-2", false, "offer", kVoice);
  // Address c has no call yet, but both places are taken, so the total answers, with 503.
  EXPECT_EQ(refusal_of([&] { rooms.create(kRoom, "c", "call-3", false, "offer", kVoice); }),
            std::pair(503, std::string("calls_full")));

  // A seat whose media could not be opened gives its place back.
  EXPECT_THROW(rooms.join(kRoom, "a", "call-2", "refused", kVoice), std::runtime_error);
  // This brings a to 2 seats and the total to 3. Had the failed join kept its place, a would
  // already be at 2 and be refused here.
  const OpenedSeat second = rooms.join(kRoom, "a", "call-2", "offer", kVoice);
  EXPECT_EQ(refusal_of([&] { rooms.join(kRoom, "a", "call-1", "offer", kVoice); }),
            std::pair(429, std::string("too_many_calls")));
  rooms.join(kRoom, "c", "call-1", "offer", kVoice);
  // The join from c made 4 seats of 4, so d is refused though it has none; the leave below frees
  // the place d then takes.
  EXPECT_EQ(refusal_of([&] { rooms.join(kRoom, "d", "call-1", "offer", kVoice); }),
            std::pair(503, std::string("calls_full")));
  rooms.leave(kRoom, "call-2", {second.pid, second.ptoken});
  rooms.join(kRoom, "d", "call-1", "offer", kVoice);
}

// The rooms' lock is not held while the forwarder answers a seat.
TEST(CallRooms, ASeatWhoseMediaIsSlowToOpenHoldsUpNoOtherRequest) {
  RecordingForwarder forwarder;
  RelayClock clock(0);
  CallRooms rooms(forwarder, clock, CallLimits{});
  const OpenedSeat first = rooms.create(kRoom, "a", "call-1", false, "offer", kVoice);
  forwarder.hold("slow");
  // The async policy matters: a deferred call would not start before get, and the wait below would
  // not end.
  auto slow = std::async(std::launch::async, [&] { return rooms.join(kRoom, "b", "call-1", "slow", kVoice); });
  forwarder.wait_until_opening("slow");

  rooms.create(kRoom, "c", "call-2", false, "offer", kVoice);
  // Until its answer is in, the slow seat is nobody's to see.
  EXPECT_EQ(pids_of(rooms.ping(kRoom, "call-1", {first.pid, first.ptoken})), std::vector<std::string>{});
  const OpenedSeat third = rooms.join(kRoom, "d", "call-1", "offer", kVoice);
  EXPECT_EQ(pids_of(third.roster), std::vector{first.pid});
  EXPECT_EQ(slow.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  forwarder.release("slow");
  const OpenedSeat late = slow.get();
  // The late roster includes the third seat, which joined during the wait, so it is taken after
  // the answer is in.
  EXPECT_EQ(pids_of(late.roster), (std::vector{first.pid, third.pid}));
  EXPECT_EQ(rooms.count(CallOwner{std::nullopt, std::nullopt}, "call-1"), 3u);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::relay
