#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

#include "relay_client/http_transport.h"
#include "runtime/open_exchanges.h"

// The relay's HTTP seam as the application state holds it, so that the end
// of the process can close it while everything still lives: closing aborts
// every request still running (its answer fails as the transport's aborts
// do, so whatever waits on it ends), and every request started later fails
// at once, without going out, as a connection that could not be made. The
// state awaits drained() before the last save; main thread only.
namespace velaro::app {

class ClosableHttpTransport final : public HttpTransport {
 public:
  explicit ClosableHttpTransport(HttpTransport& inner);

  std::unique_ptr<HttpExchange> start(const HttpRequest& request) override;
  void close();
  // Completes once no request is left under way.
  QCoro::Task<void> drained();

  using Running = OpenExchanges<HttpExchange>;

 private:
  HttpTransport& inner_;
  bool closed_ = false;
  std::shared_ptr<Running> running_ = std::make_shared<Running>();
};

}  // namespace velaro::app
