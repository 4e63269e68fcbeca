#include "runtime/errors.h"
#include "services/media/file_transfer.h"
#include "services/media/media_outbox.h"
#include "services/media/sticker_service.h"

namespace velaro::app::media {

QCoro::Task<void> NoMediaOutbox::restore(std::shared_ptr<models::SubAccount>) { co_return; }

QCoro::Task<void> NoStickerService::load(std::shared_ptr<models::SubAccount>) { co_return; }

void NoStickerService::forget(models::SubAccount& account) { account.stickers.clear(); }

QCoro::Task<QByteArray> NoFileTransfer::open(MediaInfo, std::optional<QByteArray>) {
  throw StateError(QStringLiteral("file transfer not available"));
  co_return {};
}

QCoro::Task<MediaInfo> NoFileTransfer::upload(const models::SubAccount&, QByteArray, QString, QString, UploadOptions) {
  throw StateError(QStringLiteral("file transfer not available"));
  co_return {};
}

QCoro::Task<void> NoFileTransfer::deleteBlob(const models::SubAccount&, QString) { co_return; }

QCoro::Task<bool> NoFileTransfer::checkCtFile(MediaInfo, QString) { co_return false; }

}  // namespace velaro::app::media
