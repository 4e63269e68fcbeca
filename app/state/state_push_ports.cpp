/*
 * Turns open accounts into push records and connects push registration to the application state
 * and the relay. Accounts go out as PushAccount entries with ids, flags and a signer. A record
 * later comes back to registerPush, which signs its relay request with what the record carries.
 */
#include "state/state_push_ports.h"

#include "services/messaging/messenger.h"
#include "state/app_state.h"

namespace velaro::app {

namespace {

PushAccount pushAccountOf(const models::SubAccount& account) {
  PushAccount entry{.uid = account.keys.uid,
                    .sid = account.sid(),
                    .hasDeviceKeys = account.device().has_value(),
                    .inUseElsewhere = account.inUseElsewhere(),
                    .signer = {}};
  if (account.device()) {
    // The signer gets its own shared copy of the seed, so it does not rely on the account's device
    // record staying in place.
    auto seed = std::make_shared<const SecretBytes>(SecretBytes::copyOf(account.device()->dk_seed.view()));
    entry.signer = deviceKeySigner(std::move(seed));
  }
  return entry;
}

}  // namespace

QList<PushAccount> StatePushPorts::openAccounts() const {
  QList<PushAccount> accounts;
  // With no master set the result is an empty list, not an error.
  if (!state_.master()) return accounts;
  for (const AccountPtr& account : state_.master()->openAccounts()) accounts.append(pushAccountOf(*account));
  return accounts;
}

void StatePushPorts::addChangeListener(std::function<void()> listener) { state_.addListener(std::move(listener)); }

void StatePushPorts::addResumeListener(std::function<void()> listener) {
  state_.addResumeListener(std::move(listener));
}

void StatePushPorts::setPushReleaseHook(PushReleaseHook hook) {
  state_.setPushRelease([hook = std::move(hook)](QList<AccountPtr> released) -> QCoro::Task<void> {
    QList<PushAccount> accounts;
    for (const AccountPtr& account : released) accounts.append(pushAccountOf(*account));
    return hook(std::move(accounts));
  });
}

QCoro::Task<bool> StatePushPorts::registerPush(PushAccount account, nlohmann::ordered_json body) {
  // False means that no request was made. A relay failure leaves as an exception instead, so
  // callers have to handle both.
  if (!account.hasDeviceKeys || account.inUseElsewhere || !account.signer) co_return false;
  co_await state_.messenger()->relay().putPush(account.sid, body, account.signer);
  co_return true;
}

QCoro::Task<void> StatePushPorts::deletePush(QString sid, QString token, RequestSigner signer) {
  co_await state_.messenger()->relay().deletePush(sid, token, std::move(signer));
}

}  // namespace velaro::app
