#pragma once

#include <qcoro/qcorotask.h>

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>

#include "bindings/core_exceptions.h"

// Which hosts the app may reach on behalf of outside input (a link in a
// message, a callback address, a map service): never the device itself, the
// local network or link-local addresses, so that a message cannot make the
// app probe or post to them.
namespace velaro::app {

struct DestinationRules {
  // Lets loopback through, for the local test servers.
  bool allowLoopback = false;
  // Refuses any host written as an address rather than a name.
  bool refuseAddressLiterals = false;
};

// A destination the rules refuse; the message names the host.
class RefusedDestination : public BindingsFailure {
 public:
  explicit RefusedDestination(QString message) : BindingsFailure("RefusedDestination", std::move(message)) {}
};

// Loopback, private (RFC 1918, unique local, carrier-grade NAT), link-local,
// unspecified, multicast and broadcast addresses, IPv4-mapped ones included.
bool isInternalAddress(const QHostAddress& address);

// Looks host names up; tests answer themselves.
class HostResolver {
 public:
  virtual ~HostResolver() = default;
  // The addresses of the name; a failed lookup gives none.
  virtual QCoro::Task<QList<QHostAddress>> resolve(QString host) = 0;
};

// The system's resolver through QHostInfo.
class SystemHostResolver final : public HostResolver {
 public:
  QCoro::Task<QList<QHostAddress>> resolve(QString host) override;
};

// Throws RefusedDestination unless the URL's host is allowed: an address
// literal is judged as it is, a name by every address it resolves to (a name
// that resolves to nothing is refused too).
QCoro::Task<void> checkDestination(QUrl url, DestinationRules rules, HostResolver& resolver);

}  // namespace velaro::app
