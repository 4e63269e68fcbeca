/*
 * Wraps a blob HTTP transport so that it can be shut for good. start() hands out a
 * TrackedExchange, which enters itself in the shared running_ list and leaves it on destruction;
 * close() aborts what the list holds, and drained() waits on the same list. After close() a
 * ClosedExchange is handed out instead.
 */
#include "media/closable_blob_http.h"

#include <utility>

#include "media/blob_errors.h"

namespace velaro::app {
namespace {

// An exchange started after the close: no request, every await fails.
class ClosedExchange final : public BlobHttpExchange {
 public:
  QCoro::Task<BlobHttpHead> head() override {
    throw TransfersClosed();
    // Never reached, but it makes this a coroutine, so the exception surfaces at the await and not
    // at the call.
    co_return BlobHttpHead{};
  }
  QCoro::Task<std::optional<QByteArray>> nextChunk() override {
    throw TransfersClosed();
    co_return std::nullopt;
  }
  void abort() override {}
};

// Known to its seam while it lives, so that a close can abort it.
class TrackedExchange final : public BlobHttpExchange {
 public:
  TrackedExchange(std::shared_ptr<ClosableBlobHttp::Running> running, std::unique_ptr<BlobHttpExchange> inner)
      : running_(std::move(running)), inner_(std::move(inner)) {
    running_->enter(inner_.get());
  }
  // The body runs before the members are destroyed, so the list drops the pointer while the
  // exchange still exists.
  ~TrackedExchange() override { running_->leave(inner_.get()); }

  QCoro::Task<BlobHttpHead> head() override { return inner_->head(); }
  QCoro::Task<std::optional<QByteArray>> nextChunk() override { return inner_->nextChunk(); }
  void abort() override { inner_->abort(); }

 private:
  std::shared_ptr<ClosableBlobHttp::Running> running_;
  std::unique_ptr<BlobHttpExchange> inner_;
};

}  // namespace

ClosableBlobHttp::ClosableBlobHttp(BlobHttp& inner) : inner_(inner) {}

std::unique_ptr<BlobHttpExchange> ClosableBlobHttp::start(BlobHttpRequest request) {
  if (closed_) return std::make_unique<ClosedExchange>();
  return std::make_unique<TrackedExchange>(running_, inner_.start(std::move(request)));
}

void ClosableBlobHttp::close() {
  // Set before the aborts, so that code they wake cannot start a new request.
  closed_ = true;
  running_->abortAll();
}

QCoro::Task<void> ClosableBlobHttp::drained() { return Running::drained(running_); }

}  // namespace velaro::app
