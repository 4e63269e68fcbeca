#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <functional>
#include <utility>

// A small HTTP/1.1 server on loopback for tests of code that talks to web
// servers: each request is answered by the handler (404 by default) and the
// connection closed.
namespace velaro::testing {

struct WebServerRequest {
  QByteArray method;
  QByteArray target;  // path and query as sent
  QList<std::pair<QByteArray, QByteArray>> headers;  // names lower-cased
  QByteArray body;

  QByteArray header(const QByteArray& name) const;
};

struct WebServerAnswer {
  int status = 200;
  QList<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;

  static WebServerAnswer html(QByteArray body);
  static WebServerAnswer redirect(const QByteArray& location, int status = 302);
};

class FakeWebServer final : public QObject {
 public:
  FakeWebServer();

  // "http://127.0.0.1:<port>" + path.
  QUrl url(const QString& path = {}) const;

  std::function<WebServerAnswer(const WebServerRequest&)> handler;
  QList<WebServerRequest> requests;

 private:
  void serve(QTcpSocket* socket);

  QTcpServer server_;
  QHash<QTcpSocket*, QByteArray> received_;
};

}  // namespace velaro::testing
