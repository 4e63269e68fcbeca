#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/local_db.h"
#include "wire/db_records.h"

// The operations on an open LocalDb. Each waits for its turn, then has the
// connection to itself until it returns. The writing ones run as one
// transaction that is rolled back on any failure, so a failed call leaves no
// row of its own behind. Row contents are opaque here; the friend JSON and
// group meta JSON must be valid JSON, which the tables check.
namespace velaro::db {

// Friend and group rows of one sub-account: upserts first, then deletes, so a
// key in both lists ends deleted.
void apply(LocalDb::Turn turn, std::string_view sub_uid, const DbBatch& batch);

// Removes the sub-account's friends and groups; the state row stays.
void delete_sub(LocalDb::Turn turn, std::string_view sub_uid);

std::vector<FriendRow> friends(LocalDb::Turn turn, std::string_view sub_uid);
std::optional<GroupRow> group(LocalDb::Turn turn, std::string_view sub_uid, std::string_view gid);
// Every (sub-account uid, gid) of the database.
std::vector<GroupIdRow> group_ids(LocalDb::Turn turn);
std::vector<GroupRow> groups(LocalDb::Turn turn, std::string_view sub_uid);

// The account-state JSON and the friend changes of any number of
// sub-accounts, in one transaction.
void save_state(LocalDb::Turn turn, std::string_view state_json, const std::vector<FriendChanges>& changes);
std::optional<std::string> state(LocalDb::Turn turn);

}  // namespace velaro::db
