#include "runtime/log.h"
#include "services/moments/moment_services.h"

namespace velaro::app::moments {

QCoro::Task<bool> NoMomentService::onKey(AccountPtr, FriendPtr, Inbound) {
  relayLog(QStringLiteral("  ignored: no moment service"));
  co_return true;
}

QCoro::Task<void> NoMomentService::load(AccountPtr) { co_return; }

QCoro::Task<void> NoMomentService::refresh(AccountPtr) { co_return; }

QCoro::Task<bool> NoFeedService::onRequest(AccountPtr, FriendPtr, Inbound) { co_return true; }

QCoro::Task<bool> NoFeedService::onFeed(AccountPtr, FriendPtr, Inbound) { co_return true; }

QCoro::Task<void> NoFeedService::load(AccountPtr) { co_return; }

}  // namespace velaro::app::moments
