#pragma once

#include "bindings/core_calls.h"
#include "bindings/local_db.h"
#include "wire/api/db.h"
#include "wire/db_records.h"

// The app functions of the db module and the app's classes of its records.
namespace velaro::app {

using DbBatch = DbBatchOf<QtVocabulary>;
using FriendChanges = FriendChangesOf<QtVocabulary>;
using FriendRow = FriendRowOf<QtVocabulary>;
using GroupRow = GroupRowOf<QtVocabulary>;
using GroupIdRow = GroupIdRowOf<QtVocabulary>;

inline constexpr CoreFunction<wire::api::OpenDb> openDb;

}  // namespace velaro::app
