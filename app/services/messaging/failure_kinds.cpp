/*
 * Sorts a failure by rethrowing it inside a try block, because the type behind an exception_ptr
 * can only be tested by catching it. The null checks come first, as rethrowing a null pointer is
 * undefined. A type that is not looked for ends in the catch-all, so the tested failure does not
 * escape.
 */
#include "services/messaging/failure_kinds.h"

#include "network/transport_errors.h"
#include "relay_client/relay_exception.h"

namespace velaro::app::messaging {

bool isNetworkLevel(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const TimeoutException&) {
    return true;
  } catch (const SocketException&) {
    return true;
  } catch (...) {
    return false;
  }
}

std::optional<qint64> relayStatus(const std::exception_ptr& failure) {
  if (!failure) return std::nullopt;
  try {
    std::rethrow_exception(failure);
  } catch (const RelayException& relay) {
    return relay.status();
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<qint64> relayRetryAfter(const std::exception_ptr& failure) {
  if (!failure) return std::nullopt;
  try {
    std::rethrow_exception(failure);
  } catch (const RelayException& relay) {
    return relay.retryAfter();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace velaro::app::messaging
