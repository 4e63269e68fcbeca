#pragma once

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "media/blob_http.h"
#include "runtime/clock.h"

// A blob server the test plays: each request is answered by the handler
// (by default 200 with an empty body), pieces of the body arrive on the
// clock after the delays the answer names.
namespace velaro::app::testing {

struct FakeBlobAnswer {
  int status = 200;
  HttpHeaders headers;  // names in lower case
  QByteArray body;
  std::optional<qint64> contentLength;  // none: not announced
  qsizetype chunkBytes = 0;             // 0: the body in one piece
  qint64 headDelayMs = 0;
  qint64 chunkDelayMs = 0;  // before every piece
  bool hang = false;        // no head ever comes

  static FakeBlobAnswer json(const std::string& text, int status = 200);
};

struct FakeBlobRequest {
  BlobHttpRequest request;
  bool aborted = false;

  QByteArray header(const QByteArray& name) const;
  std::string json() const;  // the body, parsed and dumped
};

class FakeBlobHttp final : public BlobHttp {
 public:
  explicit FakeBlobHttp(Clock& clock) : clock_(clock) {}

  std::unique_ptr<BlobHttpExchange> start(BlobHttpRequest request) override;

  std::function<FakeBlobAnswer(const BlobHttpRequest&)> handler;
  std::vector<std::shared_ptr<FakeBlobRequest>> requests;

 private:
  Clock& clock_;
};

}  // namespace velaro::app::testing
