#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "media/blob_http.h"
#include "relay_client/relay_limits.h"
#include "runtime/clock.h"

// One HTTP exchange of the blob client with its log lines, time limits and
// size cap.
namespace velaro::app {

struct BlobExchangeRequest {
  QByteArray method;
  QString url;
  std::optional<QByteArray> body;
  HttpHeaders headers;
  // The limit of the whole exchange (not for downloads).
  qint64 limitMs = relay_limits::kRequestTimeoutMs;
  // Set for downloads: the largest body taken. Redirects are not followed,
  // the head must come within 15 s and the body may not stay silent for
  // 30 s, but the whole has no time limit.
  std::optional<qint64> maxBytes;
  // Takes the pieces of a 2xx body instead of the reply; may throw.
  std::function<void(const QByteArray&)> sink;
};

struct BlobExchangeReply {
  int status = 0;
  BlobHttpHead head;
  QByteArray body;  // empty for a download answered outside 2xx
};

// Throws a TimeoutException naming method, host and path when a limit
// passes, RelayException "too_large" when a download is bigger than its cap,
// and the transport's and the sink's failures as they are.
QCoro::Task<BlobExchangeReply> exchangeBlobHttp(BlobHttp& http, Clock& clock, BlobExchangeRequest request);

// Raises RelayException for a status outside 200 to 299, with the relay's
// code and message from an error body; retry-after only when the head is
// given.
void checkBlobReply(const BlobExchangeReply& reply, bool withRetryAfter = false);

}  // namespace velaro::app
