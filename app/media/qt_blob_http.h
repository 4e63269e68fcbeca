#pragma once

#include <QNetworkAccessManager>
#include <QSslConfiguration>

#include "media/blob_http.h"
#include "relay_client/relay_endpoint.h"

namespace velaro::app {

// Blob transfers over one QNetworkAccessManager. TLS is checked against the
// relay endpoint's trust, which its object-store URLs share.
class QtBlobHttp final : public BlobHttp {
 public:
  explicit QtBlobHttp(const RelayEndpoint& endpoint);
  std::unique_ptr<BlobHttpExchange> start(BlobHttpRequest request) override;

 private:
  QSslConfiguration tls_;
  QNetworkAccessManager manager_;
};

}  // namespace velaro::app
