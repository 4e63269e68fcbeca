#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <memory>

#include "models/accounts.h"

// Favorites and notes of the sub-accounts. Owned by AppState for the life of
// the process, main thread only.
namespace velaro::app::favorites {

class FavoriteService {
 public:
  virtual ~FavoriteService() = default;
  // Reads the account's favorites; logs and swallows failures.
  virtual QCoro::Task<void> load(std::shared_ptr<models::SubAccount> account) = 0;
  // Removes a recalled message from the favorites saved from chats.
  virtual QCoro::Task<void> dropRecalled(std::shared_ptr<models::SubAccount> account, QString messageId) = 0;
};

// Until the favorites service exists: the lists stay as the state has them.
class NoFavoriteService final : public FavoriteService {
 public:
  QCoro::Task<void> load(std::shared_ptr<models::SubAccount> account) override;
  QCoro::Task<void> dropRecalled(std::shared_ptr<models::SubAccount> account, QString messageId) override;
};

}  // namespace velaro::app::favorites
