#pragma once

#include <QtGlobal>
#include <exception>
#include <optional>

// What 1:1 messaging reads of a failure besides the transient rule of the
// relay client.
namespace velaro::app::messaging {

// A socket failure or a time-out: the network is gone for now.
bool isNetworkLevel(const std::exception_ptr& failure);

// The status and the retry-after of a RelayException; none for any other failure.
std::optional<qint64> relayStatus(const std::exception_ptr& failure);
std::optional<qint64> relayRetryAfter(const std::exception_ptr& failure);

}  // namespace velaro::app::messaging
