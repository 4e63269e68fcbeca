/*
 * Hands each database call on to velaro::db. Every operation receives its turn by value and moves
 * it into the function that does the work, so nothing here may touch the database after that.
 */
#include "api/db/database.h"

#include "base/secret_bytes.h"
#include "db/operations.h"

namespace velaro::api {

std::unique_ptr<db::LocalDb> open_db(Bytes secret, std::string path) {
  // Wipes this copy of the secret whether opening succeeds or throws; the returned database cannot
  // rely on this buffer.
  WipeOnExit wipe(secret);
  return db::open_db(secret, path);
}

void LocalDb_apply(db::LocalDb::Turn db, std::string sub_uid, DbBatch batch) {
  db::apply(std::move(db), sub_uid, batch);
}

void LocalDb_delete_sub(db::LocalDb::Turn db, std::string sub_uid) { db::delete_sub(std::move(db), sub_uid); }

std::vector<FriendRow> LocalDb_friends(db::LocalDb::Turn db, std::string sub_uid) {
  return db::friends(std::move(db), sub_uid);
}

std::optional<GroupRow> LocalDb_group(db::LocalDb::Turn db, LocalDbGroupArgs args) {
  return db::group(std::move(db), args.sub_uid, args.gid);
}

// Takes no sub_uid, so unlike LocalDb_groups a caller cannot narrow it to one sub-account.
std::vector<GroupIdRow> LocalDb_group_ids(db::LocalDb::Turn db) { return db::group_ids(std::move(db)); }

std::vector<GroupRow> LocalDb_groups(db::LocalDb::Turn db, std::string sub_uid) {
  return db::groups(std::move(db), sub_uid);
}

void LocalDb_save_state(db::LocalDb::Turn db, std::string state_json,
                        std::vector<FriendChanges> friend_changes) {
  db::save_state(std::move(db), state_json, friend_changes);
}

std::optional<std::string> LocalDb_state(db::LocalDb::Turn db) { return db::state(std::move(db)); }

}  // namespace velaro::api
