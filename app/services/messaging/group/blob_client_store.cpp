/*
 * Backs the group engine's blob calls with the application's blob client, which client_ looks up
 * again on each call instead of being held from construction.
 */
#include "services/messaging/group/blob_client_store.h"

#include "media/blob_errors.h"
#include "media/blob_urls.h"

namespace velaro::app::messaging {

QCoro::Task<QString> BlobClientStore::upload(QString sid, SecretBytes dkSeed, qint64 size, QByteArray ct,
                                             QByteArray ctSha256) {
  BlobPayload payload{.ct = std::move(ct), .ctSha256 = std::move(ctSha256), .size = size};
  auto uploading = client_().upload(sid, dkSeed, std::move(payload));
  const BlobUpload uploaded = co_await std::move(uploading);
  co_return uploaded.downloadUrl;
}

QCoro::Task<std::optional<QByteArray>> BlobClientStore::download(QString url, qint64 expectedSize) {
  std::optional<QByteArray> bytes;
  try {
    auto downloading = client_().download(url, expectedSize);
    bytes = co_await std::move(downloading);
  } catch (const BlobExpired&) {
    // An expired blob becomes an empty result, which the download callers treat as final. Other
    // errors pass through, so that they can be told apart and tried again.
    bytes.reset();
  }
  co_return bytes;
}

bool BlobClientStore::isRelayBlobUrl(const QString& url) const { return isRelayFileUrl(url, client_().relayHost()); }

}  // namespace velaro::app::messaging
