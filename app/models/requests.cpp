#include "models/requests.h"

namespace velaro::app::models {

namespace {

constexpr std::int64_t requestLifetime = 604'800;

}  // namespace

bool PendingRequest::expiredAt(std::int64_t now) const {
  // The send time counts in whole seconds, like the present it is held against.
  return now - unixSeconds(sentAt) >= requestLifetime;
}

}  // namespace velaro::app::models
