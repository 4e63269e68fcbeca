/*
 * Carries out the reads and writes of state, friend and group rows on the shared connection. Each
 * operation owns its turn, waits for it, and holds the session until it returns. The writing ones
 * put their statements inside one transaction, while the reading ones copy rows into plain values
 * before the statement is released. Lists go through two shared loops, one that runs a statement
 * per item and one that collects result rows.
 */
#include "db/operations.h"

namespace velaro::db {

namespace {

// The fixed id 0 makes each write replace the one before, so the table holds at most one row.
constexpr std::string_view kStateWrite = "INSERT OR REPLACE INTO state (id, json) VALUES (0, ?1)";
// The primary key (sub_uid, sid) decides what is replaced: two rows with the same sid in one list
// leave the JSON of the later one.
constexpr std::string_view kFriendWrite =
    "INSERT OR REPLACE INTO friends (sub_uid, sid, json) VALUES (?1, ?2, ?3)";
constexpr std::string_view kFriendDelete = "DELETE FROM friends WHERE sub_uid = ?1 AND sid = ?2";
constexpr std::string_view kGroupWrite =
    "INSERT OR REPLACE INTO groups (sub_uid, gid, mls, meta) VALUES (?1, ?2, ?3, ?4)";
constexpr std::string_view kGroupDelete = "DELETE FROM groups WHERE sub_uid = ?1 AND gid = ?2";
constexpr std::string_view kSubFriendsDelete = "DELETE FROM friends WHERE sub_uid = ?1";
constexpr std::string_view kSubGroupsDelete = "DELETE FROM groups WHERE sub_uid = ?1";
constexpr std::string_view kStateRead = "SELECT json FROM state WHERE id = 0";
constexpr std::string_view kGroupRead = "SELECT gid, mls, meta FROM groups WHERE sub_uid = ?1 AND gid = ?2";
// No read here sorts its rows, so callers cannot rely on their order.
constexpr std::string_view kGroupsRead = "SELECT gid, mls, meta FROM groups WHERE sub_uid = ?1";
constexpr std::string_view kFriendsRead = "SELECT sid, json FROM friends WHERE sub_uid = ?1";
constexpr std::string_view kGroupIdsRead = "SELECT sub_uid, gid FROM groups";

FriendRow friend_row(const Statement& row) { return {row.column_text(0), row.column_text(1)}; }
// Column numbers count from 0 in the order of the SELECT list, while bind positions count from 1.
// Reordering the columns in kGroupRead or kGroupsRead means changing this too.
GroupRow group_row(const Statement& row) {
  return {row.column_text(0), row.column_blob(1), row.column_text(2)};
}
GroupIdRow group_id_row(const Statement& row) { return {row.column_text(0), row.column_text(1)}; }

// Runs a prepared statement once for each item, in order, bound by `bind`.
template <class Item, class Bind>
void run_for_each(Statement& statement, const std::vector<Item>& items, Bind bind) {
  for (const Item& item : items) {
    bind(statement, item);
    statement.run();
    // SQLite refuses new bindings on a statement that has run and was not reset. The reset also
    // clears the old values, so `bind` has to set every parameter for each item.
    statement.reset();
  }
}

void write_friends(Statement& write, std::string_view sub_uid, const std::vector<FriendRow>& rows) {
  run_for_each(write, rows, [&](Statement& statement, const FriendRow& row) {
    // Bound again for each row although it stays the same, because the reset after the previous
    // row cleared it.
    statement.bind_text(1, sub_uid);
    statement.bind_text(2, row.sid);
    statement.bind_text(3, row.json);
  });
}

void write_groups(Statement& write, std::string_view sub_uid, const std::vector<GroupRow>& rows) {
  run_for_each(write, rows, [&](Statement& statement, const GroupRow& row) {
    statement.bind_text(1, sub_uid);
    statement.bind_text(2, row.gid);
    statement.bind_blob(3, row.mls);
    statement.bind_text(4, row.meta);
  });
}

// A friend or group delete, keyed by the sub-account and the row's SID or gid.
void delete_rows(Statement& remove, std::string_view sub_uid, const std::vector<std::string>& keys) {
  run_for_each(remove, keys, [&](Statement& statement, const std::string& key) {
    statement.bind_text(1, sub_uid);
    statement.bind_text(2, key);
  });
}

void delete_all_of_sub(Connection& connection, std::string_view sql, std::string_view sub_uid) {
  // Prepared for this one use and finalized on return, before the caller commits.
  Statement remove = connection.prepare(sql);
  remove.bind_text(1, sub_uid);
  remove.run();
}

template <class Row, class MapRow>
std::vector<Row> read_rows(Statement& statement, MapRow map_row) {
  // Stays empty when no row matches; that is not an error. An exception from a later row discards
  // those already collected.
  std::vector<Row> rows;
  while (statement.step()) rows.push_back(map_row(statement));
  return rows;
}

}  // namespace

void apply(LocalDb::Turn turn, std::string_view sub_uid, const DbBatch& batch) {
  // The session is declared first and so destroyed last: the transaction is committed or rolled
  // back before the next turn can start.
  auto session = std::move(turn).wait();
  Connection& connection = session.connection();
  Transaction transaction(connection);
  // Each statement is prepared just before its list, also an empty one.
  write_friends(*connection.prepare_cached(kFriendWrite), sub_uid, batch.friend_upserts);
  // The cached handle is a temporary that ends with this line, so its statement is rewound and
  // back in the cache before the next one is fetched.
  delete_rows(*connection.prepare_cached(kFriendDelete), sub_uid, batch.friend_deletes);
  write_groups(*connection.prepare_cached(kGroupWrite), sub_uid, batch.group_upserts);
  delete_rows(*connection.prepare_cached(kGroupDelete), sub_uid, batch.group_deletes);
  // An exception in any step above skips this line, and the transaction's destructor then undoes
  // the whole batch.
  transaction.commit();
}

void delete_sub(LocalDb::Turn turn, std::string_view sub_uid) {
  auto session = std::move(turn).wait();
  Connection& connection = session.connection();
  Transaction transaction(connection);
  // Both deletes share one transaction, so friends cannot vanish while the groups stay. A
  // sub-account without rows is no error.
  delete_all_of_sub(connection, kSubFriendsDelete, sub_uid);
  delete_all_of_sub(connection, kSubGroupsDelete, sub_uid);
  transaction.commit();
}

std::vector<FriendRow> friends(LocalDb::Turn turn, std::string_view sub_uid) {
  auto session = std::move(turn).wait();
  const auto read = session.connection().prepare_cached(kFriendsRead);
  read->bind_text(1, sub_uid);
  // The rows are copied out before the handle rewinds the statement and the session ends, so the
  // result stays valid after the turn has passed on.
  return read_rows<FriendRow>(*read, friend_row);
}

std::optional<GroupRow> group(LocalDb::Turn turn, std::string_view sub_uid, std::string_view gid) {
  auto session = std::move(turn).wait();
  const auto read = session.connection().prepare_cached(kGroupRead);
  read->bind_text(1, sub_uid);
  read->bind_text(2, gid);
  // The key columns are the table's primary key, so one step is enough: there is no second row to
  // look for. The handle rewinds the unfinished statement on return.
  if (!read->step()) return std::nullopt;
  return group_row(*read);
}

std::vector<GroupIdRow> group_ids(LocalDb::Turn turn) {
  auto session = std::move(turn).wait();
  const auto read = session.connection().prepare_cached(kGroupIdsRead);
  return read_rows<GroupIdRow>(*read, group_id_row);
}

std::vector<GroupRow> groups(LocalDb::Turn turn, std::string_view sub_uid) {
  auto session = std::move(turn).wait();
  const auto read = session.connection().prepare_cached(kGroupsRead);
  read->bind_text(1, sub_uid);
  return read_rows<GroupRow>(*read, group_row);
}

void save_state(LocalDb::Turn turn, std::string_view state_json, const std::vector<FriendChanges>& changes) {
  auto session = std::move(turn).wait();
  Connection& connection = session.connection();
  Transaction transaction(connection);
  {
    // The block finalizes this statement before the friend statements are prepared.
    Statement write = connection.prepare(kStateWrite);
    write.bind_text(1, state_json);
    write.run();
  }
  // Both friend statements are prepared once for all changes, also for none.
  // Within one sub-account's changes the deletes follow the upserts; a later
  // entry for the same uid acts after an earlier one.
  const auto friend_write = connection.prepare_cached(kFriendWrite);
  const auto friend_delete = connection.prepare_cached(kFriendDelete);
  // Entries are applied in list order: if one deletes s1 and a later one for the same uid upserts
  // s1, the row ends up stored.
  for (const FriendChanges& change : changes) {
    write_friends(*friend_write, change.uid, change.upserts);
    delete_rows(*friend_delete, change.uid, change.deletes);
  }
  // The two cached handles are still alive here, but each run was followed by a reset, so no write
  // is left pending to block the commit.
  transaction.commit();
}

std::optional<std::string> state(LocalDb::Turn turn) {
  auto session = std::move(turn).wait();
  Statement read = session.connection().prepare(kStateRead);
  // No row means that no state has been saved yet, which differs from a saved empty string.
  if (!read.step()) return std::nullopt;
  return read.column_text(0);
}

}  // namespace velaro::db
