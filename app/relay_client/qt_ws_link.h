#pragma once

#include <QSslConfiguration>

#include "relay_client/relay_endpoint.h"
#include "relay_client/ws_link.h"

namespace velaro::app {

// QWebSocket links that check the relay's certificate against the endpoint's
// trust.
class QtWsConnector final : public WsConnector {
 public:
  explicit QtWsConnector(const RelayEndpoint& endpoint);
  std::unique_ptr<WsLink> create(WsLinkEvents events) override;

 private:
  QSslConfiguration tls_;
};

}  // namespace velaro::app
