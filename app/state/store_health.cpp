#include "network/storage_failure.h"
#include "runtime/log.h"
#include "state/app_state.h"

// Whether the store can write: a full disk or a read-only folder is shown
// until a write succeeds again, since what arrives meanwhile waits on the
// relay unacknowledged.
namespace velaro::app {

void AppState::noteStoreWrite(const std::exception_ptr& failure) {
  const bool unwritable = isStorageFull(failure);
  // Any other failure says nothing about the space.
  if ((failure && !unwritable) || unwritable == storeUnwritable_) return;
  storeUnwritable_ = unwritable;
  relayLog(unwritable ? QStringLiteral("store cannot write") : QStringLiteral("store writes again"));
  notifyScreens();
}

void AppState::notifyScreens() {
  for (const auto& [id, listener] : std::map(listeners_)) listener();
  emit changed();
}

QCoro::Task<void> AppState::watchedWrite(QCoro::Task<void> writing) {
  QCoro::Task<void> watched = app::watchedWrite(std::move(writing), storeWriteNote());
  co_await std::move(watched);
}

StoreWriteNote AppState::storeWriteNote() {
  return [this](const std::exception_ptr& failure) { noteStoreWrite(failure); };
}

}  // namespace velaro::app
