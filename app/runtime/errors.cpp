#include "runtime/errors.h"

namespace velaro::app {

namespace {

// The cause's own text, so that a failed save shows why it failed.
QString causeText(const std::exception_ptr& cause) {
  if (!cause) return {};
  try {
    std::rethrow_exception(cause);
  } catch (const BindingsFailure& failure) {
    return failure.message();
  } catch (const std::exception& failure) {
    return QString::fromUtf8(failure.what());
  } catch (...) {
    return {};
  }
}

}  // namespace

PersistException::PersistException(std::exception_ptr cause)
    : BindingsFailure("PersistException", causeText(cause)), cause_(std::move(cause)) {}

}  // namespace velaro::app
