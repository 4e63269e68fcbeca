#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "bindings/core_calls.h"
#include "bindings/db_records.h"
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
  QCoro::Task<QList<FriendRow>> friends(const AppArgs<wire::api::LocalDbFriends>& args);
  QCoro::Task<std::optional<GroupRow>> group(const AppArgs<wire::api::LocalDbGroup>& args);
  QCoro::Task<QList<GroupIdRow>> groupIds();
  QCoro::Task<QList<GroupRow>> groups(const AppArgs<wire::api::LocalDbGroups>& args);
  QCoro::Task<void> saveState(const AppArgs<wire::api::LocalDbSaveState>& args);
  QCoro::Task<std::optional<QString>> state();

 private:
  // One hold for a call: refused once the handle is disposed, before
  // anything reaches the core. The core gives it back when the call ends.
  template <class Row>
  QCoro::Task<AppResult<Row>> call(const AppArgs<Row>& args) {
    if (isDisposed()) throw DisposedHandleError();
    const LoadedLibrary& core = CoreLib::instance().core();
    detail::ArgumentBuffer buffer(core, handle_, args);
    core.bind(wire::exports::localdb_retain)(handle_);
    return detail::dispatchAsync<Row>(core, buffer);
  }

  std::uint64_t handle_ = 0;
  std::int32_t externalSize_ = 0;
};

// The results above, spelled out for the reader, are the table's.
static_assert(std::is_same_v<AppResult<wire::api::LocalDbApply>, void>);
static_assert(std::is_same_v<AppResult<wire::api::LocalDbFriends>, QList<FriendRow>>);
static_assert(std::is_same_v<AppResult<wire::api::LocalDbGroup>, std::optional<GroupRow>>);
static_assert(std::is_same_v<AppResult<wire::api::LocalDbGroupIds>, QList<GroupIdRow>>);
static_assert(std::is_same_v<AppResult<wire::api::LocalDbGroups>, QList<GroupRow>>);
static_assert(std::is_same_v<AppResult<wire::api::LocalDbSaveState>, void>);
static_assert(std::is_same_v<AppResult<wire::api::LocalDbState>, std::optional<QString>>);

}  // namespace velaro::app
