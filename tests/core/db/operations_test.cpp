/*
 * Drives the database operations on a fresh file per test: state, friends, groups, batches and the
 * removal of a sub-account. Each call takes a turn from the shared LocalDb, and the turn fixes its
 * place in the queue. Writes are checked by reading back, with failed calls expected to leave the
 * earlier rows as they were. Two tests reach around the operations through a connection keyed by
 * hand, to drop a table or plant values of the wrong kind, and the last one runs queued calls from
 * several threads.
 */
#include "db/operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "base/error.h"
#include "db_test_support.h"
#include "support/failure.h"
#include "support/temp_folder.h"

namespace velaro::db {
namespace VELARO_FILE_SCOPE {

using testing::keyed_by_hand;
using testing::kSecret;
using testing::turn;
using velaro::testing::failure_of;
using velaro::testing::TempFolder;

class Operations : public ::testing::Test {
 protected:
  Operations() : db_(open_db(kSecret, path())) {}

  std::string path() const { return folder_.file("state.db"); }

  // Puts rows in a fixed order, so the comparisons do not depend on the order a query returns.
  // Group ids span sub-accounts, where the same gid can occur twice, so they are sorted by sub_uid
  // first.
  template <class Row>
  static std::vector<Row> sorted(std::vector<Row> rows) {
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      if constexpr (std::is_same_v<Row, GroupIdRow>) {
        return std::tie(a.sub_uid, a.gid) < std::tie(b.sub_uid, b.gid);
      } else if constexpr (std::is_same_v<Row, GroupRow>) {
        return a.gid < b.gid;
      } else {
        return a.sid < b.sid;
      }
    });
    return rows;
  }

  // Declared before db_ because db_ is opened at a path inside it. Members are destroyed in
  // reverse, so the database closes before the folder goes.
  TempFolder folder_;
  std::unique_ptr<LocalDb> db_;
};

const GroupRow kGroupA{"gA", {1, 2, 3}, R"({"name":"a"})"};
const GroupRow kGroupB{"gB", {}, "{}"};

TEST_F(Operations, StateIsNoneUntilSavedThenExactlyTheText) {
  EXPECT_EQ(state(turn(db_)), std::nullopt);
  save_state(turn(db_), R"({"accounts":[]})", {});
  EXPECT_EQ(state(turn(db_)), R"({"accounts":[]})");
  save_state(turn(db_), "{}", {});
  EXPECT_EQ(state(turn(db_)), "{}");
}

TEST_F(Operations, FriendChangesApplyInOrder) {
  // The first entry leaves s1 and s2 for u1, as "gone" is upserted and then deleted in the same
  // entry; deleting an unknown sid is no error. The third entry sets s2 to 22 and deletes s1, so
  // only s2 remains. The s1 of u2 is a separate row.
  save_state(turn(db_), "{}",
             {{"u1", {{"s1", "1"}, {"s2", "2"}, {"gone", "3"}}, {"gone", "never-there"}},
              {"u2", {{"s1", "\"other uid\""}}, {}},
              {"u1", {{"s2", "22"}}, {"s1"}}});
  EXPECT_EQ(sorted(friends(turn(db_), "u1")), (std::vector<FriendRow>{{"s2", "22"}}));
  EXPECT_EQ(friends(turn(db_), "u2"), (std::vector<FriendRow>{{"s1", "\"other uid\""}}));
  EXPECT_TRUE(friends(turn(db_), "nobody").empty());
}

TEST_F(Operations, FailedSaveKeepsTheEarlierStateAndRows) {
  save_state(turn(db_), R"({"v":1})", {{"u", {{"s", "{}"}}, {}}});
  // The new state and the row s2 are valid; only the text {oops breaks the table's check. The
  // whole call is undone with it, including the state and the delete of s.
  EXPECT_THROW(save_state(turn(db_), R"({"v":2})", {{"u", {{"s2", "{}"}, {"bad", "{oops"}}, {"s"}}}), Error);
  EXPECT_EQ(state(turn(db_)), R"({"v":1})");
  EXPECT_EQ(friends(turn(db_), "u"), (std::vector<FriendRow>{{"s", "{}"}}));
  // Nothing of the failed call stays open: the next write commits.
  save_state(turn(db_), R"({"v":3})", {});
  EXPECT_EQ(state(turn(db_)), R"({"v":3})");
}

// The friend statements are prepared with the state write, whether or not
// any friend changes come with it: a database without its friends table
// takes no state.
TEST_F(Operations, SaveStateNeedsTheFriendsTableAlsoWithoutFriendChanges) {
  // The table is dropped through a second connection while db_ stays open on the same file.
  keyed_by_hand(path())->execute_batch("DROP TABLE friends;");
  EXPECT_EQ(failure_of([&] { save_state(turn(db_), "{}", {}); }), "no such table: friends");
  EXPECT_EQ(state(turn(db_)), std::nullopt);
}

TEST_F(Operations, ApplyWritesGroupsOfOneSubAccount) {
  // A batch lists friend upserts, friend deletes, group upserts and group deletes, in that order.
  // Here gC is written and deleted by the same call, so it must be gone afterwards.
  apply(turn(db_), "u1", {{}, {}, {kGroupA, kGroupB, {"gC", {9}, "[]"}}, {"gC", "never-there"}});
  apply(turn(db_), "u2", {{{"s", "{}"}}, {}, {{"gA", {7}, "{}"}}, {}});
  EXPECT_EQ(sorted(groups(turn(db_), "u1")), (std::vector<GroupRow>{kGroupA, kGroupB}));
  EXPECT_EQ(group(turn(db_), "u1", "gB"), kGroupB);  // empty state blob stays an empty blob
  EXPECT_EQ(group(turn(db_), "u1", "gC"), std::nullopt);
  EXPECT_EQ(group(turn(db_), "u2", "gA"), (GroupRow{"gA", {7}, "{}"}));
  EXPECT_EQ(friends(turn(db_), "u2"), (std::vector<FriendRow>{{"s", "{}"}}));
  EXPECT_EQ(sorted(group_ids(turn(db_))),
            (std::vector<GroupIdRow>{{"u1", "gA"}, {"u1", "gB"}, {"u2", "gA"}}));

  // A second write replaces the row whole.
  apply(turn(db_), "u1", {{}, {}, {{"gA", {4}, R"({"name":"b"})"}}, {}});
  EXPECT_EQ(group(turn(db_), "u1", "gA"), (GroupRow{"gA", {4}, R"({"name":"b"})"}));

  // Friend deletes of a batch come after its friend upserts.
  apply(turn(db_), "u2", {{{"t", "{}"}}, {"s", "t"}, {}, {}});
  EXPECT_TRUE(friends(turn(db_), "u2").empty());
}

TEST_F(Operations, EmptyResultsAndEmptyBatch) {
  EXPECT_TRUE(group_ids(turn(db_)).empty());
  EXPECT_TRUE(groups(turn(db_), "u").empty());
  apply(turn(db_), "u", {});
  EXPECT_TRUE(group_ids(turn(db_)).empty());
}

TEST_F(Operations, FailedApplyLeavesNoRowOfTheCall) {
  apply(turn(db_), "u", {{}, {}, {kGroupA}, {}});
  // kGroupB alone would be accepted, but the broken text for gA fails the call. Neither gB nor the
  // delete of gA may remain, so the first gA is found unchanged.
  EXPECT_THROW(apply(turn(db_), "u", {{}, {}, {kGroupB, {"gA", {0}, "{"}}, {"gA"}}), Error);
  EXPECT_EQ(group_ids(turn(db_)), (std::vector<GroupIdRow>{{"u", "gA"}}));
  EXPECT_EQ(group(turn(db_), "u", "gA"), kGroupA);
}

TEST_F(Operations, DeleteSubKeepsStateAndOtherSubAccounts) {
  save_state(turn(db_), R"({"kept":true})", {{"u1", {{"s", "{}"}}, {}}, {"u2", {{"s", "{}"}}, {}}});
  apply(turn(db_), "u1", {{}, {}, {kGroupA}, {}});
  apply(turn(db_), "u2", {{}, {}, {kGroupA}, {}});
  // Deleting a sub-account that has no rows is not an error.
  delete_sub(turn(db_), "nobody");
  delete_sub(turn(db_), "u1");
  EXPECT_TRUE(friends(turn(db_), "u1").empty());
  EXPECT_TRUE(groups(turn(db_), "u1").empty());
  EXPECT_EQ(friends(turn(db_), "u2").size(), 1u);
  EXPECT_EQ(group_ids(turn(db_)), (std::vector<GroupIdRow>{{"u2", "gA"}}));
  EXPECT_EQ(state(turn(db_)), R"({"kept":true})");
}

TEST_F(Operations, StoredValuesOfTheWrongKindFailTheRead) {
  {
    const auto raw = keyed_by_hand(path());
    // C3 opens a two-byte UTF-8 sequence and 28 cannot continue it; the SQL cast stores these
    // bytes as text without checking them. The column numbers expected below count within each
    // read's result: the text sits in the third column of groups but is reported as column 1.
    raw->execute_batch(
        "INSERT INTO groups VALUES ('u', 'text-blob', 'not a blob', '{}');"
        "INSERT INTO state VALUES (0, CAST(X'C328' AS TEXT));");
  }
  EXPECT_EQ(failure_of([&] { groups(turn(db_), "u"); }), "column 1 holds text, not a blob");
  EXPECT_EQ(failure_of([&] { state(turn(db_)); }), "column 0 is not valid UTF-8");
}

// Calls run in the order in which their turns were taken, whichever thread
// reaches the lock first: an older state never overwrites a newer one.
TEST_F(Operations, CallsRunInTheOrderTheyWereMade) {
  // The queue order is settled here, on one thread: saves 0 to 7, then the turn that is given up,
  // then the read.
  std::vector<LocalDb::Turn> turns;
  for (int i = 0; i < 8; ++i) turns.push_back(turn(db_));
  LocalDb::Turn given_up = turn(db_);
  LocalDb::Turn last = turn(db_);

  std::vector<std::thread> threads;
  // Save 7 is started first although its turn comes after the seven others, so it has to wait for
  // them.
  for (int i = 7; i >= 0; --i)  // started newest first
    threads.emplace_back([&, i] { save_state(std::move(turns[i]), std::to_string(i), {}); });
  std::thread final_read;
  std::optional<std::string> seen;
  final_read = std::thread([&] { seen = state(std::move(last)); });
  { LocalDb::Turn drop = std::move(given_up); }  // a queued call that never runs
  for (auto& thread : threads) thread.join();
  final_read.join();
  EXPECT_EQ(seen, "7");
}

}  // namespace
}  // namespace velaro::db
