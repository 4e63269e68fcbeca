/*
 * Judges a URL's host by its addresses. checkDestination decides on an address literal at once and
 * otherwise awaits the resolver, then puts each address through the same test. That test unwraps
 * IPv4-mapped forms first, so one list of IPv4 ranges serves both notations.
 */
#include "web/destination_rules.h"

#include <QHostInfo>

#include "relay_client/one_shot.h"

namespace velaro::app {
namespace {

bool inSubnet(const QHostAddress& address, const char* subnet) {
  return address.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(subnet)));
}

// IPv4 inside ::ffff:0:0/96 counts as the IPv4 address it carries.
QHostAddress unmapped(const QHostAddress& address) {
  bool mapped = false;
  const quint32 v4 = address.toIPv4Address(&mapped);
  return mapped ? QHostAddress(v4) : address;
}

bool isLoopback(const QHostAddress& address) { return unmapped(address).isLoopback(); }

}  // namespace

bool isInternalAddress(const QHostAddress& given) {
  const QHostAddress address = unmapped(given);
  if (address.isNull() || address.isLoopback() || address.isLinkLocal() || address.isSiteLocal() ||
      address.isUniqueLocalUnicast() || address.isMulticast() || address.isBroadcast()) {
    return true;
  }
  if (address.protocol() == QAbstractSocket::IPv4Protocol) {
    for (const char* subnet : {"0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10", "172.16.0.0/12", "192.168.0.0/16",
                               "192.0.0.0/24", "198.18.0.0/15", "240.0.0.0/4"}) {
      if (inSubnet(address, subnet)) return true;
    }
    return false;
  }
  return address == QHostAddress(QHostAddress::AnyIPv6);
}

QCoro::Task<QList<QHostAddress>> SystemHostResolver::resolve(QString host) {
  OneShot<QList<QHostAddress>> answer;
  QHostInfo::lookupHost(host, [answer](const QHostInfo& info) mutable {
    // A lookup error becomes an empty list, which checkDestination refuses.
    answer.set(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>{});
  });
  co_return co_await answer;
}

QCoro::Task<void> checkDestination(QUrl url, DestinationRules rules, HostResolver& resolver) {
  const QString host = url.host();
  if (host.isEmpty()) throw RefusedDestination(QStringLiteral("no host"));
  const auto allowed = [&rules](const QHostAddress& address) {
    return !isInternalAddress(address) || (rules.allowLoopback && isLoopback(address));
  };
  const QHostAddress literal(host);
  if (!literal.isNull()) {
    if (rules.refuseAddressLiterals) throw RefusedDestination(QStringLiteral("address literal ") + host);
    if (!allowed(literal)) throw RefusedDestination(QStringLiteral("internal address ") + host);
    co_return;
  }
  const QList<QHostAddress> addresses = co_await resolver.resolve(host);
  if (addresses.isEmpty()) throw RefusedDestination(QStringLiteral("no address for ") + host);
  for (const QHostAddress& address : addresses) {
    if (!allowed(address)) throw RefusedDestination(host + QStringLiteral(" resolves to an internal address"));
  }
}

}  // namespace velaro::app
