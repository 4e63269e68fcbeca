/*
 * Awaits a relay operation and turns network-level failures into one NoNetworkException with a
 * localised text, while other failures reach the caller unchanged.
 */
#pragma once

#include <exception>

#include "l10n/localisation.h"
#include "runtime/errors.h"
#include "services/messaging/failure_kinds.h"
#include "state/app_state.h"

namespace velaro::app {

// Whether the failure means the network is gone for now.
inline bool isNoNetwork(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const NoNetworkException&) {
    return true;
  } catch (...) {
    return messaging::isNetworkLevel(failure);
  }
}

template <class T>
QCoro::Task<T> AppState::relayCall(QCoro::Task<T> call) {
  std::exception_ptr failure;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(call);
      co_return;
    } else {
      co_return co_await std::move(call);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // A NoNetworkException raised further down matches too, and is thrown anew with this text.
  if (isNoNetwork(failure)) throw NoNetworkException(t(QStringLiteral("请先连接网络")));
  std::rethrow_exception(failure);
}

}  // namespace velaro::app
