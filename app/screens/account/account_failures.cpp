/*
 * Tells a lack of network apart from other failures by rethrowing the held exception, so the
 * pointer must not be null.
 */
#include "screens/account/account_failures.h"

#include "runtime/errors.h"

namespace velaro::app {

std::optional<QString> offlineMessage(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const NoNetworkException& offline) {
    return offline.message();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace velaro::app
