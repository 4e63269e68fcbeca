/*
 * Fetches a URL one hop at a time, checking scheme and destination before each request starts.
 * fetchWeb owns the exchange and the timers and lends both to runHops, so it can still abort the
 * exchange after a failure. A timer that fires records its limit and aborts the exchange; fetchWeb
 * then reports that limit in place of the error the hops ended with.
 */
#include "web/web_fetch.h"

#include <exception>
#include <memory>

#include "network/transport_errors.h"

namespace velaro::app {
namespace {

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isWebScheme(const QUrl& url) {
  return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
}

// Aborts the current exchange when a limit passes, remembering which.
class Limits {
 public:
  explicit Limits(Clock& clock) : clock_(clock) {}

  void watch(BlobHttpExchange* exchange) { exchange_ = exchange; }
  void startTotal(qint64 ms) { total_ = arm(ms); }
  void startStep(qint64 ms) { step_ = arm(ms); }
  void stopStep() { step_.cancel(); }
  void stopAll() {
    step_.cancel();
    total_.cancel();
  }
  std::optional<qint64> passedMs() const { return passedMs_; }

 private:
  Timer arm(qint64 ms) {
    if (ms <= 0) return {};
    // The callback holds this, so the object must not move while a timer runs; fetchWeb keeps it
    // in its own frame and stops both timers on success and on failure.
    return clock_.startTimer(ms, [this, ms] {
      passedMs_ = ms;
      if (exchange_) exchange_->abort();
    });
  }

  Clock& clock_;
  BlobHttpExchange* exchange_ = nullptr;
  Timer total_;
  Timer step_;
  std::optional<qint64> passedMs_;
};

QCoro::Task<void> readBody(BlobHttpExchange& exchange, Limits& limits, const WebFetchRequest& request,
                           QByteArray& body) {
  while (true) {
    // Started afresh for each piece: with a limit of 5 s, ten pieces 4 s apart all pass, and only
    // the total limit bounds their sum.
    limits.startStep(request.stepLimitMs);
    std::optional<QByteArray> chunk = co_await exchange.nextChunk();
    if (!chunk) co_return;
    // Tested before appending: with a cap of 100 and 90 bytes held, a piece of 10 fits and one of
    // 11 throws. Without failOverCap a piece of 30 is kept whole, giving 120, and reading stops.
    if (request.failOverCap && body.size() + chunk->size() > request.maxBytes) {
      throw HttpException(QStringLiteral("reply too large"));
    }
    body.append(*chunk);
    if (!request.failOverCap && body.size() >= request.maxBytes) co_return;
  }
}

QCoro::Task<WebFetchReply> runHops(WebTools tools, Limits& limits, std::unique_ptr<BlobHttpExchange>& exchange,
                                   WebFetchRequest request) {
  WebFetchReply reply;
  reply.url = request.url;
  for (int hop = 0;; ++hop) {
    if (!isWebScheme(reply.url)) throw HttpException(QStringLiteral("scheme ") + reply.url.scheme());
    co_await checkDestination(reply.url, request.rules, tools.resolver);
    const bool first = hop == 0;
    BlobHttpRequest out{first ? request.method : QByteArray("GET"), reply.url, request.headers,
                        first ? request.body : std::nullopt, false};
    exchange = tools.http.start(std::move(out));
    // Must follow the assignment with no co_await between, as that destroys the previous exchange,
    // which limits still points to.
    limits.watch(exchange.get());
    limits.startStep(request.stepLimitMs);
    reply.head = co_await exchange->head();
    reply.status = reply.head.status;
    if (isRedirect(reply.status) && request.maxRedirects > 0) {
      exchange->abort();
      // With maxRedirects 2, hops 0 and 1 may redirect and a redirect from hop 2 throws, so at
      // most three requests go out.
      if (hop >= request.maxRedirects) throw HttpException(QStringLiteral("too many redirects"));
      const QList<QByteArray> locations = reply.head.values("location");
      if (locations.size() != 1) throw HttpException(QStringLiteral("redirect without one location"));
      reply.url = reply.url.resolved(QUrl(QString::fromUtf8(locations.front())));
      // A 307 or 308 keeps the method; the others become a GET, which hops do.
      if ((reply.status == 307 || reply.status == 308) && request.method != "GET") {
        throw HttpException(QStringLiteral("redirect of a ") + QString::fromLatin1(request.method));
      }
      continue;
    }
    if (reply.status == 200) co_await readBody(*exchange, limits, request, reply.body);
    // The body may have been left unread, or cut short at the cap.
    exchange->abort();
    co_return reply;
  }
}

}  // namespace

QCoro::Task<WebFetchReply> fetchWeb(WebTools tools, WebFetchRequest request) {
  Limits limits(tools.clock);
  limits.startTotal(request.totalLimitMs);
  std::unique_ptr<BlobHttpExchange> exchange;
  std::exception_ptr failure;
  try {
    WebFetchReply reply = co_await runHops(tools, limits, exchange, request);
    limits.stopAll();
    co_return reply;
  } catch (...) {
    failure = std::current_exception();
  }
  limits.stopAll();
  if (exchange) exchange->abort();
  if (limits.passedMs()) {
    // runHops worked on its own copy of the request, so this names the URL first asked for, not
    // the redirect target.
    failure = std::make_exception_ptr(TimeoutException(request.url.host() + request.url.path(), *limits.passedMs()));
  }
  std::rethrow_exception(failure);
}

std::optional<QString> mimeTypeOf(const BlobHttpHead& head) {
  const QList<QByteArray> values = head.values("content-type");
  if (values.isEmpty()) return std::nullopt;
  // "Text/HTML; charset=utf-8" gives "text/html"; of several headers the first counts, and an
  // empty one gives an empty string, not nullopt.
  return QString::fromLatin1(values.front().split(';').front().trimmed()).toLower();
}

}  // namespace velaro::app
