#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QUrl>
#include <optional>

#include "media/blob_http.h"
#include "runtime/clock.h"
#include "web/destination_rules.h"

// One HTTP exchange with an outside web server: every hop checked against
// the destination rules, redirects followed by hand (each target checked in
// turn), time limits on the clock and a cap on the body.
namespace velaro::app {

struct WebFetchRequest {
  QByteArray method = "GET";
  QUrl url;
  HttpHeaders headers;
  std::optional<QByteArray> body;
  // Redirects followed at most; 0 hands a redirect back as its status.
  int maxRedirects = 0;
  // The largest body taken.
  qint64 maxBytes = 0;
  // What happens at the cap: true fails with HttpException "reply too large";
  // false stops reading and keeps what came, the last piece whole.
  bool failOverCap = true;
  // The head, and each piece of the body after it, must come within this
  // (0: no limit of its own).
  qint64 stepLimitMs = 0;
  // The whole exchange must end within this (0: no limit of its own).
  qint64 totalLimitMs = 0;
  DestinationRules rules;
};

struct WebFetchReply {
  int status = 0;
  QUrl url;  // where the answer came from, after redirects
  BlobHttpHead head;
  QByteArray body;  // empty for a status other than 200: such a body is not read
};

// The tools a fetch uses; they outlive it.
struct WebTools {
  BlobHttp& http;
  Clock& clock;
  HostResolver& resolver;
};

// Throws RefusedDestination for a refused hop, HttpException for too many
// redirects, a redirect to a scheme other than http or https and a body over
// a failing cap, TimeoutException when a limit passes and the transport's
// failures as they are.
QCoro::Task<WebFetchReply> fetchWeb(WebTools tools, WebFetchRequest request);

// The type and subtype of the Content-Type header, lower-cased; none when absent.
std::optional<QString> mimeTypeOf(const BlobHttpHead& head);

}  // namespace velaro::app
