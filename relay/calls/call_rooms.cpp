/*
 * Keeps the calls, their seats and the limits on both, and passes media work to the forwarder. One
 * lock, mutex_, guards the rooms, and each seat has a work lock that puts its forwarder jobs in
 * sequence; the two are not held together, so slow media work does not block the rooms. A new seat
 * is reserved under mutex_, answered by the forwarder without it, then marked answered under it
 * again. Seats that time out or lose their media are dropped at the start of the next operation or
 * by sweep.
 */
#include "calls/call_rooms.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "auth/identifiers.h"
#include "crypto/hash.h"
#include "crypto/random.h"
#include "encoding/base64url.h"
#include "http/api_error.h"

namespace velaro::relay {
namespace {

constexpr std::size_t kPtokenBytes = 32;

Bytes call_ptoken_hash(const std::string& ptoken) { return crypto::sha256(as_bytes(ptoken)); }

// The sizes must match first, because CRYPTO_memcmp reads the same number of bytes from both. Its
// running time does not depend on where the bytes differ.
bool call_hashes_equal(const Bytes& a, const Bytes& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

[[noreturn]] void no_such_call() { throw ApiError(404, "not_found", "no such call"); }

[[noreturn]] void rooms_full() { throw ApiError(503, "calls_full", "the relay runs as many calls as it can"); }

[[noreturn]] void address_full() {
  throw ApiError(429, "too_many_calls", "this address holds as many calls or seats as it may");
}

}  // namespace

// Collects removed seats and closes their media in its destructor. It must be declared before the
// lock on mutex_: locals are destroyed in reverse order, so the lock is released first and
// close_seat runs outside it, even when the operation throws.
class CallRooms::Closings {
 public:
  explicit Closings(MediaForwarder& forwarder) : forwarder_(forwarder) {}
  ~Closings() {
    for (const auto& [seat, work] : seats_) {
      // Waits for forwarder work still running on this seat, so that a close does not overlap an
      // open, a forward or an answer.
      const std::lock_guard hold(*work);
      // An exception that left the destructor would end the program.
      try {
        forwarder_.close_seat(seat);
      } catch (...) {
        // The seat is out of the rooms either way; its media goes with the call's.
      }
    }
  }
  Closings(const Closings&) = delete;
  Closings& operator=(const Closings&) = delete;

  void add(SeatRef seat, SeatWork work) { seats_.emplace_back(std::move(seat), std::move(work)); }

 private:
  MediaForwarder& forwarder_;
  std::vector<std::pair<SeatRef, SeatWork>> seats_;
};

CallRooms::CallRooms(MediaForwarder& forwarder, const RelayClock& clock, CallLimits limits)
    : forwarder_(forwarder), clock_(clock), limits_(limits) {}

// A steady clock is not moved by changes to the system time; adding the skew lets the relay
// clock's offset shift the timeouts too.
CallRooms::Instant CallRooms::now() const {
  return std::chrono::steady_clock::now() + std::chrono::seconds(clock_.skew());
}

bool CallRooms::is_gone(const std::string& call_id, const Seat& seat, Instant now) const {
  // Comes before the media state, so a seat whose client has gone silent is dropped even while its
  // media is still connected. Exactly at the limit the seat stays.
  if (now - seat.last_seen > std::chrono::milliseconds(limits_.seat_timeout_ms)) return true;
  switch (forwarder_.media_state(SeatRef{call_id, seat.pid})) {
    case SeatMedia::connected: return false;
    case SeatMedia::lost: return true;
    // Measured from the forwarder's answer, since answer_seat sets opened again at that point.
    case SeatMedia::waiting: return now - seat.opened > std::chrono::milliseconds(limits_.connect_timeout_ms);
  }
  return false;
}

void CallRooms::forget_call(std::map<std::string, Call>::iterator call) {
  // The gid is read from the call itself, so this entry has to go before the call is erased.
  if (call->second.owner.gid) by_gid_.erase(*call->second.owner.gid);
  calls_.erase(call);
}

// Does nothing if the pid has no seat. Removing the last seat also removes the call, after which
// the iterator must not be used.
void CallRooms::remove_seat(std::map<std::string, Call>::iterator call, const std::string& pid,
                            Closings& closings) {
  auto& seats = call->second.seats;
  const auto seat = std::ranges::find(seats, pid, &Seat::pid);
  if (seat == seats.end()) return;
  // An unanswered seat comes here only after open_seat has failed, and it is not handed over for
  // closing.
  if (seat->answered) closings.add(SeatRef{call->first, pid}, seat->work);
  seats.erase(seat);
  --seat_count_;
  if (seats.empty()) forget_call(call);
}

// A seat still waiting for the forwarder's answer is not judged yet.
void CallRooms::drop_gone_seats(Closings& closings) {
  // The caller holds mutex_, so the forwarder's media_state is asked under that lock. One instant
  // serves the whole pass.
  const Instant now = this->now();
  for (auto call = calls_.begin(); call != calls_.end();) {
    auto& seats = call->second.seats;
    for (auto seat = seats.begin(); seat != seats.end();) {
      if (!seat->answered || !is_gone(call->first, *seat, now)) {
        ++seat;
        continue;
      }
      closings.add(SeatRef{call->first, seat->pid}, seat->work);
      seat = seats.erase(seat);
      --seat_count_;
    }
    // Taken before forget_call, which invalidates the iterator of the erased call but not those of
    // its neighbours in the map.
    const auto next = std::next(call);
    if (seats.empty()) forget_call(call);
    call = next;
  }
}

// Sweeps first, so a call whose last seat has just timed out is already not found. The reference
// holds only while mutex_ is held and the call keeps a seat.
CallRooms::Call& CallRooms::owned_call(const CallOwner& owner, const std::string& call_id, Closings& closings) {
  drop_gone_seats(closings);
  auto found = calls_.find(call_id);
  // A call of another group gets the same 404 as an unknown id, so the answer does not reveal that
  // it exists.
  if (found == calls_.end() || found->second.owner.gid != owner.gid) no_such_call();
  if (owner.room_token_hash && !call_hashes_equal(*found->second.owner.room_token_hash, *owner.room_token_hash)) {
    throw ApiError(403, "forbidden", "the room token is not the one of this call");
  }
  return found->second;
}

// Skips seats that are still unanswered: their ptoken has not been given out yet. A known pid with
// a wrong ptoken is 403, an unknown pid 404.
CallRooms::Seat& CallRooms::held_seat(Call& call, const SeatCredentials& credentials) {
  for (Seat& seat : call.seats) {
    if (seat.pid != credentials.pid || !seat.answered) continue;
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
    if (seat.pid == pid || !seat.answered) continue;
    RosterEntry entry{seat.pid, {}};
    for (const CallTrack& track : seat.tracks) entry.tracks.push_back(track.name);
    roster.push_back(std::move(entry));
  }
  return roster;
}

void CallRooms::check_new_call(const std::string& address) const {
  if (calls_.size() >= limits_.calls) rooms_full();
  // Counted by the address that created the call, even if that participant has since left. With a
  // limit of 3, the third call finds 2 and passes; the fourth finds 3 and is refused.
  const auto from_address =
      std::ranges::count(calls_, address, [](const auto& call) -> const std::string& { return call.second.address; });
  if (static_cast<std::size_t>(from_address) >= limits_.calls_per_address) address_full();
}

// Every limit is checked before anything changes, so a refusal leaves the seats and seat_count_ as
// they were. Reserved seats count against the limits just like answered ones.
CallRooms::SeatWork CallRooms::reserve_seat(const std::string& call_id, Call& call, const std::string& address,
                                            std::vector<CallTrack> tracks, OpenedSeat& opened) {
  if (call.seats.size() >= (call.video ? kVideoSeats : kVoiceSeats)) {
    throw ApiError(409, "call_full", "every seat of the call is taken").with_call_id(call_id);
  }
  if (seat_count_ >= limits_.seats) rooms_full();
  std::size_t from_address = 0;
  for (const auto& [id, held] : calls_) from_address += std::ranges::count(held.seats, address, &Seat::address);
  if (from_address >= limits_.seats_per_address) address_full();
  opened.pid = new_relay_id();
  // The plain token goes only into the reply; the seat keeps its hash.
  opened.ptoken = base64url_encode(crypto::random_bytes(kPtokenBytes));
  const Instant now = this->now();
  Seat& seat = call.seats.emplace_back(
      Seat{opened.pid, call_ptoken_hash(opened.ptoken), std::move(tracks), address, now, now});
  ++seat_count_;
  return seat.work;
}

// The reserved seat holds its place in the call (and the call in the rooms)
// while the forwarder answers, without the rooms' lock.
OpenedSeat CallRooms::answer_seat(const std::string& call_id, OpenedSeat opened, const SeatWork& work,
                                  const std::string& offer) {
  std::string answer;
  try {
    const std::lock_guard hold(*work);
    answer = forwarder_.open_seat(SeatRef{call_id, opened.pid}, offer);
  } catch (...) {
    // The work lock is already released here. The reservation is undone under mutex_, which also
    // removes a call that has no other seat, and the forwarder's error then goes on to the caller.
    Closings closings(forwarder_);
    const std::lock_guard lock(mutex_);
    if (const auto call = calls_.find(call_id); call != calls_.end()) remove_seat(call, opened.pid, closings);
    throw;
  }
  const std::lock_guard lock(mutex_);
  const auto call = calls_.find(call_id);
  // Neither lookup needs an end check: sweeps and leave pass over unanswered seats, so the
  // reservation and its call are still there.
  Seat& seat = *std::ranges::find(call->second.seats, opened.pid, &Seat::pid);
  seat.answered = true;
  // Both timers start afresh, so the time the forwarder took to answer is not charged to the
  // client.
  seat.opened = seat.last_seen = now();
  opened.answer = std::move(answer);
  opened.roster = roster_for(call->second, opened.pid);
  return opened;
}

OpenedSeat CallRooms::create(const CallOwner& owner, const std::string& address, const std::string& call_id,
                             bool video, const std::string& offer, std::vector<CallTrack> tracks) {
  OpenedSeat opened;
  SeatWork work;
  {
    Closings closings(forwarder_);
    const std::lock_guard lock(mutex_);
    // Sweeping first lets a group start a new call as soon as its old one has died out.
    drop_gone_seats(closings);
    if (owner.gid) {
      if (auto running = by_gid_.find(*owner.gid); running != by_gid_.end()) {
        throw ApiError(409, "call_exists", "the group has a call").with_call_id(running->second);
      }
    }
    if (calls_.contains(call_id)) throw ApiError(409, "call_exists", "a call has this id").with_call_id(call_id);
    check_new_call(address);
    Call call{owner, address, video, {}};
    // The seat is reserved while the call is still a local object. If a limit refuses it, no empty
    // call is left in calls_ or by_gid_.
    work = reserve_seat(call_id, call, address, std::move(tracks), opened);
    calls_.emplace(call_id, std::move(call));
    if (owner.gid) by_gid_.emplace(*owner.gid, call_id);
  }
  return answer_seat(call_id, std::move(opened), work, offer);
}

OpenedSeat CallRooms::join(const CallOwner& owner, const std::string& address, const std::string& call_id,
                           const std::string& offer, std::vector<CallTrack> tracks) {
  OpenedSeat opened;
  SeatWork work;
  {
    Closings closings(forwarder_);
    const std::lock_guard lock(mutex_);
    work = reserve_seat(call_id, owned_call(owner, call_id, closings), address, std::move(tracks), opened);
  }
  return answer_seat(call_id, std::move(opened), work, offer);
}

// Checks the credentials and counts as a sign of life. It returns copies, because the Seat
// reference may not be used once mutex_ is released.
std::pair<SeatRef, CallRooms::SeatWork> CallRooms::seat_for_media(const CallOwner& owner, const std::string& call_id,
                                                                  const SeatCredentials& credentials) {
  Closings closings(forwarder_);
  const std::lock_guard lock(mutex_);
  Seat& seat = held_seat(owned_call(owner, call_id, closings), credentials);
  seat.last_seen = now();
  return {SeatRef{call_id, seat.pid}, seat.work};
}

Pulled CallRooms::pull(const CallOwner& owner, const std::string& call_id, const SeatCredentials& credentials,
                       const std::vector<WantedTrack>& wanted) {
  std::vector<PublishedTrack> forwardable;
  // Maps each wanted track to its place in forwardable, which holds only the tracks found. If A
  // and C are published and B is not, the slots are 0, none, 1.
  std::vector<std::optional<std::size_t>> slot_of_wanted;
  SeatWork work;
  {
    Closings closings(forwarder_);
    const std::lock_guard lock(mutex_);
    Call& call = owned_call(owner, call_id, closings);
    Seat& puller = held_seat(call, credentials);
    puller.last_seen = now();
    work = puller.work;
    for (const WantedTrack& track : wanted) {
      std::optional<std::size_t> slot;
      for (const Seat& seat : call.seats) {
        // A seat cannot pull its own tracks, and unanswered seats have none to offer yet.
        if (seat.pid != track.pid || seat.pid == puller.pid || !seat.answered) continue;
        for (const CallTrack& published : seat.tracks) {
          if (published.name != track.name) continue;
          slot = forwardable.size();
          forwardable.push_back(PublishedTrack{seat.pid, published.name, published.mid});
          break;
        }
      }
      slot_of_wanted.push_back(slot);
    }
  }
  Forwarded forwarded;
  {
    const std::lock_guard hold(*work);
    forwarded = forwarder_.forward(SeatRef{call_id, credentials.pid}, forwardable);
  }
  Pulled pulled{std::move(forwarded.offer), {}};
  // Every wanted track gets an entry, in the order asked. One that was not found, or for which the
  // forwarder returned no mid, has an empty mid.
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
  // mutex_ is free again once this returns, so applying the answer blocks only other work on the
  // same seat.
  const auto [seat, work] = seat_for_media(owner, call_id, credentials);
  const std::lock_guard hold(*work);
  forwarder_.apply_answer(seat, answer);
}

std::vector<RosterEntry> CallRooms::ping(const CallOwner& owner, const std::string& call_id,
                                         const SeatCredentials& credentials) {
  Closings closings(forwarder_);
  const std::lock_guard lock(mutex_);
  Call& call = owned_call(owner, call_id, closings);
  Seat& seat = held_seat(call, credentials);
  seat.last_seen = now();
  return roster_for(call, seat.pid);
}

void CallRooms::leave(const CallOwner& owner, const std::string& call_id, const SeatCredentials& credentials) {
  Closings closings(forwarder_);
  const std::lock_guard lock(mutex_);
  // Called for its checks alone: it throws unless the credentials fit, so nobody can remove
  // another's seat. The call it found is still there for the find below, as the lock is held
  // throughout.
  held_seat(owned_call(owner, call_id, closings), credentials);
  remove_seat(calls_.find(call_id), credentials.pid, closings);
}

void CallRooms::ring(const CallOwner& owner, const std::string& call_id, const SeatCredentials& credentials) {
  Closings closings(forwarder_);
  const std::lock_guard lock(mutex_);
  held_seat(owned_call(owner, call_id, closings), credentials).last_seen = now();
}

// Compares the gid but not the room token. An empty result means there is no such call, while 0
// means its seats are all still waiting for the forwarder.
std::optional<std::size_t> CallRooms::count(const CallOwner& owner, const std::string& call_id) {
  Closings closings(forwarder_);
  const std::lock_guard lock(mutex_);
  drop_gone_seats(closings);
  auto found = calls_.find(call_id);
  if (found == calls_.end() || found->second.owner.gid != owner.gid) return std::nullopt;
  return static_cast<std::size_t>(std::ranges::count(found->second.seats, true, &Seat::answered));
}

// Other operations sweep as they come; this one frees seats and closes their media when no request
// arrives.
void CallRooms::sweep() {
  Closings closings(forwarder_);
  const std::lock_guard lock(mutex_);
  drop_gone_seats(closings);
}

}  // namespace velaro::relay
