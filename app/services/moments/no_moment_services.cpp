/*
 * Ignores every argument and completes each coroutine at once, so awaiting these calls never waits
 * on other work.
 */
#include "services/moments/moment_services.h"

namespace velaro::app::moments {

QCoro::Task<bool> NoFeedService::onRequest(AccountPtr, FriendPtr, Inbound) { co_return true; }

QCoro::Task<bool> NoFeedService::onFeed(AccountPtr, FriendPtr, Inbound) { co_return true; }

QCoro::Task<void> NoFeedService::load(AccountPtr) { co_return; }

}  // namespace velaro::app::moments
