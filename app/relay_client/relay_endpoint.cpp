/*
 * Builds the TLS settings that the HTTP transport and the WebSocket connector both take when they
 * are constructed, so a bad CA file fails there and not at the first request.
 */
#include "relay_client/relay_endpoint.h"

#include <QSslCertificate>
#include <QSslSocket>
#include <stdexcept>

namespace velaro::app {

QSslConfiguration relayTlsConfiguration(const RelayEndpoint& endpoint) {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setPeerVerifyMode(QSslSocket::VerifyPeer);
  config.setProtocol(QSsl::TlsV1_2OrLater);
  if (!endpoint.caFile.isEmpty()) {
    const QList<QSslCertificate> trusted = QSslCertificate::fromPath(endpoint.caFile, QSsl::Pem);
    // A missing or unreadable file also gives an empty list and ends here.
    if (trusted.isEmpty()) {
      throw std::invalid_argument("no certificate in the relay CA file " + endpoint.caFile.toStdString());
    }
    config.setCaCertificates(trusted);
  }
  return config;
}

}  // namespace velaro::app
