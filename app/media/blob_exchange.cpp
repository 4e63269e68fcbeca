/*
 * Runs one HTTP request of the blob client from its start to its closing log line.
 * exchangeBlobHttp starts the exchange and its Deadline, run reads the head and then the body
 * chunk by chunk, and a failure in run returns to exchangeBlobHttp, which aborts, logs and
 * rethrows. A set maxBytes marks a download: one limit for the whole exchange gives way to
 * separate limits for the head and for each wait for a chunk, and the size cap applies. A status
 * outside 2xx is not thrown here but returned, for checkBlobReply to judge.
 */
#include "media/blob_exchange.h"

#include <QUrl>
#include <exception>
#include <memory>

#include "media/blob_limits.h"
#include "network/transport_errors.h"
#include "relay_client/relay_client.h"
#include "relay_client/relay_exception.h"
#include "runtime/log.h"

namespace velaro::app {
namespace {

bool isSuccess(int status) { return status >= 200 && status <= 299; }

// Host and path, never the query: object-store URLs carry their token there.
QString hostAndPath(const QUrl& url) {
  // QUrl gives port -1 when the URL names none; a named port is kept, as in host:8443.
  const QString host = url.port() < 0 ? url.host() : url.host() + QLatin1Char(':') + QString::number(url.port());
  return host + loggedPath(url.path());
}

// Gives none when the header is absent, repeated or not a whole number, so the date form of
// Retry-After is ignored.
std::optional<qint64> retryAfterOf(const BlobHttpHead& head) {
  const QList<QByteArray> values = head.values("retry-after");
  if (values.size() != 1) return std::nullopt;
  bool ok = false;
  const qint64 seconds = values.front().trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(seconds) : std::nullopt;
}

// Aborts the exchange when it fires, remembering which limit passed.
class Deadline {
 public:
  Deadline(Clock& clock, BlobHttpExchange& exchange) : clock_(clock), exchange_(exchange) {}

  // run calls this again before each chunk, so the new timer has to take the place of the earlier
  // one; limitMs_ then names the limit that was running when the timer fired.
  void start(qint64 limitMs) {
    limitMs_ = limitMs;
    timer_ = clock_.startTimer(limitMs, [this] {
      passed_ = true;
      exchange_.abort();
    });
  }
  void stop() { timer_.cancel(); }
  bool passed() const { return passed_; }
  qint64 limitMs() const { return limitMs_; }

 private:
  Clock& clock_;
  BlobHttpExchange& exchange_;
  Timer timer_;
  qint64 limitMs_ = 0;
  bool passed_ = false;
};

QCoro::Task<BlobExchangeReply> run(BlobHttpExchange& exchange, Deadline& deadline, const BlobExchangeRequest& request,
                                   const QString& what, qint64 started, Clock& clock) {
  const bool download = request.maxBytes.has_value();
  if (download) deadline.start(blob_limits::kDownloadHeadMs);
  BlobExchangeReply reply;
  reply.head = co_await exchange.head();
  reply.status = reply.head.status;
  // The error body of a refused download is never read, so checkBlobReply sees only the status. An
  // upload goes on to the loop below, because the relay's code and message are in its body.
  if (download && !isSuccess(reply.status)) {
    deadline.stop();
    exchange.abort();
    relayLog(QStringLiteral("HTTP <- %1 %2 %3ms").arg(what).arg(reply.status).arg(clock.nowMs() - started));
    co_return reply;
  }
  // Refuses early when the size is announced; an answer without Content-Length is caught by the
  // running count in the loop.
  if (download && reply.head.contentLength && *reply.head.contentLength > *request.maxBytes) {
    exchange.abort();
    throw RelayException(reply.status, QStringLiteral("too_large"),
                         QStringLiteral("content-length %1B over %2B").arg(*reply.head.contentLength).arg(*request.maxBytes));
  }
  qint64 total = 0;
  const bool toSink = request.sink && isSuccess(reply.status);
  while (true) {
    if (download) deadline.start(blob_limits::kDownloadSilenceMs);
    std::optional<QByteArray> chunk = co_await exchange.nextChunk();
    if (!chunk) break;
    // Counted before the chunk is passed on, so the sink never gets more than the cap: with a cap
    // of 2,024 and 2,000 bytes taken, a chunk of 100 raises too_large and is not delivered.
    if (download && total + chunk->size() > *request.maxBytes) {
      exchange.abort();
      throw RelayException(reply.status, QStringLiteral("too_large"),
                           QStringLiteral("body over %1B").arg(*request.maxBytes));
    }
    total += chunk->size();
    if (toSink) {
      request.sink(*chunk);
    } else {
      reply.body.append(*chunk);
    }
  }
  deadline.stop();
  relayLog(QStringLiteral("HTTP <- %1 %2 %3ms %4")
               .arg(what)
               .arg(reply.status)
               .arg(clock.nowMs() - started)
               .arg(isSuccess(reply.status) ? QString::number(total) + QLatin1Char('B') : QString::fromUtf8(reply.body)));
  co_return reply;
}

}  // namespace

// Compares exactly, so name must be in lower case. A repeated header gives several values, which
// lets callers reject or ignore the ambiguity.
QList<QByteArray> BlobHttpHead::values(const QByteArray& name) const {
  QList<QByteArray> out;
  for (const auto& [key, value] : headers) {
    if (key == name) out.push_back(value);
  }
  return out;
}

QCoro::Task<BlobExchangeReply> exchangeBlobHttp(BlobHttp& http, Clock& clock, BlobExchangeRequest request) {
  const QUrl url(request.url);
  const QString what = QString::fromLatin1(request.method) + QLatin1Char(' ') + hostAndPath(url);
  const qint64 started = clock.nowMs();
  relayLog(QStringLiteral("HTTP -> %1 body=%2B").arg(what).arg(request.body ? request.body->size() : 0));

  // Redirects are followed only without maxBytes: a download's URL was checked before the call,
  // and a redirect could lead to one that was not. A 3xx then counts as a refused download.
  std::unique_ptr<BlobHttpExchange> exchange =
      http.start(BlobHttpRequest{request.method, url, request.headers, request.body, !request.maxBytes});
  // Declared after exchange and so destroyed before it, since it holds a reference to the
  // exchange.
  Deadline deadline(clock, *exchange);
  if (!request.maxBytes) deadline.start(request.limitMs);
  std::exception_ptr failure;
  try {
    BlobExchangeReply reply = co_await run(*exchange, deadline, request, what, started, clock);
    deadline.stop();
    co_return reply;
  } catch (...) {
    failure = std::current_exception();
  }
  deadline.stop();
  exchange->abort();
  // An abort by the timer surfaces in run as a failed await, so the flag decides: once a limit has
  // passed, the caller gets a TimeoutException instead of the transport's failure.
  if (deadline.passed()) failure = std::make_exception_ptr(TimeoutException(what, deadline.limitMs()));
  relayLog(QStringLiteral("HTTP !! %1 %2ms %3").arg(what).arg(clock.nowMs() - started).arg(logErr(failure)));
  std::rethrow_exception(failure);
}

void checkBlobReply(const BlobExchangeReply& reply, bool withRetryAfter) {
  checkRelayReply(RelayReply{reply.status, reply.body, withRetryAfter ? retryAfterOf(reply.head) : std::nullopt});
}

}  // namespace velaro::app
