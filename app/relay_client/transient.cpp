/*
 * Sorts a caught failure by rethrowing it and matching its type, to tell callers whether to retry
 * and whether the request may have taken effect. A null pointer gives false for both.
 */
#include "relay_client/transient.h"

#include "network/transport_errors.h"
#include "relay_client/relay_exception.h"
#include "runtime/errors.h"

namespace velaro::app {

bool isTransient(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const NetworkIoError&) {
    return true;
  } catch (const TimeoutException&) {
    return true;
  } catch (const PersistException&) {
    return true;
  } catch (const RelayException& refusal) {
    // 429 and 503 are transient, 404 is final.
    return refusal.status() == 429 || refusal.status() >= 500;
  } catch (...) {
    return false;
  }
}

bool outcomeUnknown(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const NetworkIoError& lost) {
    return lost.afterSending();
  } catch (const TimeoutException&) {
    return true;
  } catch (const RelayException& refusal) {
    // 429 is absent here: it is retryable, yet known not to have happened.
    return refusal.status() >= 500;
  } catch (...) {
    return false;
  }
}

}  // namespace velaro::app
