#pragma once

#include <functional>

#include "media/blob_client.h"
#include "services/messaging/group/group_links.h"

// The group engine's blob store over the application's blob client.
namespace velaro::app::messaging {

class BlobClientStore final : public GroupBlobs {
 public:
  explicit BlobClientStore(BlobClient& client) : client_([&client]() -> BlobClient& { return client; }) {}
  // For an owner that makes its blob client after the group engine.
  explicit BlobClientStore(std::function<BlobClient&()> client) : client_(std::move(client)) {}

  QCoro::Task<QString> upload(QString sid, SecretBytes dkSeed, qint64 size, QByteArray ct,
                              QByteArray ctSha256) override;
  QCoro::Task<std::optional<QByteArray>> download(QString url, qint64 expectedSize) override;
  bool isRelayBlobUrl(const QString& url) const override;

 private:
  std::function<BlobClient&()> client_;
};

}  // namespace velaro::app::messaging
