/*
 * Passes calls both ways between the Messenger and the 1:1 engine, keeping only a pointer to each.
 * Most methods check their target first, so before attach() they do nothing or answer false or
 * null; relayClient() needs attach() to have run, and sendSystemByMk() throws without it. Calls
 * from the engine come back here because it is given this object as its connection links.
 */
#include "services/messaging/direct_engine.h"

#include "services/messaging/key_copies.h"

namespace velaro::app::messaging {

void DirectEngine::attach(Messenger& messenger, MessagingAppState& state, Clock& clock, GroupSystemInbox& groups) {
  messenger_ = &messenger;
  // The engine keeps references to this object, the relay, the state, the clock and the groups, so
  // all of them must outlive it and this object must stay at its address.
  engine_ = std::make_unique<DirectMessaging>(state, messenger.relay(), *this, clock, groups);
}

QCoro::Task<void> DirectEngine::handle(Frame frame) {
  if (engine_) co_await engine_->inbox.handle(std::move(frame));
}

QCoro::Task<void> DirectEngine::flushAcks() {
  if (engine_) co_await engine_->inbox.flushAcks();
}

QCoro::Task<void> DirectEngine::upload(std::shared_ptr<models::SubAccount> account) {
  if (!engine_ || !account->device()) co_return;
  // Taken before the await, so the upload carries the keys as they stood at this call. An account
  // without a device has left above.
  DeviceKeys keys = copyDeviceKeys(*account->device());
  co_await engine_->bundles.putBundle(account, std::move(keys));
}

bool DirectEngine::isOwn(const models::SubAccount& account, const nlohmann::ordered_json& bundle) const {
  return engine_ && engine_->bundles.ownBundle(account, bundle);
}

QCoro::Task<void> DirectEngine::verify(QString sid, nlohmann::ordered_json bundle) {
  // A plain call with no suspension; an exception from it would surface when the caller awaits the
  // task.
  if (engine_) engine_->bundles.verifyBundle(sid, bundle, engine_->nowSeconds());
  co_return;
}

QCoro::Task<void> DirectEngine::maintain(std::shared_ptr<models::SubAccount> account) {
  if (engine_) co_await engine_->maintenance.maintain(std::move(account));
}

// The daily timer: every account, however recent its last pass.
QCoro::Task<void> DirectEngine::maintainAll() {
  if (engine_) co_await engine_->maintenance.maintainAll(0);
}

void DirectEngine::cancelRefreshRetry(const models::SubAccount& account) {
  if (engine_) engine_->maintenance.cancelRefreshRetry(account);
}

bool DirectEngine::offlineIdentity(const models::MasterAccount& identity) const {
  // Without a messenger the answer is false, which reads as on line.
  return messenger_ && messenger_->isOffline(identity.id);
}

void DirectEngine::subscribe(models::SubAccount& account) {
  if (!messenger_) return;
  // The messenger is given the shared pointer, but only a reference arrives here, so the owner is
  // found by address among the identity's sub-accounts. An account that is not in that list is not
  // subscribed.
  for (const auto& sub : account.master().subs) {
    if (sub.get() == &account) messenger_->subscribe(sub);
  }
}

void DirectEngine::startMaintainTimer() {
  if (messenger_) messenger_->startMaintainTimer();
}

void DirectEngine::markInUseElsewhere(models::SubAccount& account) {
  if (messenger_) messenger_->markInUseElsewhere(account);
}

bool DirectEngine::ack(const QString& identityId, const QString& sid, const QList<QString>& ids) {
  return messenger_ && messenger_->ack(identityId, sid, QStringList(ids));
}

RelayClient& DirectEngine::relayClient() { return messenger_->relay(); }

RelaySocket* DirectEngine::groupLinkOf(const QString& identityId) const {
  return messenger_ ? messenger_->groupLinkOf(identityId) : nullptr;
}

bool DirectEngine::isOffline(const QString& identityId) const { return messenger_ && messenger_->isOffline(identityId); }

QCoro::Task<QString> DirectEngine::sendSystemByMk(AccountPtr account, FriendPtr contact, QString kind,
                                                  QByteArray payload) {
  // A result is owed here, so a missing engine cannot pass quietly as it does in the void methods.
  if (!engine_) throw StateError(QStringLiteral("the 1:1 engine is not attached"));
  co_return co_await engine_->send.sendSystemByMk(std::move(account), std::move(contact), std::move(kind),
                                                  std::move(payload));
}

}  // namespace velaro::app::messaging
