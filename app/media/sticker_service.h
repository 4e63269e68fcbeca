#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include "models/accounts.h"
#include "models/sticker.h"

// Custom stickers of the sub-accounts. Owned by AppState, main thread only.
namespace velaro::app::media {

class StickerService {
 public:
  virtual ~StickerService() = default;
  // Reads the account's sticker list; logs and swallows its failures.
  virtual QCoro::Task<void> load(std::shared_ptr<models::SubAccount> account) = 0;
  // Forgets the account's stickers and empties its list.
  virtual void forget(models::SubAccount& account) = 0;
  // The new item, or the existing one with the same picture moved to the front.
  virtual QCoro::Task<models::StickerItem> add(std::shared_ptr<models::SubAccount> account, QByteArray bytes,
                                               QString mime) = 0;
  virtual QCoro::Task<void> move(std::shared_ptr<models::SubAccount> account, qsizetype from, qsizetype to) = 0;
  virtual QCoro::Task<void> remove(std::shared_ptr<models::SubAccount> account, QSet<QString> ids) = 0;
  // None when the picture cannot be read.
  virtual QCoro::Task<std::optional<QByteArray>> bytes(std::shared_ptr<models::SubAccount> account,
                                                       models::StickerItem item) = 0;
};

}  // namespace velaro::app::media
