#pragma once

#include "calls/media_forwarder.h"
#include "faults/faults.h"

// The forwarder as fault injection sees it: a seat's connection can be armed
// to take longer to open, as a slow gathering would.
namespace velaro::relay {

class SlowSeatForwarder final : public MediaForwarder {
 public:
  SlowSeatForwarder(MediaForwarder& inner, Faults& faults) : inner_(inner), faults_(faults) {}

  std::string open_seat(const SeatRef& seat, const std::string& offer) override;
  Forwarded forward(const SeatRef& to, const std::vector<PublishedTrack>& tracks) override {
    return inner_.forward(to, tracks);
  }
  void apply_answer(const SeatRef& seat, const std::string& answer) override { inner_.apply_answer(seat, answer); }
  void close_seat(const SeatRef& seat) override { inner_.close_seat(seat); }
  SeatMedia media_state(const SeatRef& seat) override { return inner_.media_state(seat); }

 private:
  MediaForwarder& inner_;
  Faults& faults_;
};

}  // namespace velaro::relay
