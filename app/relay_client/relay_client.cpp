/*
 * Takes a relay request from its headers to its reply. send runs one exchange against a time limit
 * and returns the reply whatever its HTTP status; it throws only when no answer came in time.
 * sendSigned gets signature headers first and checks the reply itself, while sendGroup adds the
 * group token and leaves the check to its caller.
 */
#include "relay_client/relay_client.h"

#include <QStringList>
#include <exception>

#include "models/base64url.h"
#include "network/transport_errors.h"
#include "relay_client/relay_limits.h"
#include "runtime/log.h"

namespace velaro::app {
namespace {

constexpr qsizetype kIdentifierLength = 16;

// Takes only a whole number of seconds, so "120" gives 120; the date form of the header, or an
// empty one, gives none.
std::optional<qint64> retryAfterSeconds(const QByteArray& header) {
  bool ok = false;
  const qint64 seconds = header.trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(seconds) : std::nullopt;
}

}  // namespace

// In "/v1/" + a 22-character id + "/inbox" only the id exceeds the limit and is shortened; the
// empty segment before the first slash keeps the leading slash on joining.
QString loggedPath(const QString& path) {
  QStringList segments = path.split(QLatin1Char('/'));
  for (QString& segment : segments) {
    if (segment.size() > kIdentifierLength) segment = logSid(segment);
  }
  return segments.join(QLatin1Char('/'));
}

RelayClient::RelayClient(HttpTransport& transport, Clock& clock, RelayClock& relayClock)
    : transport_(transport), clock_(clock), relayClock_(relayClock) {}

QCoro::Task<RelayReply> RelayClient::send(QByteArray method, QString path, std::optional<QByteArray> body,
                                          HttpHeaders headers) {
  const QString what = QString::fromLatin1(method) + QLatin1Char(' ') + loggedPath(path);
  const qint64 started = clock_.nowMs();
  // Logged before the body is moved into the request below.
  relayLog(QStringLiteral("HTTP -> %1 body=%2B").arg(what).arg(body ? body->size() : 0));

  std::unique_ptr<HttpExchange> exchange =
      transport_.start(HttpRequest{method, path, std::move(body), std::move(headers)});
  bool timedOut = false;
  HttpExchange* pending = exchange.get();
  // The callback uses timedOut and the exchange. Both are declared before the timer, and locals
  // are destroyed in reverse order, so they outlive it.
  Timer limit = clock_.startTimer(relay_limits::kRequestTimeoutMs, [&timedOut, pending] {
    timedOut = true;
    pending->abort();
  });
  std::exception_ptr failure;
  try {
    HttpAnswer answer = co_await exchange->answer();
    // An answer that still arrives after the limit is not returned; control falls through to the
    // time-out below.
    if (!timedOut) {
      limit.cancel();
      const bool success = answer.status >= 200 && answer.status <= 299;
      relayLog(QStringLiteral("HTTP <- %1 %2 %3ms %4")
                   .arg(what)
                   .arg(answer.status)
                   .arg(clock_.nowMs() - started)
                   .arg(success ? QString::number(answer.body.size()) + QLatin1Char('B')
                                : QString::fromUtf8(answer.body)));
      co_return RelayReply{answer.status, std::move(answer.body), retryAfterSeconds(answer.retryAfter)};
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Reached after an exception or a late answer. Cancelling keeps the timer from aborting an
  // exchange that has already ended.
  limit.cancel();
  // Replaces the error that abort() itself caused, so the caller sees a time-out and not a dropped
  // connection.
  if (timedOut) failure = std::make_exception_ptr(TimeoutException(what, relay_limits::kRequestTimeoutMs));
  relayLog(QStringLiteral("HTTP !! %1 %2ms %3").arg(what).arg(clock_.nowMs() - started).arg(logErr(failure)));
  std::rethrow_exception(failure);
}

QCoro::Task<HttpHeaders> RelayClient::signedHeaders(const QString& sid, const QString& method, const QString& path,
                                                    const QByteArray& body, const RequestSigner& signer) {
  // Read once: the signature covers this value, so the X-IM-TS header must carry the same one.
  const qint64 ts = relayClock_.now();
  const QByteArray signature = co_await signer(method, path, ts, body);
  co_return HttpHeaders{{QByteArrayLiteral("X-IM-SID"), sid.toUtf8()},
                        {QByteArrayLiteral("X-IM-TS"), QByteArray::number(ts)},
                        {QByteArrayLiteral("X-IM-Sig"), models::toBase64Url(signature)}};
}

QCoro::Task<void> RelayClient::sendSigned(const QString& sid, QByteArray method, QString path, QByteArray body,
                                          RequestSigner signer) {
  // Must finish before the moves below, because signedHeaders holds references to the path, body
  // and signer while it waits for the signature.
  HttpHeaders headers = co_await signedHeaders(sid, QString::fromLatin1(method), path, body, signer);
  // An empty body was signed as empty bytes and goes as no body at all.
  std::optional<QByteArray> sent = body.isEmpty() ? std::nullopt : std::optional<QByteArray>(std::move(body));
  checkRelayReply(co_await send(std::move(method), std::move(path), std::move(sent), std::move(headers)));
}

QCoro::Task<RelayReply> RelayClient::sendGroup(QByteArray method, QString path, const QByteArray& groupToken,
                                               const nlohmann::ordered_json& body) {
  HttpHeaders headers{{QByteArrayLiteral("X-IM-Group-Token"), models::toBase64Url(groupToken)}};
  co_return co_await send(std::move(method), std::move(path), QByteArray::fromStdString(body.dump()),
                          std::move(headers));
}

}  // namespace velaro::app
