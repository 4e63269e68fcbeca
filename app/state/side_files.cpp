#include "runtime/log.h"
#include "state/app_state.h"

// The sealed side files the state keeps itself, read and written in one
// place: a write tells whether the store can write, a read that fails is
// logged and reads as nothing.
namespace velaro::app {

QCoro::Task<void> AppState::saveSideFile(AccountPtr account, SideFile file, models::Json json) {
  models::MasterAccount& identity = account->master();
  QCoro::Task<void> saving =
      watchedWrite(store_.saveSideFile(file, identity.id, account->keys.uid, identity.localKey, json));
  co_await std::move(saving);
}

QCoro::Task<std::optional<models::Json>> AppState::loadSideFile(AccountPtr account, SideFile file, QString what) {
  models::MasterAccount& identity = account->master();
  try {
    QCoro::Task<std::optional<models::Json>> reading =
        store_.loadSideFile(file, identity.id, account->keys.uid, identity.localKey);
    co_return co_await std::move(reading);
  } catch (...) {
    relayLog(QStringLiteral("load ") + what + QStringLiteral(" failed: ") + logType(std::current_exception()));
  }
  co_return std::nullopt;
}

}  // namespace velaro::app
