#pragma once

#include <QSslConfiguration>
#include <QString>

namespace velaro::app {

// Where the relay is and whom to trust for it: host (with ":port" for a relay
// off the default port) and, for a local relay, the PEM file of the CA that
// signed its certificate. Without one the system's trust store decides.
struct RelayEndpoint {
  QString host;
  QString caFile;
};

// Peer verification on, against the endpoint's CA file when it names one
// (and then only against it), else the system store. Throws
// std::invalid_argument when the file holds no certificate.
QSslConfiguration relayTlsConfiguration(const RelayEndpoint& endpoint);

}  // namespace velaro::app
