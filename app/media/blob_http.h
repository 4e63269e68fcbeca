#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <memory>
#include <optional>

#include "relay_client/http_transport.h"

// The edge between blob transfers and the network: requests to any URL with
// any body, answers read piece by piece, so that downloads stream and stop
// at their cap. Tests play the far side themselves.
namespace velaro::app {

struct BlobHttpRequest {
  QByteArray method;
  QUrl url;
  HttpHeaders headers;
  std::optional<QByteArray> body;  // sent as is, with its Content-Length
  bool followRedirects = true;
};

struct BlobHttpHead {
  int status = 0;
  HttpHeaders headers;  // names lower-cased, in the order received
  std::optional<qint64> contentLength;

  // Every value of the header (name in lower case).
  QList<QByteArray> values(const QByteArray& name) const;
};

// One request in flight. Its awaits are made one after another.
class BlobHttpExchange {
 public:
  virtual ~BlobHttpExchange() = default;
  // The status line and headers; a transport failure is a NetworkIoError.
  virtual QCoro::Task<BlobHttpHead> head() = 0;
  // The next piece of the body, none after its end.
  virtual QCoro::Task<std::optional<QByteArray>> nextChunk() = 0;
  // Drops the connection: a pending and every later await fails.
  virtual void abort() = 0;
};

class BlobHttp {
 public:
  virtual ~BlobHttp() = default;
  virtual std::unique_ptr<BlobHttpExchange> start(BlobHttpRequest request) = 0;
};

}  // namespace velaro::app
