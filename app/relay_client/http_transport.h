#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

// The edge between the relay client and the network, so that tests answer
// requests themselves.
namespace velaro::app {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest {
  QByteArray method;
  QString path;
  std::optional<QByteArray> body;  // sent as JSON when present
  HttpHeaders headers;
};

struct HttpAnswer {
  int status = 0;
  QByteArray body;
  QByteArray retryAfter;  // the raw header, empty when absent
};

// One request in flight.
class HttpExchange {
 public:
  virtual ~HttpExchange() = default;
  // The answer, whatever its status; a transport failure is thrown as a
  // NetworkIoError.
  virtual QCoro::Task<HttpAnswer> answer() = 0;
  // Gives up on the request: answer() fails, a late answer is dropped.
  virtual void abort() = 0;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual std::unique_ptr<HttpExchange> start(const HttpRequest& request) = 0;
};

}  // namespace velaro::app
