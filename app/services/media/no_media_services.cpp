/*
 * Accepts media work and does none of it: loading, restoring and queuing finish at once, so
 * enqueued media is dropped without an error, while forgetting does empty the account's sticker
 * list.
 */
#include "services/media/media_outbox.h"
#include "services/media/sticker_service.h"

namespace velaro::app::media {

QCoro::Task<void> NoMediaOutbox::restore(std::shared_ptr<models::SubAccount>) { co_return; }

QCoro::Task<void> NoMediaOutbox::enqueue(std::shared_ptr<models::SubAccount>, OutboxTarget,
                                         QList<PickedMedia>, qint64, bool) {
  co_return;
}

QCoro::Task<void> NoStickerService::load(std::shared_ptr<models::SubAccount>) { co_return; }

void NoStickerService::forget(models::SubAccount& account) { account.stickers.clear(); }

}  // namespace velaro::app::media
