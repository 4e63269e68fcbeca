/*
 * Plays the far side of HTTP and WebSocket connections in memory. The code under test holds an
 * exchange or link, the test holds the state behind it, and both share that state through shared
 * pointers. Answers and events set on the state reach the code through the one-shot answer or the
 * stored callbacks.
 */
#include "fake_transports.h"

namespace velaro::app::testing {
namespace {

class FakeExchange final : public HttpExchange {
 public:
  explicit FakeExchange(std::shared_ptr<FakeHttpTransport::Pending> pending) : pending_(std::move(pending)) {}
  QCoro::Task<HttpAnswer> answer() override { co_return co_await pending_->answer; }
  void abort() override {
    pending_->aborted = true;
    // Failing the answer wakes whoever awaits it with a cancellation error; the flag above lets
    // the test tell an abort from a lost connection.
    pending_->answer.fail(std::make_exception_ptr(SocketException(QStringLiteral("Operation canceled"), true)));
  }

 private:
  std::shared_ptr<FakeHttpTransport::Pending> pending_;
};

class FakeWsLink final : public WsLink {
 public:
  explicit FakeWsLink(std::shared_ptr<FakeLink> state) : state_(std::move(state)) {}
  ~FakeWsLink() override {
    // The state outlives the link, so a test can still see that it was destroyed. No closed event
    // is sent from here.
    state_->destroyed = true;
    state_->open = false;
  }
  void open(const QUrl& url) override { state_->url = url; }
  bool isOpen() const override { return state_->open; }
  void sendText(const QString& text) override { state_->sent.push_back(text); }
  void close() override {
    // A link never accepted or already closed reports nothing, so closing twice gives one event.
    if (!state_->open) return;
    state_->open = false;
    auto events = state_->events;  // the link may go away inside the event
    events.closed(1000, {});
  }

 private:
  std::shared_ptr<FakeLink> state_;
};

}  // namespace

std::unique_ptr<HttpExchange> FakeHttpTransport::start(const HttpRequest& request) {
  auto pending = std::make_shared<Pending>();
  pending->request = request;
  requests.push_back(pending);
  // This second list is never shortened, so an index taken from startedCount stays valid even when
  // a test removes entries from requests. It holds weak pointers and so keeps no request alive.
  started_.push_back(pending);
  if (!scripted.empty()) {
    // Set before the exchange is returned, so the caller finds the answer already there.
    pending->answer.set(scripted.front());
    scripted.pop_front();
  }
  return std::make_unique<FakeExchange>(pending);
}

void FakeHttpTransport::answerNext(int status, QByteArray body, QByteArray retryAfter) {
  // Goes in starting order and skips answered ones; with nothing left to answer, the call does
  // nothing.
  for (auto& pending : requests) {
    if (!pending->answer.isDone()) {
      pending->answer.set(HttpAnswer{status, std::move(body), std::move(retryAfter)});
      return;
    }
  }
}

void FakeHttpTransport::hangUp(std::size_t first) {
  for (std::size_t i = first; i < started_.size(); ++i) {
    // Requests that nobody holds any more have expired and are passed over.
    if (const std::shared_ptr<Pending> pending = started_[i].lock()) {
      pending->answer.fail(std::make_exception_ptr(SocketException(QStringLiteral("Connection closed"), true)));
    }
  }
}

std::vector<std::shared_ptr<FakeHttpTransport::Pending>> FakeHttpTransport::unanswered(std::size_t first) const {
  std::vector<std::shared_ptr<Pending>> open;
  for (std::size_t i = first; i < started_.size(); ++i) {
    if (std::shared_ptr<Pending> pending = started_[i].lock(); pending && !pending->answer.isDone()) {
      open.push_back(pending);
    }
  }
  return open;
}

void FakeLink::accept() {
  open = true;
  // The callback may drop the link or this state, so a copy is called, here and in the other
  // events.
  auto copy = events;
  copy.opened();
}

void FakeLink::receive(const nlohmann::json& frame) {
  auto copy = events;
  copy.text(QString::fromStdString(frame.dump()));
}

void FakeLink::closeFromRelay(int code, const QString& reason) {
  // Cleared before the event, so that a handler asking isOpen already gets false.
  open = false;
  auto copy = events;
  copy.closed(code, reason);
}

void FakeLink::refuse(const QString& error) {
  // Reports a failure without a closed event and leaves the open flag as it was.
  auto copy = events;
  copy.failed(error);
}

std::vector<nlohmann::json> FakeLink::frames() const {
  std::vector<nlohmann::json> out;
  // Text that is not JSON makes the parse throw, which fails the test.
  for (const QString& text : sent) out.push_back(nlohmann::json::parse(text.toStdString()));
  return out;
}

std::vector<nlohmann::json> FakeLink::framesOf(const std::string& type) const {
  std::vector<nlohmann::json> out;
  for (auto& frame : frames()) {
    // A frame without a type counts as having an empty one and is left out unless that is asked
    // for.
    if (frame.value("type", "") == type) out.push_back(frame);
  }
  return out;
}

std::unique_ptr<WsLink> FakeWsConnector::create(WsLinkEvents events) {
  auto state = std::make_shared<FakeLink>();
  state->events = std::move(events);
  // The connector keeps its share of the state, so links lists every link created, in order,
  // including those since destroyed.
  links.push_back(state);
  return std::make_unique<FakeWsLink>(state);
}

}  // namespace velaro::app::testing
