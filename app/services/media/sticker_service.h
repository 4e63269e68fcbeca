#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

#include "models/accounts.h"

// Custom stickers of the sub-accounts. Owned by AppState, main thread only.
namespace velaro::app::media {

class StickerService {
 public:
  virtual ~StickerService() = default;
  // Reads the account's sticker list; logs and swallows its failures.
  virtual QCoro::Task<void> load(std::shared_ptr<models::SubAccount> account) = 0;
  // Forgets the account's stickers and empties its list.
  virtual void forget(models::SubAccount& account) = 0;
};

// Until the sticker service exists: the lists stay as the state has them.
class NoStickerService final : public StickerService {
 public:
  QCoro::Task<void> load(std::shared_ptr<models::SubAccount> account) override;
  void forget(models::SubAccount& account) override;
};

}  // namespace velaro::app::media
