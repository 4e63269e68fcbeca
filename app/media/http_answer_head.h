#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "media/blob_http.h"

// The head of an HTTP/1.1 answer as it arrives on a connection: the status
// line and the header fields up to the empty line.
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

}  // namespace velaro::app
