#pragma once

#include <exception>

namespace velaro::app {

// A failure worth retrying later: a transport failure or time-out, a failed
// local save, or a relay answer of 429 or 5xx. Inbound items of a transient
// failure stay on the relay; every other failure is final.
bool isTransient(const std::exception_ptr& failure);

// Whether the relay may have carried the request out even though it failed:
// a time-out, a connection lost after the request went out, or a 5xx. The
// caller keeps what it sent (new secrets included) and retries with the same
// ids, which the relay stores once; a refusal (4xx) is known not to have
// happened.
bool outcomeUnknown(const std::exception_ptr& failure);

}  // namespace velaro::app
