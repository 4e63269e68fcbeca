#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

#include "web/web_fetch.h"

// How link previews fetch pages and icons.
namespace velaro::app {

struct FetchedBody {
  QByteArray bytes;
  std::optional<QString> mimeType;  // type and subtype, none without the header
};

class LinkFetcher {
 public:
  virtual ~LinkFetcher() = default;
  // The body of a 200 answer, read until its end or until maxBytes were
  // collected (the last piece whole); none for another status or a scheme
  // other than http and https. A time-out or network error is thrown.
  virtual QCoro::Task<std::optional<FetchedBody>> fetch(QUrl url, qint64 maxBytes) = 0;
};

// Fetches over the web tools: a mobile browser's user agent, at most 5
// redirects, 6 s for the head and for each piece of the body, and only hosts
// the rules allow, after every redirect too.
class WebLinkFetcher final : public LinkFetcher {
 public:
  WebLinkFetcher(WebTools tools, DestinationRules rules) : tools_(tools), rules_(rules) {}
  QCoro::Task<std::optional<FetchedBody>> fetch(QUrl url, qint64 maxBytes) override;

 private:
  WebTools tools_;
  DestinationRules rules_;
};

}  // namespace velaro::app
