/*
 * Gives the idle engine parts their bodies: tasks finish without waiting for anything, so a caller
 * awaiting one goes straight on, and plain calls have no effect.
 */
#include "app/support/no_engine_parts.h"

namespace velaro::app {

// The co_return is what makes this a coroutine; without it the body would have to return a Task
// itself.
QCoro::Task<void> NoBundleKeeper::upload(std::shared_ptr<models::SubAccount>) { co_return; }
bool NoBundleKeeper::isOwn(const models::SubAccount&, const nlohmann::ordered_json&) const { return true; }
QCoro::Task<void> NoBundleKeeper::verify(QString, nlohmann::ordered_json) { co_return; }

QCoro::Task<void> NoMaintenance::maintain(std::shared_ptr<models::SubAccount>) { co_return; }
QCoro::Task<void> NoMaintenance::maintainAll() { co_return; }
void NoMaintenance::cancelRefreshRetry(const models::SubAccount&) {}

qint64 NoGroupQueues::since(const QString&, const QString&) const { return 0; }
void NoGroupQueues::handleFrame(const QString&, const Frame&) {}
QCoro::Task<void> NoGroupQueues::resume(std::shared_ptr<models::SubAccount>) { co_return; }
void NoGroupQueues::unsubscribe(const models::SubAccount&) {}
void NoGroupQueues::offlineIdentity(const QString&) {}
void NoGroupQueues::closeIdentity(const QString&) {}

}  // namespace velaro::app
