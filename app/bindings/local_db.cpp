/*
 * Passes database calls to the core under a handle that one object owns at a time. Each query
 * names only its table row; call() refuses a disposed handle, encodes the handle ahead of the
 * arguments and takes the extra hold.
 */
#include "bindings/local_db.h"

namespace velaro::app {

LocalDb& LocalDb::operator=(LocalDb&& other) noexcept {
  if (this != &other) {
    // Gives back the hold this object had before the other's replaces it.
    dispose();
    handle_ = std::exchange(other.handle_, 0);
    externalSize_ = other.externalSize_;
  }
  return *this;
}

void LocalDb::dispose() {
  // Zeroed before the release, so a repeated dispose() or the destructor finds nothing to give
  // back.
  if (const std::uint64_t handle = std::exchange(handle_, 0)) {
    CoreLib::instance().core().bind(wire::exports::localdb_release)(handle);
  }
}

QCoro::Task<void> LocalDb::apply(const AppArgs<wire::api::LocalDbApply>& args) {
  return call<wire::api::LocalDbApply>(args);
}

QCoro::Task<QList<FriendRow>> LocalDb::friends(const AppArgs<wire::api::LocalDbFriends>& args) {
  return call<wire::api::LocalDbFriends>(args);
}

QCoro::Task<std::optional<GroupRow>> LocalDb::group(const AppArgs<wire::api::LocalDbGroup>& args) {
  return call<wire::api::LocalDbGroup>(args);
}

QCoro::Task<QList<GroupIdRow>> LocalDb::groupIds() { return call<wire::api::LocalDbGroupIds>({}); }

QCoro::Task<QList<GroupRow>> LocalDb::groups(const AppArgs<wire::api::LocalDbGroups>& args) {
  return call<wire::api::LocalDbGroups>(args);
}

QCoro::Task<void> LocalDb::saveState(const AppArgs<wire::api::LocalDbSaveState>& args) {
  return call<wire::api::LocalDbSaveState>(args);
}

QCoro::Task<std::optional<QString>> LocalDb::state() { return call<wire::api::LocalDbState>({}); }

}  // namespace velaro::app
