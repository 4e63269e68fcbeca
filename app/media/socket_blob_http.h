#pragma once

#include <memory>

#include "media/blob_http.h"
#include "relay_client/relay_endpoint.h"

namespace velaro::app {

// Blob transfers to the relay's object store over a TLS socket of their own
// per request. The sockets live on a worker thread of the client's, which
// seals and opens the TLS records and feeds the body to the connection a few
// large pieces ahead; the calling thread only hands over the request and is
// woken with the answer's pieces, so a large upload or download leaves it
// free. Qt's network stack would pass both between its own thread and this
// one a few kilobytes at a time. TLS is checked against the relay endpoint's
// trust.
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
  std::unique_ptr<Running> running_;
};

}  // namespace velaro::app
