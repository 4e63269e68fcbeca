#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "calls/media_forwarder.h"
#include "services/relay_clock.h"

// The relay's call rooms: who holds which seat in which call and what each
// seat publishes. Rooms live in memory only; a seat that stops pinging, or
// whose media never connects or fails, is dropped, and a call ends with its
// last seat. Refusals are ApiErrors.
//
// The rooms' lock covers only the bookkeeping: the forwarder's work (a new
// seat's negotiation and gathering, pulls, answers, closing) runs outside
// it, one step at a time per seat, so that a slow seat holds up nobody else.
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

struct CallLimits {
  std::int64_t seat_timeout_ms = 75'000;     // without a ping
  std::int64_t connect_timeout_ms = 20'000;  // from opening until the media is up
  std::size_t calls = 256;
  std::size_t calls_per_address = 16;  // created from one client address
  std::size_t seats = 1'024;
  std::size_t seats_per_address = 64;  // opened from one client address
};

class CallRooms {
 public:
  // Seats age by the steady clock moved by the relay clock's skew, so that an
  // injected skew ages them as it ages everything else.
  CallRooms(MediaForwarder& forwarder, const RelayClock& clock, CallLimits limits);

  // The address is the client's; it counts against that address's bounds.
  OpenedSeat create(const CallOwner& owner, const std::string& address, const std::string& call_id, bool video,
                    const std::string& offer, std::vector<CallTrack> tracks);
  OpenedSeat join(const CallOwner& owner, const std::string& address, const std::string& call_id,
                  const std::string& offer, std::vector<CallTrack> tracks);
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
  // Drops the seats that stopped pinging or whose media is down, with their
  // media, also in calls that nobody asks about any more.
  void sweep();

 private:
  using Instant = std::chrono::steady_clock::time_point;
  // Held while the forwarder works on one seat.
  using SeatWork = std::shared_ptr<std::mutex>;
  struct Seat {
    std::string pid;
    Bytes ptoken_hash;
    std::vector<CallTrack> tracks;
    std::string address;
    Instant opened;
    Instant last_seen;
    bool answered = false;  // the forwarder's answer is in; before it the seat is nobody's to see
    SeatWork work = std::make_shared<std::mutex>();
  };
  struct Call {
    CallOwner owner;
    std::string address;  // the creator's
    bool video = false;
    std::vector<Seat> seats;  // in joining order
  };
  // Seats taken out of the rooms; their media is closed once the lock is
  // given up (declared before the lock, so destroyed after it).
  class Closings;

  Instant now() const;
  bool is_gone(const std::string& call_id, const Seat& seat, Instant now) const;
  void drop_gone_seats(Closings& closings);
  void remove_seat(std::map<std::string, Call>::iterator call, const std::string& pid, Closings& closings);
  void forget_call(std::map<std::string, Call>::iterator call);
  Call& owned_call(const CallOwner& owner, const std::string& call_id, Closings& closings);
  Seat& held_seat(Call& call, const SeatCredentials& seat);
  void check_new_call(const std::string& address) const;
  SeatWork reserve_seat(const std::string& call_id, Call& call, const std::string& address,
                        std::vector<CallTrack> tracks, OpenedSeat& opened);
  OpenedSeat answer_seat(const std::string& call_id, OpenedSeat opened, const SeatWork& work,
                         const std::string& offer);
  // The seat and its work lock, checked under the rooms' lock.
  std::pair<SeatRef, SeatWork> seat_for_media(const CallOwner& owner, const std::string& call_id,
                                              const SeatCredentials& seat);
  static std::vector<RosterEntry> roster_for(const Call& call, const std::string& pid);

  MediaForwarder& forwarder_;
  const RelayClock& clock_;
  const CallLimits limits_;
  mutable std::mutex mutex_;
  std::map<std::string, Call> calls_;          // by call id
  std::map<std::string, std::string> by_gid_;  // a group's one call
  std::size_t seat_count_ = 0;  // in all calls, answered or not
};

}  // namespace velaro::relay
