#pragma once

#include <QSslConfiguration>

#include "media/blob_http.h"
#include "relay_client/relay_endpoint.h"

namespace velaro::app {

// Blob transfers to the relay's object store over a TLS socket of their own
// per request, on the calling thread: a request and its body are handed to
// the socket whole, and the answer is read straight from it. Qt's network
// stack would pass the body to its own thread a few kilobytes at a time and
// the answer back the same way. TLS is checked against the relay endpoint's
// trust. Redirects are not followed (the object store answers where it is
// asked), and chunked answers are refused; plain http is spoken for http URLs.
class SocketBlobHttp final : public BlobHttp {
 public:
  explicit SocketBlobHttp(const RelayEndpoint& endpoint);
  std::unique_ptr<BlobHttpExchange> start(BlobHttpRequest request) override;

 private:
  QSslConfiguration tls_;
};

}  // namespace velaro::app
