#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

#include "media/blob_http.h"
#include "runtime/open_exchanges.h"

// A blob HTTP seam that can be closed at the end of the process: closing
// aborts every exchange still running (its awaits fail as the transport's
// aborts do), and every exchange started later fails with TransfersClosed
// without a request. Owned by the application state with the blob client
// that speaks through it, which awaits drained() before destroying them;
// main thread only.
namespace velaro::app {

class ClosableBlobHttp final : public BlobHttp {
 public:
  explicit ClosableBlobHttp(BlobHttp& inner);

  std::unique_ptr<BlobHttpExchange> start(BlobHttpRequest request) override;
  void close();
  bool isClosed() const { return closed_; }
  // Completes once no exchange is left, also those nobody awaits any more
  // (a part still travelling when another part of its upload failed).
  QCoro::Task<void> drained();

  using Running = OpenExchanges<BlobHttpExchange>;

 private:
  BlobHttp& inner_;
  bool closed_ = false;
  std::shared_ptr<Running> running_ = std::make_shared<Running>();
};

}  // namespace velaro::app
