/*
 * Declares the rows of the local database: open_db turns a secret seed and a path into a
 * wire::NewLocalDb, and the LocalDb_ rows read and write. None of the LocalDb_ argument records
 * holds a database handle; they carry just the data of the call, often with a sub_uid to choose
 * whose data is meant. All the rows are async and can fail, plain reads included, so a caller has
 * to wait for and check each result.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "wire/api_row.h"
#include "wire/db_records.h"

// Rows of the API table: the db module.
namespace velaro::wire::api {

// The changes go in as one DbBatchOf record beside the sub_uid. The row has no value, so success
// shows simply as the lack of a failure.
template <class V>
struct LocalDbApplyArgs {
  wire::StringOf<V> sub_uid;
  DbBatchOf<V> batch;
  static constexpr auto fields() {
    using R = LocalDbApplyArgs;
    return std::tuple{&R::sub_uid, &R::batch};
  }
};

using LocalDbApply = wire::Row<1, "LocalDb_apply", wire::Mode::async, wire::Module::db, LocalDbApplyArgs,
                               wire::NoValue, wire::Failure::can_fail>;

template <class V>
struct LocalDbDeleteSubArgs {
  // The sole argument: nothing narrows the call to a part of this sub's data.
  wire::StringOf<V> sub_uid;
  static constexpr auto fields() {
    using R = LocalDbDeleteSubArgs;
    return std::tuple{&R::sub_uid};
  }
};

using LocalDbDeleteSub = wire::Row<2, "LocalDb_delete_sub", wire::Mode::async, wire::Module::db,
                                   LocalDbDeleteSubArgs, wire::NoValue, wire::Failure::can_fail>;

// Row takes its result as a template of V alone, while ListOf also wants an element type. This
// alias binds the element so the list can be named in a row.
template <class V>
using LocalDbFriendsValue = wire::ListOf<V, FriendRowOf<V>>;

template <class V>
struct LocalDbFriendsArgs {
  wire::StringOf<V> sub_uid;
  static constexpr auto fields() {
    using R = LocalDbFriendsArgs;
    return std::tuple{&R::sub_uid};
  }
};

using LocalDbFriends = wire::Row<3, "LocalDb_friends", wire::Mode::async, wire::Module::db,
                                 LocalDbFriendsArgs, LocalDbFriendsValue, wire::Failure::can_fail>;

// An optional, so a missing group can be reported as an empty result and kept apart from a failed
// read.
template <class V>
using LocalDbGroupValue = std::optional<GroupRowOf<V>>;

template <class V>
struct LocalDbGroupArgs {
  // sub_uid and gid are both strings, so swapping them compiles; keep the order used in the tuple.
  wire::StringOf<V> sub_uid;
  wire::StringOf<V> gid;
  static constexpr auto fields() {
    using R = LocalDbGroupArgs;
    return std::tuple{&R::sub_uid, &R::gid};
  }
};

using LocalDbGroup = wire::Row<4, "LocalDb_group", wire::Mode::async, wire::Module::db, LocalDbGroupArgs,
                               LocalDbGroupValue, wire::Failure::can_fail>;

// Its row takes wire::NoArgs, so unlike LocalDb_groups the list is not narrowed to one sub_uid.
template <class V>
using LocalDbGroupIdsValue = wire::ListOf<V, GroupIdRowOf<V>>;

using LocalDbGroupIds = wire::Row<5, "LocalDb_group_ids", wire::Mode::async, wire::Module::db, wire::NoArgs,
                                  LocalDbGroupIdsValue, wire::Failure::can_fail>;

// Uses the same GroupRowOf element as LocalDb_group, so a change to that record reaches both
// reads.
template <class V>
using LocalDbGroupsValue = wire::ListOf<V, GroupRowOf<V>>;

template <class V>
struct LocalDbGroupsArgs {
  wire::StringOf<V> sub_uid;
  static constexpr auto fields() {
    using R = LocalDbGroupsArgs;
    return std::tuple{&R::sub_uid};
  }
};

using LocalDbGroups = wire::Row<6, "LocalDb_groups", wire::Mode::async, wire::Module::db, LocalDbGroupsArgs,
                                LocalDbGroupsValue, wire::Failure::can_fail>;

// The state text and the friend changes travel in one call. LocalDb_state gives back an optional
// string alone, so friend changes are not part of what it returns.
template <class V>
struct LocalDbSaveStateArgs {
  wire::StringOf<V> state_json;
  wire::ListOf<V, FriendChangesOf<V>> friend_changes;
  static constexpr auto fields() {
    using R = LocalDbSaveStateArgs;
    return std::tuple{&R::state_json, &R::friend_changes};
  }
};

using LocalDbSaveState = wire::Row<7, "LocalDb_save_state", wire::Mode::async, wire::Module::db,
                                   LocalDbSaveStateArgs, wire::NoValue, wire::Failure::can_fail>;

using LocalDbState = wire::Row<8, "LocalDb_state", wire::Mode::async, wire::Module::db, wire::NoArgs,
                               wire::OptionalStringValue, wire::Failure::can_fail>;

// The seed is a SecretOf and goes first; the path is ordinary text.
template <class V>
struct OpenDbArgs {
  wire::SecretOf<V> seed;
  wire::StringOf<V> path;
  static constexpr auto fields() {
    using R = OpenDbArgs;
    return std::tuple{&R::seed, &R::path};
  }
};

using OpenDb = wire::Row<73, "open_db", wire::Mode::async, wire::Module::db, OpenDbArgs, wire::NewLocalDb,
                         wire::Failure::can_fail>;

}  // namespace velaro::wire::api
