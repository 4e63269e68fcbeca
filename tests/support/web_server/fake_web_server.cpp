/*
 * Accepts loopback connections on a port the system picks, gathers each socket's bytes in
 * received_ until a whole request is there, then records it in requests, asks the handler for an
 * answer and closes the connection. Qt signals drive the reading, so the server's thread has to
 * run an event loop. A handler set after a request has been served has no effect on that request.
 */
#include "web_server/fake_web_server.h"

#include <QTcpSocket>
#include <stdexcept>

namespace velaro::testing {
namespace {

QByteArray reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
  }
}

}  // namespace

// The comparison is exact and serve() stores names in lower case, so ask for "content-type", not
// "Content-Type". The first of several equal names wins, and a missing one gives an empty array.
QByteArray WebServerRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return {};
}

WebServerAnswer WebServerAnswer::html(QByteArray body) {
  return {200, {{"Content-Type", "text/html; charset=utf-8"}}, std::move(body)};
}

WebServerAnswer WebServerAnswer::redirect(const QByteArray& location, int status) {
  return {status, {{"Location", location}}, {}};
}

FakeWebServer::FakeWebServer() {
  if (!server_.listen(QHostAddress::LocalHost)) throw std::runtime_error("cannot listen on loopback");
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    // One newConnection signal may stand for several waiting sockets, so the queue is drained
    // until it gives null.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

QUrl FakeWebServer::url(const QString& path) const {
  // The path is filled in last, so percent sequences in it are not taken for placeholders: port
  // 5000 and "/a" end in ":5000/a".
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
}

void FakeWebServer::serve(QTcpSocket* socket) {
  QByteArray& buffer = received_[socket];
  buffer += socket->readAll();
  const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
  if (headEnd < 0) return;
  WebServerRequest request;
  const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
  const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
  request.method = requestLine.value(0);
  request.target = requestLine.value(1);
  qsizetype length = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon < 0) continue;
    const QByteArray name = lines[i].left(colon).trimmed().toLower();
    const QByteArray value = lines[i].mid(colon + 1).trimmed();
    request.headers.push_back({name, value});
    if (name == "content-length") length = value.toLongLong();
  }
  // The 4 is the blank line's "\r\n\r\n": with headEnd 40 and length 5 the body starts at 44 and
  // the request is complete at 49 bytes. Until then the bytes stay in received_ and the next
  // readyRead parses the head again.
  if (buffer.size() < headEnd + 4 + length) return;
  request.body = buffer.mid(headEnd + 4, length);
  // buffer refers into received_, so the body is copied out before this removal.
  received_.remove(socket);
  requests.push_back(request);

  const WebServerAnswer answer = handler ? handler(request) : WebServerAnswer{404, {}, {}};
  QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
  for (const auto& [name, value] : answer.headers) out += name + ": " + value + "\r\n";
  // The length and Connection headers are added here, so a handler leaves them out of its own
  // list.
  out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body;
  socket->write(out);
  // Qt sends the bytes still waiting to be written before it closes the socket.
  socket->disconnectFromHost();
}

}  // namespace velaro::testing
