/*
 * Wraps another transport and keeps its exchanges in a shared register while they live. start()
 * hands out an exchange that enters the register, or after close() one whose answer fails; close()
 * aborts those registered and drained() waits on the same register.
 */
#include "relay_client/closable_http_transport.h"

#include <utility>

#include "network/transport_errors.h"

namespace velaro::app {
namespace {

// A request started after the close: it never goes out.
class ClosedExchange final : public HttpExchange {
 public:
  QCoro::Task<HttpAnswer> answer() override {
    throw SocketException(QStringLiteral("the transport is closed"));
    // Never reached, but it makes this a coroutine, so the exception comes out where the task is
    // awaited and not at the call.
    co_return HttpAnswer{};
  }
  void abort() override {}
};

// Known to its seam while it lives, so that a close can abort it.
class TrackedExchange final : public HttpExchange {
 public:
  TrackedExchange(std::shared_ptr<ClosableHttpTransport::Running> running, std::unique_ptr<HttpExchange> inner)
      : running_(std::move(running)), inner_(std::move(inner)) {
    running_->enter(inner_.get());
  }
  // Runs before the members are destroyed, so the pointer given to leave() is still valid.
  ~TrackedExchange() override { running_->leave(inner_.get()); }

  QCoro::Task<HttpAnswer> answer() override { return inner_->answer(); }
  void abort() override { inner_->abort(); }

 private:
  std::shared_ptr<ClosableHttpTransport::Running> running_;
  std::unique_ptr<HttpExchange> inner_;
};

}  // namespace

ClosableHttpTransport::ClosableHttpTransport(HttpTransport& inner) : inner_(inner) {}

std::unique_ptr<HttpExchange> ClosableHttpTransport::start(const HttpRequest& request) {
  if (closed_) return std::make_unique<ClosedExchange>();
  return std::make_unique<TrackedExchange>(running_, inner_.start(request));
}

void ClosableHttpTransport::close() {
  // Set before the aborts, so that a request started in response to one is refused as well.
  closed_ = true;
  running_->abortAll();
}

QCoro::Task<void> ClosableHttpTransport::drained() { return Running::drained(running_); }

}  // namespace velaro::app
