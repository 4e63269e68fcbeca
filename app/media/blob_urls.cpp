/*
 * Judges URLs by parsing alone, without any request or stored state. isRelayFileUrl builds on
 * isFileUrl and then compares host and port with the relay's, while blobIdOfUrl looks at the path
 * alone and says nothing about where the URL leads.
 */
#include "media/blob_urls.h"

#include "relay_client/path_ids.h"

namespace velaro::app {
namespace {

QUrl parsed(const QString& url) { return QUrl(url, QUrl::StrictMode); }

QString authority(const QUrl& url) {
  const QString host = url.host().toLower();
  return url.port() < 0 ? host : host + QLatin1Char(':') + QString::number(url.port());
}

}  // namespace

bool isFileUrl(const QString& url) {
  const QUrl parsedUrl = parsed(url);
  return parsedUrl.isValid() && parsedUrl.scheme() == QLatin1String("https") && !parsedUrl.host().isEmpty() &&
         parsedUrl.userInfo().isEmpty();
}

bool isRelayFileUrl(const QString& url, const QString& relayHost) {
  if (!isFileUrl(url)) return false;
  // The relay host is written "name" or "name:port"; 443 is the same origin
  // written either way.
  const QUrl relay(QStringLiteral("https://") + relayHost);
  const QUrl file = parsed(url);
  return relay.isValid() && relay.host().toLower() == file.host().toLower() && relay.port(443) == file.port(443);
}

bool isSafeBlobId(const QString& id) { return isPathId(id); }

std::optional<QString> blobIdOfUrl(const QString& url) {
  const QUrl parsedUrl = parsed(url);
  if (!parsedUrl.isValid()) return std::nullopt;
  // Kept percent-encoded, so a "%2F" inside a segment does not count as a slash and reaches the id
  // check as written.
  const QString path = parsedUrl.path(QUrl::FullyEncoded);
  const QString id = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  if (!isSafeBlobId(id)) return std::nullopt;
  return id;
}

QString loggedUrl(const QString& url) {
  const QUrl parsedUrl = parsed(url);
  if (!parsedUrl.isValid() || parsedUrl.scheme().isEmpty()) return QStringLiteral("<unparseable>");
  return parsedUrl.scheme() + QStringLiteral("://") + authority(parsedUrl) + parsedUrl.path();
}

}  // namespace velaro::app
