#pragma once

#include <QString>
#include <QtGlobal>
#include <utility>

#include "bindings/core_exceptions.h"

// The failures of the network transports (HTTP, WebSocket, TLS, name lookup).
// errorText shows any of them as the network text; the messaging engines
// count them as transient.
namespace velaro::app {

// A transport failure. afterSending: the request had gone out in full when
// the connection failed, so the relay may have carried it out.
class NetworkIoError : public BindingsFailure {
 public:
  NetworkIoError(const char* className, QString message, bool afterSending)
      : BindingsFailure(className, std::move(message)), afterSending_(afterSending) {}
  bool afterSending() const { return afterSending_; }

 private:
  bool afterSending_;
};

// No connection: refused, reset, no route, host lookup or TLS failed.
class SocketException : public NetworkIoError {
 public:
  explicit SocketException(QString message, bool afterSending = false)
      : NetworkIoError("SocketException", std::move(message), afterSending) {}
};

// The connection worked but the HTTP exchange broke (a malformed answer).
class HttpException : public NetworkIoError {
 public:
  explicit HttpException(QString message, bool afterSending = false)
      : NetworkIoError("HttpException", std::move(message), afterSending) {}
};

// The operation ran out of time; what it asked for may still have happened.
class TimeoutException : public BindingsFailure {
 public:
  TimeoutException(QString message, qint64 durationMs)
      : BindingsFailure("TimeoutException", std::move(message)), durationMs_(durationMs) {}
  qint64 durationMs() const { return durationMs_; }

 private:
  qint64 durationMs_;
};

}  // namespace velaro::app
