#pragma once

#include <QSslConfiguration>
#include <memory>

#include "media/blob_http.h"
#include "relay_client/relay_endpoint.h"

namespace velaro::app {

// Blob transfers to the relay's object store over a TLS socket of their own
// per request, on the calling thread: the body goes to the socket a few
// pieces ahead of the connection, and the answer is read straight from it.
// Qt's network stack would pass both between its own thread and this one a
// few kilobytes at a time. TLS is checked against the relay endpoint's trust.
// Redirects are not followed (the object store answers where it is asked),
// and chunked answers are refused; plain http is spoken for http URLs. The
// client outlives whoever asks through it: once it is destroyed, the
// exchanges under way close their connections and never answer.
class SocketBlobHttp final : public BlobHttp {
 public:
  explicit SocketBlobHttp(const RelayEndpoint& endpoint);
  ~SocketBlobHttp() override;
  std::unique_ptr<BlobHttpExchange> start(BlobHttpRequest request) override;

  class Running;

 private:
  QSslConfiguration tls_;
  std::unique_ptr<Running> running_;
};

}  // namespace velaro::app
