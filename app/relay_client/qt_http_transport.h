#pragma once

#include <QNetworkAccessManager>
#include <QSslConfiguration>

#include "relay_client/http_transport.h"
#include "relay_client/relay_endpoint.h"

namespace velaro::app {

// HTTPS to the relay over one QNetworkAccessManager, whose connections are
// reused between requests. Certificates are checked against the endpoint's
// trust; a failed check fails the request.
class QtHttpTransport final : public HttpTransport {
 public:
  explicit QtHttpTransport(const RelayEndpoint& endpoint);
  std::unique_ptr<HttpExchange> start(const HttpRequest& request) override;

 private:
  QString host_;
  QSslConfiguration tls_;
  QNetworkAccessManager manager_;
};

}  // namespace velaro::app
