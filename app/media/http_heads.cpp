/*
 * Reads the head of an HTTP/1.1 answer from the bytes received so far and writes the head of a
 * request. parseAnswerHead works on the whole buffer at each call and keeps no state, so it can be
 * called again with more bytes until it returns a head; its size then tells where the body starts.
 * Both directions use the same token check for field names. Input that breaks the rules ends in an
 * HttpException.
 */
#include "media/http_heads.h"

#include <QSslSocket>
#include <algorithm>

#include "network/transport_errors.h"

namespace velaro::app {
namespace {

// Far more than any object store's answer needs.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;

[[noreturn]] void malformed(const char* what) {
  throw HttpException(QStringLiteral("malformed answer: ") + QString::fromLatin1(what), true);
}

bool isTokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// Fields this client writes itself; the caller's copies would contradict them.
bool isOwnField(const QByteArray& name) {
  const QByteArray lower = name.toLower();
  return lower == "host" || lower == "content-length" || lower == "connection" || lower == "transfer-encoding";
}

// The shortest line accepted has 12 characters, such as "HTTP/1.1 204", where the reason is left
// out. The digits at 9 to 11 build the number as 2, 20, 204; "099" is refused as below 100.
int statusOf(QByteArrayView line) {
  // "HTTP/1.1 200 OK": the version, a space, three digits, then a space or the end.
  if (!line.startsWith("HTTP/1.") || line.size() < 12 || line[8] != ' ') malformed("status line");
  if (line.size() > 12 && line[12] != ' ') malformed("status line");
  int status = 0;
  for (qsizetype i = 9; i < 12; ++i) {
    if (line[i] < '0' || line[i] > '9') malformed("status code");
    status = status * 10 + (line[i] - '0');
  }
  if (status < 100) malformed("status code");
  return status;
}

qint64 lengthOf(QByteArrayView value) {
  // Eighteen digits always fit a qint64, so the conversion cannot overflow. Signs, inner spaces
  // and lists such as "5, 5" fail the digit test.
  if (value.isEmpty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), [](char c) {
        return c >= '0' && c <= '9';
      })) {
    malformed("content-length");
  }
  return value.toLongLong();
}

}  // namespace

std::optional<ParsedAnswerHead> parseAnswerHead(QByteArrayView bytes) {
  const qsizetype end = bytes.indexOf("\r\n\r\n");
  if (end < 0) {
    // A server that never sends the empty line is given up after 65,536 bytes instead of being
    // waited for.
    if (bytes.size() > kMaxHeadBytes) malformed("head too long");
    return std::nullopt;
  }
  ParsedAnswerHead parsed;
  parsed.size = end + 4;
  qsizetype start = bytes.indexOf("\r\n");
  parsed.head.status = statusOf(bytes.first(start));
  start += 2;
  // The last field's line break is at end, so start reaches end + 2 after it. In "HTTP/1.1 200
  // OK", "A: b" and the empty line, end is 21, the loop stops at 23 and size is 25. Without fields
  // it does not run.
  while (start < end + 2) {
    const qsizetype lineEnd = bytes.indexOf("\r\n", start);
    const QByteArrayView line = bytes.sliced(start, lineEnd - start);
    start = lineEnd + 2;
    const qsizetype colon = line.indexOf(':');
    // Refuses a line with no colon or an empty name, and also a space before the colon or a folded
    // continuation line, since a space is not a token character.
    if (colon <= 0 || !isSafeHeaderName(line.first(colon))) malformed("header field");
    const QByteArray name = line.first(colon).toByteArray().toLower();
    const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
    if (name == "content-length") {
      const qint64 length = lengthOf(value);
      // A repeated length is accepted when it is the same number; two different ones would leave
      // the end of the body undecided.
      if (parsed.head.contentLength && *parsed.head.contentLength != length) malformed("two content lengths");
      parsed.head.contentLength = length;
    } else if (name == "transfer-encoding") {
      parsed.chunked = true;
    }
    parsed.head.headers.push_back({name, value});
  }
  // Tested after the loop because the two fields can come in either order.
  if (parsed.chunked && parsed.head.contentLength) malformed("content-length with transfer-encoding");
  return parsed;
}

bool isSafeHeaderName(QByteArrayView name) {
  return !name.isEmpty() && std::all_of(name.begin(), name.end(), isTokenChar);
}

bool isSafeHeaderValue(QByteArrayView value) {
  return std::none_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

QByteArray requestHead(const QByteArray& method, const QUrl& url, const HttpHeaders& headers,
                       std::optional<qsizetype> bodySize, bool keepOpen) {
  QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
  // An empty path must still be sent as "/": with the query a=1 the target becomes "/?a=1".
  if (target.isEmpty()) target = "/";
  if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
  QByteArray head = method + ' ' + target + " HTTP/1.1\r\nHost: " +
                    url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
  for (const auto& [name, value] : headers) {
    // The check comes before isOwnField, so even a field that would be left out is refused when it
    // is malformed.
    if (!isSafeHeaderName(name) || !isSafeHeaderValue(value)) {
      throw HttpException(QStringLiteral("refused header field ") + QString::fromLatin1(name.left(64)));
    }
    if (!isOwnField(name)) head += name + ": " + value + "\r\n";
  }
  // A body of size 0 still gets "Content-Length: 0"; only a request without a body has no such
  // field.
  if (bodySize) head += "Content-Length: " + QByteArray::number(*bodySize) + "\r\n";
  return head + (keepOpen ? "\r\n" : "Connection: close\r\n\r\n");
}

bool failsBeforeSending(QAbstractSocket::SocketError error) {
  return error == QAbstractSocket::ConnectionRefusedError || error == QAbstractSocket::HostNotFoundError ||
         error == QAbstractSocket::SslHandshakeFailedError;
}

void dropConnection(QSslSocket* socket) {
  if (!socket) return;
  // This is QObject's disconnect, which unhooks the signals and does not close the socket. It has
  // to precede abort(), whose signals would otherwise call back into the owner.
  socket->disconnect();
  socket->abort();
  socket->deleteLater();
}

}  // namespace velaro::app
