#pragma once

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

#include "bindings/core_calls.h"
#include "wire/api/db.h"

namespace velaro::app {

// An open encrypted database in the core, held by its handle value. The
// object owns one hold on the handle and gives it back on dispose() or when
// it is destroyed; every call lends the core one more hold for its own
// length, so disposing while calls run is safe. Calls on one handle run in
// the order in which they were made.
class LocalDb {
 public:
  // A handle that holds nothing, as a disposed one.
  LocalDb() = default;
  // Takes over the hold that the core made for the caller of open_db.
  LocalDb(std::uint64_t handle, std::int32_t externalSize) : handle_(handle), externalSize_(externalSize) {}
  LocalDb(LocalDb&& other) noexcept
      : handle_(std::exchange(other.handle_, 0)), externalSize_(other.externalSize_) {}
  LocalDb& operator=(LocalDb&& other) noexcept;
  LocalDb(const LocalDb&) = delete;
  LocalDb& operator=(const LocalDb&) = delete;
  ~LocalDb() { dispose(); }

  // Gives the hold back at once; a second dispose does nothing.
  void dispose();
  bool isDisposed() const { return handle_ == 0; }

  // The native memory that the handle keeps alive, as the core reports it.
  std::int32_t externalSize() const { return externalSize_; }

  QCoro::Task<void> apply(const AppArgs<wire::api::LocalDbApply>& args);
  QCoro::Task<AppResult<wire::api::LocalDbFriends>> friends(const AppArgs<wire::api::LocalDbFriends>& args);
  QCoro::Task<AppResult<wire::api::LocalDbGroup>> group(const AppArgs<wire::api::LocalDbGroup>& args);
  QCoro::Task<AppResult<wire::api::LocalDbGroupIds>> groupIds();
  QCoro::Task<AppResult<wire::api::LocalDbGroups>> groups(const AppArgs<wire::api::LocalDbGroups>& args);
  QCoro::Task<void> saveState(const AppArgs<wire::api::LocalDbSaveState>& args);
  QCoro::Task<AppResult<wire::api::LocalDbState>> state();

 private:
  // One hold for a call: refused once the handle is disposed, before
  // anything reaches the core. The core gives it back when the call ends.
  template <class Row>
  QCoro::Task<AppResult<Row>> call(const AppArgs<Row>& args) {
    if (isDisposed()) throw DisposedHandleError();
    const CoreLibrary& core = CoreLib::instance().core();
    detail::ArgumentBuffer buffer(core, handle_, args);
    core.bind(wire::exports::localdb_retain)(handle_);
    return detail::dispatchAsync<Row>(core, buffer);
  }

  std::uint64_t handle_ = 0;
  std::int32_t externalSize_ = 0;
};

}  // namespace velaro::app
