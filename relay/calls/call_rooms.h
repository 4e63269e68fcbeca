#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "calls/media_forwarder.h"
#include "services/relay_clock.h"

// The relay's call rooms: who holds which seat in which call and what each
// seat publishes. Rooms live in memory only; a seat that stops pinging is
// dropped, and a call ends with its last seat. Refusals are ApiErrors.
namespace velaro::relay {

inline constexpr std::size_t kVideoSeats = 9;
inline constexpr std::size_t kVoiceSeats = 12;

// Who a call belongs to: a group (its token checked by the caller against the
// group's current one) or the holders of a room token. Seat requests name the
// owner by their path alone and give no room token: the seat's ptoken
// authorises them.
struct CallOwner {
  std::optional<std::string> gid;
  std::optional<Bytes> room_token_hash;
};

struct CallTrack {
  std::string mid;
  std::string name;
};

struct RosterEntry {
  std::string pid;
  std::vector<std::string> tracks;
};

struct OpenedSeat {
  std::string pid;
  std::string ptoken;
  std::string answer;
  std::vector<RosterEntry> roster;  // the other seats
};

struct SeatCredentials {
  std::string pid;
  std::string ptoken;
};

struct WantedTrack {
  std::string pid;
  std::string name;
};

struct PulledTrack {
  std::string pid;
  std::string name;
  std::optional<std::string> mid;
};

struct Pulled {
  std::optional<std::string> offer;
  std::vector<PulledTrack> tracks;
};

class CallRooms {
 public:
  // Seats age by the steady clock moved by the relay clock's skew, so that an
  // injected skew ages them as it ages everything else.
  CallRooms(MediaForwarder& forwarder, const RelayClock& clock, std::int64_t seat_timeout_ms);

  OpenedSeat create(const CallOwner& owner, const std::string& call_id, bool video, const std::string& offer,
                    std::vector<CallTrack> tracks);
  OpenedSeat join(const CallOwner& owner, const std::string& call_id, const std::string& offer,
                  std::vector<CallTrack> tracks);
  Pulled pull(const CallOwner& owner, const std::string& call_id, const SeatCredentials& seat,
              const std::vector<WantedTrack>& wanted);
  void renegotiate(const CallOwner& owner, const std::string& call_id, const SeatCredentials& seat,
                   const std::string& answer);
  std::vector<RosterEntry> ping(const CallOwner& owner, const std::string& call_id, const SeatCredentials& seat);
  void leave(const CallOwner& owner, const std::string& call_id, const SeatCredentials& seat);
  // Checks the seat; the relay has no push service to wake the rung SIDs.
  void ring(const CallOwner& owner, const std::string& call_id, const SeatCredentials& seat);
  // The number of seats, none when there is no such call.
  std::optional<std::size_t> count(const CallOwner& owner, const std::string& call_id);
  // Drops the seats that stopped pinging, with their media, also in calls
  // that nobody asks about any more.
  void sweep();

 private:
  using Instant = std::chrono::steady_clock::time_point;
  struct Seat {
    std::string pid;
    Bytes ptoken_hash;
    std::vector<CallTrack> tracks;
    Instant last_seen;
  };
  struct Call {
    CallOwner owner;
    bool video = false;
    std::vector<Seat> seats;  // in joining order
  };

  Instant now() const;
  void drop_silent_seats();
  void close_seat(const std::string& call_id, const Seat& seat);
  Call& owned_call(const CallOwner& owner, const std::string& call_id);
  Seat& held_seat(Call& call, const SeatCredentials& seat);
  OpenedSeat open_seat(const std::string& call_id, Call& call, const std::string& offer,
                       std::vector<CallTrack> tracks);
  static std::vector<RosterEntry> roster_for(const Call& call, const std::string& pid);

  MediaForwarder& forwarder_;
  const RelayClock& clock_;
  const std::chrono::milliseconds seat_timeout_;
  std::mutex mutex_;
  std::map<std::string, Call> calls_;          // by call id
  std::map<std::string, std::string> by_gid_;  // a group's one call
};

}  // namespace velaro::relay
