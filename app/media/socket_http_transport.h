#pragma once

#include <QSslConfiguration>
#include <QUrl>
#include <memory>

#include "relay_client/http_transport.h"
#include "relay_client/relay_endpoint.h"

namespace velaro::app {

// HTTPS to the relay over TLS sockets of its own, on the calling thread, each
// kept open for the next request once an answer was read in full (one
// request at a time on each). Nagle's algorithm is off: a request larger than
// one TLS record goes out in several writes, and the last would otherwise
// wait for the relay's delayed acknowledgement of the one before. Qt's HTTP
// client leaves it on and passes every request and answer through a thread
// of its own. Certificates are checked against the endpoint's trust; a failed
// check fails the request. A kept connection that the relay closed before
// answering is replaced by a new one, and the request sent again. The
// transport outlives whoever asks through it: once it is destroyed, the
// exchanges under way close their connections and never answer.
class SocketHttpTransport final : public HttpTransport {
 public:
  explicit SocketHttpTransport(const RelayEndpoint& endpoint);
  ~SocketHttpTransport() override;
  std::unique_ptr<HttpExchange> start(const HttpRequest& request) override;
  // Exchanges made and not yet ended by whoever asked: work still waiting on
  // the relay, which has to end before the transport goes.
  qsizetype exchangesUnderWay() const;

  class Connections;

 private:
  QUrl base_;
  std::unique_ptr<Connections> connections_;
};

}  // namespace velaro::app
