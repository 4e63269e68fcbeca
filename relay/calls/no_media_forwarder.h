#pragma once

#include "calls/media_forwarder.h"

namespace velaro::relay {

// Stand-in until the relay forwards media: every media line of an offer is
// refused in the answer and no track is ever forwarded, so rooms, seats and
// rosters work while no packet flows.
class NoMediaForwarder final : public MediaForwarder {
 public:
  std::string open_seat(const SeatRef& seat, const std::string& offer) override;
  Forwarded forward(const SeatRef& to, const std::vector<PublishedTrack>& tracks) override;
  void apply_answer(const SeatRef&, const std::string&) override {}
  void close_seat(const SeatRef&) override {}
};

// The answer that refuses every media line of the offer (port 0, inactive).
std::string refusing_answer(const std::string& offer);

}  // namespace velaro::relay
