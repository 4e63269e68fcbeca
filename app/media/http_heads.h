#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <optional>

#include "media/blob_http.h"

class QSslSocket;

// The heads of HTTP/1.1 messages on a connection of this client's own: the
// request's, written, and the answer's, read as it arrives.
namespace velaro::app {

struct ParsedAnswerHead {
  BlobHttpHead head;
  qsizetype size = 0;   // bytes of the head, its empty line included
  bool chunked = false;  // the body comes in chunks ("Transfer-Encoding")
};

// The head at the start of the bytes; none while its end has not arrived.
// A head that is not HTTP/1.x, or whose lengths contradict each other, is an
// HttpException.
std::optional<ParsedAnswerHead> parseAnswerHead(QByteArrayView bytes);

// Whether a field name or value can be written into a request as it is: no
// line breaks or NUL that would end it early (and a name that is a token).
bool isSafeHeaderName(QByteArrayView name);
bool isSafeHeaderValue(QByteArrayView value);

// The request's head up to its empty line, to the URL's path and query, with
// the caller's fields and a Content-Length for a body. The fields that frame
// the message (Host, Content-Length, Connection, Transfer-Encoding) are this
// client's own; keepOpen asks the server to keep the connection after the
// answer. A field that cannot be written as it is is an HttpException.
QByteArray requestHead(const QByteArray& method, const QUrl& url, const HttpHeaders& headers,
                       std::optional<qsizetype> bodySize, bool keepOpen);

// Socket errors after which the request surely did not reach the server.
bool failsBeforeSending(QAbstractSocket::SocketError error);

// Closes a connection at once, its signals unhooked first, and deletes it on
// a later turn of the event loop (it may be the sender of the signal at hand).
void dropConnection(QSslSocket* socket);

}  // namespace velaro::app
