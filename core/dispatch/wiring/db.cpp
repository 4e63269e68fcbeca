#include "api/db/database.h"
#include "dispatch/dispatch_table.h"
#include "dispatch/local_db_handles.h"

// The rows of the db module and the API functions they call.
namespace velaro::dispatch {

// The methods of a database take a turn of it when the call is queued.
template <auto Method>
struct DatabaseMethod : Wired<Method> {
  static HandleTable<db::LocalDb>& handles() { return local_db_handles(); }
  static db::LocalDb::Turn receiver(db::LocalDb& db) { return db::LocalDb::Turn(db); }
};

template <>
struct Binding<wire::api::OpenDb> : Wired<&api::open_db> {
  static HandleTable<db::LocalDb>& handles() { return local_db_handles(); }
};
template <>
struct Binding<wire::api::LocalDbApply> : DatabaseMethod<&api::LocalDb_apply> {};
template <>
struct Binding<wire::api::LocalDbDeleteSub> : DatabaseMethod<&api::LocalDb_delete_sub> {};
template <>
struct Binding<wire::api::LocalDbFriends> : DatabaseMethod<&api::LocalDb_friends> {};
template <>
struct Binding<wire::api::LocalDbGroup> : DatabaseMethod<&api::LocalDb_group> {};
template <>
struct Binding<wire::api::LocalDbGroupIds> : DatabaseMethod<&api::LocalDb_group_ids> {};
template <>
struct Binding<wire::api::LocalDbGroups> : DatabaseMethod<&api::LocalDb_groups> {};
template <>
struct Binding<wire::api::LocalDbSaveState> : DatabaseMethod<&api::LocalDb_save_state> {};
template <>
struct Binding<wire::api::LocalDbState> : DatabaseMethod<&api::LocalDb_state> {};
template std::span<const HandlerEntry> module_handlers<wire::Module::db>();

}  // namespace velaro::dispatch
