#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "wire/api_row.h"

// Rows of the API table: the db module.
namespace velaro::wire::api {

using LocalDbApply = wire::Row<1, "LocalDb_apply", wire::Mode::async, wire::Module::db, wire::PendingTypes,
                               wire::PendingTypes, wire::Failure::can_fail>;

template <class V>
struct LocalDbDeleteSubArgs {
  wire::StringOf<V> sub_uid;
  static constexpr auto fields() {
    using R = LocalDbDeleteSubArgs;
    return std::tuple{&R::sub_uid};
  }
};

using LocalDbDeleteSub = wire::Row<2, "LocalDb_delete_sub", wire::Mode::async, wire::Module::db,
                                   LocalDbDeleteSubArgs, wire::NoValue, wire::Failure::can_fail>;

using LocalDbFriends = wire::Row<3, "LocalDb_friends", wire::Mode::async, wire::Module::db,
                                 wire::PendingTypes, wire::PendingTypes, wire::Failure::can_fail>;

using LocalDbGroup = wire::Row<4, "LocalDb_group", wire::Mode::async, wire::Module::db, wire::PendingTypes,
                               wire::PendingTypes, wire::Failure::can_fail>;

using LocalDbGroupIds = wire::Row<5, "LocalDb_group_ids", wire::Mode::async, wire::Module::db,
                                  wire::PendingTypes, wire::PendingTypes, wire::Failure::can_fail>;

using LocalDbGroups = wire::Row<6, "LocalDb_groups", wire::Mode::async, wire::Module::db, wire::PendingTypes,
                                wire::PendingTypes, wire::Failure::can_fail>;

using LocalDbSaveState = wire::Row<7, "LocalDb_save_state", wire::Mode::async, wire::Module::db,
                                   wire::PendingTypes, wire::PendingTypes, wire::Failure::can_fail>;

using LocalDbState = wire::Row<8, "LocalDb_state", wire::Mode::async, wire::Module::db, wire::NoArgs,
                               wire::OptionalStringValue, wire::Failure::can_fail>;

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
