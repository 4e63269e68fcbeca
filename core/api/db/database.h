#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "db/local_db.h"
#include "wire/api/db.h"
#include "wire/db_records.h"

// The encrypted local database. The operations take a turn of the database
// they work on (db::LocalDb::Turn): the caller takes it when the call is made,
// before the call is queued, so that calls on one database run in the order
// in which they were made.
namespace velaro::api {

using LocalDbGroupArgs = wire::api::LocalDbGroupArgs<CoreVocabulary>;

std::unique_ptr<db::LocalDb> open_db(Bytes secret, std::string path);

void LocalDb_apply(db::LocalDb::Turn db, std::string sub_uid, DbBatch batch);
void LocalDb_delete_sub(db::LocalDb::Turn db, std::string sub_uid);
std::vector<FriendRow> LocalDb_friends(db::LocalDb::Turn db, std::string sub_uid);
std::optional<GroupRow> LocalDb_group(db::LocalDb::Turn db, LocalDbGroupArgs args);
std::vector<GroupIdRow> LocalDb_group_ids(db::LocalDb::Turn db);
std::vector<GroupRow> LocalDb_groups(db::LocalDb::Turn db, std::string sub_uid);
void LocalDb_save_state(db::LocalDb::Turn db, std::string state_json,
                        std::vector<FriendChanges> friend_changes);
std::optional<std::string> LocalDb_state(db::LocalDb::Turn db);

}  // namespace velaro::api
