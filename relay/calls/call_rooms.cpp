#include "calls/call_rooms.h"

#include <openssl/crypto.h>

#include "auth/identifiers.h"
#include "crypto/hash.h"
#include "crypto/random.h"
#include "encoding/base64url.h"
#include "http/api_error.h"

namespace velaro::relay {
namespace {

constexpr std::size_t kPtokenBytes = 32;

Bytes call_ptoken_hash(const std::string& ptoken) { return crypto::sha256(as_bytes(ptoken)); }

bool call_hashes_equal(const Bytes& a, const Bytes& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

[[noreturn]] void no_such_call() { throw ApiError(404, "not_found", "no such call"); }

}  // namespace

CallRooms::CallRooms(MediaForwarder& forwarder, const RelayClock& clock, std::int64_t seat_timeout_ms)
    : forwarder_(forwarder), clock_(clock), seat_timeout_(seat_timeout_ms) {}

CallRooms::Instant CallRooms::now() const {
  return std::chrono::steady_clock::now() + std::chrono::seconds(clock_.skew());
}

void CallRooms::close_seat(const std::string& call_id, const Seat& seat) {
  forwarder_.close_seat(SeatRef{call_id, seat.pid});
}

void CallRooms::drop_silent_seats() {
  const Instant now = this->now();
  for (auto call = calls_.begin(); call != calls_.end();) {
    auto& seats = call->second.seats;
    for (auto seat = seats.begin(); seat != seats.end();) {
      if (now - seat->last_seen <= seat_timeout_) {
        ++seat;
        continue;
      }
      close_seat(call->first, *seat);
      seat = seats.erase(seat);
    }
    if (!seats.empty()) {
      ++call;
      continue;
    }
    if (call->second.owner.gid) by_gid_.erase(*call->second.owner.gid);
    call = calls_.erase(call);
  }
}

CallRooms::Call& CallRooms::owned_call(const CallOwner& owner, const std::string& call_id) {
  drop_silent_seats();
  auto found = calls_.find(call_id);
  if (found == calls_.end() || found->second.owner.gid != owner.gid) no_such_call();
  if (owner.room_token_hash && !call_hashes_equal(*found->second.owner.room_token_hash, *owner.room_token_hash)) {
    throw ApiError(403, "forbidden", "the room token is not the one of this call");
  }
  return found->second;
}

CallRooms::Seat& CallRooms::held_seat(Call& call, const SeatCredentials& credentials) {
  for (Seat& seat : call.seats) {
    if (seat.pid != credentials.pid) continue;
    if (!call_hashes_equal(seat.ptoken_hash, call_ptoken_hash(credentials.ptoken))) {
      throw ApiError(403, "forbidden", "the ptoken is not the one of this seat");
    }
    return seat;
  }
  throw ApiError(404, "not_found", "no such seat");
}

std::vector<RosterEntry> CallRooms::roster_for(const Call& call, const std::string& pid) {
  std::vector<RosterEntry> roster;
  for (const Seat& seat : call.seats) {
    if (seat.pid == pid) continue;
    RosterEntry entry{seat.pid, {}};
    for (const CallTrack& track : seat.tracks) entry.tracks.push_back(track.name);
    roster.push_back(std::move(entry));
  }
  return roster;
}

OpenedSeat CallRooms::open_seat(const std::string& call_id, Call& call, const std::string& offer,
                                std::vector<CallTrack> tracks) {
  if (call.seats.size() >= (call.video ? kVideoSeats : kVoiceSeats)) {
    throw ApiError(409, "call_full", "every seat of the call is taken").with_call_id(call_id);
  }
  OpenedSeat opened;
  opened.pid = new_relay_id();
  opened.ptoken = base64url_encode(crypto::random_bytes(kPtokenBytes));
  opened.answer = forwarder_.open_seat(SeatRef{call_id, opened.pid}, offer);
  opened.roster = roster_for(call, opened.pid);
  call.seats.push_back(
      Seat{opened.pid, call_ptoken_hash(opened.ptoken), std::move(tracks), now()});
  return opened;
}

OpenedSeat CallRooms::create(const CallOwner& owner, const std::string& call_id, bool video,
                             const std::string& offer, std::vector<CallTrack> tracks) {
  std::lock_guard lock(mutex_);
  drop_silent_seats();
  if (owner.gid) {
    if (auto running = by_gid_.find(*owner.gid); running != by_gid_.end()) {
      throw ApiError(409, "call_exists", "the group has a call").with_call_id(running->second);
    }
  }
  if (calls_.contains(call_id)) throw ApiError(409, "call_exists", "a call has this id").with_call_id(call_id);
  Call call{owner, video, {}};
  OpenedSeat opened = open_seat(call_id, call, offer, std::move(tracks));
  calls_.emplace(call_id, std::move(call));
  if (owner.gid) by_gid_.emplace(*owner.gid, call_id);
  return opened;
}

OpenedSeat CallRooms::join(const CallOwner& owner, const std::string& call_id, const std::string& offer,
                           std::vector<CallTrack> tracks) {
  std::lock_guard lock(mutex_);
  return open_seat(call_id, owned_call(owner, call_id), offer, std::move(tracks));
}

Pulled CallRooms::pull(const CallOwner& owner, const std::string& call_id, const SeatCredentials& credentials,
                       const std::vector<WantedTrack>& wanted) {
  std::lock_guard lock(mutex_);
  Call& call = owned_call(owner, call_id);
  Seat& puller = held_seat(call, credentials);
  puller.last_seen = now();

  std::vector<PublishedTrack> forwardable;
  std::vector<std::optional<std::size_t>> slot_of_wanted;
  for (const WantedTrack& track : wanted) {
    std::optional<std::size_t> slot;
    for (const Seat& seat : call.seats) {
      if (seat.pid != track.pid || seat.pid == puller.pid) continue;
      for (const CallTrack& published : seat.tracks) {
        if (published.name != track.name) continue;
        slot = forwardable.size();
        forwardable.push_back(PublishedTrack{seat.pid, published.name, published.mid});
        break;
      }
    }
    slot_of_wanted.push_back(slot);
  }
  Forwarded forwarded = forwarder_.forward(SeatRef{call_id, puller.pid}, forwardable);
  Pulled pulled{std::move(forwarded.offer), {}};
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const auto slot = slot_of_wanted[i];
    pulled.tracks.push_back(PulledTrack{wanted[i].pid, wanted[i].name,
                                        slot && *slot < forwarded.mids.size() ? forwarded.mids[*slot]
                                                                              : std::nullopt});
  }
  return pulled;
}

void CallRooms::renegotiate(const CallOwner& owner, const std::string& call_id, const SeatCredentials& credentials,
                            const std::string& answer) {
  std::lock_guard lock(mutex_);
  Seat& seat = held_seat(owned_call(owner, call_id), credentials);
  seat.last_seen = now();
  forwarder_.apply_answer(SeatRef{call_id, seat.pid}, answer);
}

std::vector<RosterEntry> CallRooms::ping(const CallOwner& owner, const std::string& call_id,
                                         const SeatCredentials& credentials) {
  std::lock_guard lock(mutex_);
  Call& call = owned_call(owner, call_id);
  Seat& seat = held_seat(call, credentials);
  seat.last_seen = now();
  return roster_for(call, seat.pid);
}

void CallRooms::leave(const CallOwner& owner, const std::string& call_id, const SeatCredentials& credentials) {
  std::lock_guard lock(mutex_);
  Call& call = owned_call(owner, call_id);
  const Seat& seat = held_seat(call, credentials);
  close_seat(call_id, seat);
  std::erase_if(call.seats, [&](const Seat& held) { return held.pid == credentials.pid; });
  if (!call.seats.empty()) return;
  if (call.owner.gid) by_gid_.erase(*call.owner.gid);
  calls_.erase(call_id);
}

void CallRooms::ring(const CallOwner& owner, const std::string& call_id, const SeatCredentials& credentials) {
  std::lock_guard lock(mutex_);
  held_seat(owned_call(owner, call_id), credentials).last_seen = now();
}

std::optional<std::size_t> CallRooms::count(const CallOwner& owner, const std::string& call_id) {
  std::lock_guard lock(mutex_);
  drop_silent_seats();
  auto found = calls_.find(call_id);
  if (found == calls_.end() || found->second.owner.gid != owner.gid) return std::nullopt;
  return found->second.seats.size();
}

void CallRooms::sweep() {
  std::lock_guard lock(mutex_);
  drop_silent_seats();
}

}  // namespace velaro::relay
