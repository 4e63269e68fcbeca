#include "services/favorites/favorite_service.h"

namespace velaro::app::favorites {

QCoro::Task<void> NoFavoriteService::load(std::shared_ptr<models::SubAccount>) { co_return; }

QCoro::Task<void> NoFavoriteService::dropRecalled(std::shared_ptr<models::SubAccount>, QString) { co_return; }

}  // namespace velaro::app::favorites
