#include "models/requests.h"

namespace velaro::app::models {

namespace {

constexpr auto requestLifetime = std::chrono::seconds(604'800);

}  // namespace

bool PendingRequest::expiredAt(std::int64_t now) const {
  return timeFromSeconds(now) - sentAt >= requestLifetime;
}

}  // namespace velaro::app::models
