/*
 * Fetches one http or https address through fetchWeb under fixed redirect and time limits, and
 * reduces the reply to a body and its type. Other schemes end before any request; errors from the
 * fetch pass to the caller.
 */
#include "links/link_fetcher.h"

namespace velaro::app {
namespace {

constexpr int kMaxRedirects = 5;
constexpr qint64 kStepLimitMs = 6'000;
const QByteArray kUserAgent =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148";

}  // namespace

QCoro::Task<std::optional<FetchedBody>> WebLinkFetcher::fetch(QUrl url, qint64 maxBytes) {
  if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) co_return std::nullopt;
  WebFetchRequest request;
  request.url = url;
  request.headers = {{"user-agent", kUserAgent}};
  request.maxRedirects = kMaxRedirects;
  request.maxBytes = maxBytes;
  // A page longer than maxBytes is cut short, not treated as a failure.
  request.failOverCap = false;
  request.stepLimitMs = kStepLimitMs;
  request.rules = rules_;
  const WebFetchReply reply = co_await fetchWeb(tools_, request);
  if (reply.status != 200) co_return std::nullopt;
  co_return FetchedBody{reply.body, mimeTypeOf(reply.head)};
}

}  // namespace velaro::app
