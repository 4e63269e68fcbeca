#pragma once

#include <optional>
#include <string>
#include <vector>

// The seam between the call rooms and whatever carries their media. The rooms
// decide who holds a seat and who may pull what; a forwarder only moves
// packets. A production relay puts a clustered forwarding service behind this
// same interface.
namespace velaro::relay {

struct SeatRef {
  std::string call_id;
  std::string pid;
};

// A track that a seat publishes, by its publisher's seat and media line.
struct PublishedTrack {
  std::string pid;
  std::string name;
  std::string mid;
};

struct Forwarded {
  std::optional<std::string> offer;  // when the seat's connection needs new media lines
  // Per asked track, in order: the mid it arrives on at the puller, none when
  // it is not forwarded.
  std::vector<std::optional<std::string>> mids;
};

// Where a seat's media connection stands.
enum class SeatMedia {
  waiting,    // not connected yet
  connected,  // up
  lost,       // was up and failed
};

// Called outside the rooms' lock, from several threads at once; the rooms
// never run two calls for the same seat at a time. The slow ones
// (open_seat: negotiation and gathering, forward) hold up only their own seat.
class MediaForwarder {
 public:
  virtual ~MediaForwarder() = default;
  // The seat's connection from the client's offer; the relay's answer.
  virtual std::string open_seat(const SeatRef& seat, const std::string& offer) = 0;
  virtual Forwarded forward(const SeatRef& to, const std::vector<PublishedTrack>& tracks) = 0;
  // The client's answer to an offer of forward().
  virtual void apply_answer(const SeatRef& seat, const std::string& answer) = 0;
  virtual void close_seat(const SeatRef& seat) = 0;
  // Prompt: the rooms ask it with their lock held.
  virtual SeatMedia media_state(const SeatRef& seat) = 0;
};

}  // namespace velaro::relay
