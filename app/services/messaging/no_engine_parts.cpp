/*
 * Provides engine parts that do nothing: tasks finish at once, plain calls are empty and the two
 * queries return fixed values, so Messenger's calls on its parts have no effect.
 */
#include "services/messaging/no_engine_parts.h"

namespace velaro::app {

QCoro::Task<void> NoInboxReceiver::handle(Frame) { co_return; }
QCoro::Task<void> NoInboxReceiver::flushAcks() { co_return; }

QCoro::Task<void> NoBundleKeeper::upload(std::shared_ptr<models::SubAccount>) { co_return; }
// Answering true makes foreignBundleFound return false for any bundle, so it marks no account as
// in use elsewhere.
bool NoBundleKeeper::isOwn(const models::SubAccount&, const nlohmann::ordered_json&) const { return true; }
QCoro::Task<void> NoBundleKeeper::verify(QString, nlohmann::ordered_json) { co_return; }

QCoro::Task<void> NoMaintenance::maintain(std::shared_ptr<models::SubAccount>) { co_return; }
QCoro::Task<void> NoMaintenance::maintainAll() { co_return; }
void NoMaintenance::cancelRefreshRetry(const models::SubAccount&) {}

qint64 NoGroupEngine::since(const QString&, const QString&) const { return 0; }
void NoGroupEngine::handleFrame(const QString&, const Frame&) {}
QCoro::Task<void> NoGroupEngine::resume(std::shared_ptr<models::SubAccount>) { co_return; }
void NoGroupEngine::unsubscribe(const models::SubAccount&) {}
void NoGroupEngine::offlineIdentity(const QString&) {}
void NoGroupEngine::closeIdentity(const QString&) {}

}  // namespace velaro::app
