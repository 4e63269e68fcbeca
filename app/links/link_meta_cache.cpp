/*
 * Fetches a page, reads its name, tries its icons in turn and remembers the result by address.
 * load starts one detached fetchOne for each address neither stored nor in flight; fetchOne stores
 * what readLinkMeta returns and then announces it.
 */
#include "links/link_meta_cache.h"

#include <QPointer>
#include <exception>
#include <stdexcept>

#include "runtime/detached.h"
#include "runtime/log.h"

namespace velaro::app {
namespace {

constexpr qint64 kPageBytes = 512 * 1024;
constexpr qint64 kIconBytes = 256 * 1024;
constexpr int kMaxIconCandidates = 5;

// Turns a failed icon fetch into none, so that readLinkMeta moves on to the next candidate.
QCoro::Task<std::optional<FetchedBody>> fetchIcon(LinkFetcher& fetcher, const QUrl& url) {
  try {
    co_return co_await fetcher.fetch(url, kIconBytes);
  } catch (...) {
    co_return std::nullopt;
  }
}

bool usableIcon(const std::optional<FetchedBody>& body) {
  return body && !body->bytes.isEmpty() && (!body->mimeType || body->mimeType->startsWith(QLatin1String("image/")));
}

}  // namespace

QCoro::Task<LinkMeta> readLinkMeta(LinkFetcher& fetcher, QString address) {
  const QUrl page(address, QUrl::StrictMode);
  if (!page.isValid()) throw std::invalid_argument("unparsable address");
  const std::optional<FetchedBody> body = co_await fetcher.fetch(page, kPageBytes);
  // Without a body the parser gets empty text, which still yields the favicon address to try.
  const QString html = body ? QString::fromUtf8(body->bytes) : QString();
  const ParsedLinkMeta parsed = parseLinkMeta(html, page);

  std::optional<QByteArray> svg;
  for (qsizetype i = 0; i < parsed.icons.size() && i < kMaxIconCandidates; ++i) {
    const std::optional<FetchedBody> icon = co_await fetchIcon(fetcher, parsed.icons[i]);
    if (!usableIcon(icon)) continue;
    if (!isSvgIcon(icon->bytes)) co_return LinkMeta{parsed.name, icon->bytes};
    // The first SVG waits here while later candidates are tried; a bitmap among them wins.
    if (!svg) svg = icon->bytes;
  }
  co_return LinkMeta{parsed.name, svg};
}

LinkMetaCache::LinkMetaCache(LinkFetcher& fetcher, QObject* parent) : QObject(parent), fetcher_(fetcher) {}

std::optional<LinkMeta> LinkMetaCache::operator[](const QString& address) const {
  const auto found = entries_.constFind(address);
  return found == entries_.cend() ? std::nullopt : std::optional<LinkMeta>(*found);
}

void LinkMetaCache::load(const QStringList& addresses) {
  for (const QString& address : addresses) {
    if (entries_.contains(address) || inFlight_.contains(address)) continue;
    // Marked before the start, because an unparsable address fails without waiting and fetchOne
    // would remove the mark before it was set.
    inFlight_.insert(address);
    startDetached(fetchOne(address), QStringLiteral("link meta"));
  }
}

QCoro::Task<void> LinkMetaCache::fetchOne(QString address) {
  QPointer<LinkMetaCache> self(this);
  LinkFetcher& fetcher = fetcher_;
  LinkMeta meta;
  try {
    meta = co_await readLinkMeta(fetcher, address);
  } catch (...) {
    // A failure goes on with an empty meta, which is stored too, so load does not fetch the
    // address again.
    relayLog(QStringLiteral("link meta failed: ") + logType(std::current_exception()));
  }
  // The cache may have been destroyed during the wait; no member may be touched before this test.
  if (!self) co_return;
  inFlight_.remove(address);
  // Stored before the signal, so a listener finds the entry.
  entries_.insert(address, meta);
  emit entryArrived(address);
}

}  // namespace velaro::app

#include "moc_link_meta_cache.cpp"
