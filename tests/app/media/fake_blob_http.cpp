/*
 * Plays a blob server from prepared answers: a request is recorded and shown to the handler, and
 * the answer goes into an exchange that serves head and body pieces after waits on the clock. A
 * wait with a delay, or a head that hangs, parks on the one OneShot in waiting_, so abort() can
 * end it by failing that. The record is shared with the test, which can read the request and the
 * abort flag after the exchange is gone.
 */
#include "fake_blob_http.h"

#include <nlohmann/json.hpp>

#include "network/transport_errors.h"
#include "relay_client/one_shot.h"

namespace velaro::app::testing {
namespace {

class FakeExchange final : public BlobHttpExchange {
 public:
  FakeExchange(Clock& clock, std::shared_ptr<FakeBlobRequest> record, FakeBlobAnswer answer)
      : clock_(clock), record_(std::move(record)), answer_(std::move(answer)) {}

  QCoro::Task<BlobHttpHead> head() override {
    if (answer_.hang) {
      co_await pending();
    } else {
      co_await wait(answer_.headDelayMs);
    }
    BlobHttpHead head{answer_.status, answer_.headers, answer_.contentLength};
    co_return head;
  }

  QCoro::Task<std::optional<QByteArray>> nextChunk() override {
    // Checked before the end of the body, so an aborted exchange throws even when every piece was
    // already handed out.
    throwIfAborted();
    if (offset_ >= answer_.body.size()) co_return std::nullopt;
    co_await wait(answer_.chunkDelayMs);
    // A body of 10 bytes with chunkBytes 4 arrives as 4, 4 and 2, since mid() stops at the end;
    // the next call gives nullopt.
    const qsizetype size = answer_.chunkBytes > 0 ? answer_.chunkBytes : answer_.body.size();
    QByteArray chunk = answer_.body.mid(offset_, size);
    offset_ += chunk.size();
    co_return chunk;
  }

  void abort() override {
    record_->aborted = true;
    waiting_.fail(std::make_exception_ptr(SocketException(QStringLiteral("Operation canceled"), true)));
  }

 private:
  void throwIfAborted() const {
    if (record_->aborted) throw SocketException(QStringLiteral("Operation canceled"), true);
  }

  QCoro::Task<void> pending() {
    throwIfAborted();
    waiting_ = OneShot<bool>();
    co_await waiting_;
  }

  QCoro::Task<void> wait(qint64 delayMs) {
    throwIfAborted();
    if (delayMs == 0) co_return;
    waiting_ = OneShot<bool>();
    OneShot<bool> done = waiting_;
    timer_ = clock_.startTimer(delayMs, [done]() mutable { done.set(true); });
    co_await done;
  }

  Clock& clock_;
  std::shared_ptr<FakeBlobRequest> record_;
  FakeBlobAnswer answer_;
  OneShot<bool> waiting_;
  Timer timer_;
  qsizetype offset_ = 0;
};

}  // namespace

FakeBlobAnswer FakeBlobAnswer::json(const std::string& text, int status) {
  FakeBlobAnswer answer;
  answer.status = status;
  answer.body = QByteArray::fromStdString(text);
  return answer;
}

QByteArray FakeBlobRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : request.headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

std::string FakeBlobRequest::json() const {
  return nlohmann::ordered_json::parse(request.body.value_or(QByteArray()).toStdString()).dump();
}

std::unique_ptr<BlobHttpExchange> FakeBlobHttp::start(BlobHttpRequest request) {
  // Bodies may be views of the caller's buffer; keep copies that outlive it.
  if (request.body) request.body->detach();
  auto record = std::make_shared<FakeBlobRequest>(FakeBlobRequest{std::move(request)});
  requests.push_back(record);
  // The argument was moved into the record, so the handler must read the request from there.
  FakeBlobAnswer answer = handler ? handler(record->request) : FakeBlobAnswer{};
  return std::make_unique<FakeExchange>(clock_, record, std::move(answer));
}

}  // namespace velaro::app::testing
