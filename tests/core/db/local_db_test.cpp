#include "db/local_db.h"

#include <gtest/gtest.h>

#include <set>

#include "base/error.h"
#include "crypto/random.h"
#include "db/operations.h"
#include "db_test_support.h"
#include "support/failure.h"
#include "support/temp_folder.h"

namespace velaro::db {
namespace {

using testing::keyed_by_hand;
using testing::kSecret;
using testing::turn;
using velaro::testing::failure_of;
using velaro::testing::read_file;
using velaro::testing::TempFolder;
using velaro::testing::write_file;

class OpenDb : public ::testing::Test {
 protected:
  std::string path(std::string_view name = "state.db") const { return folder_.file(name); }

  Error open_failure(ByteView secret, const std::string& at) const {
    try {
      open_db(secret, at);
    } catch (const Error& e) {
      return e;
    }
    ADD_FAILURE() << "opened";
    return Error("");
  }

  TempFolder folder_;
};

TEST_F(OpenDb, NewFileGetsTheThreeTablesUnderTheDerivedKey) {
  open_db(kSecret, path());
  const auto raw = keyed_by_hand(path());
  Statement tables = raw->prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  std::vector<std::string> names;
  while (tables.step()) names.push_back(tables.column_text(0));
  EXPECT_EQ(names, (std::vector<std::string>{"friends", "groups", "state"}));
  for (const char* table : {"state", "friends", "groups"}) {
    Statement count = raw->prepare(std::string("SELECT CAST(count(*) AS TEXT) FROM ") + table);
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.column_text(0), "0") << table;
  }
  Statement mode = raw->prepare("PRAGMA journal_mode");
  ASSERT_TRUE(mode.step());
  EXPECT_EQ(mode.column_text(0), "wal");
}

TEST_F(OpenDb, ReopeningFindsTheRows) {
  {
    auto db = open_db(kSecret, path());
    save_state(turn(db), R"({"v":1})", {{"uid", {{"sid", "{}"}}, {}}});
  }
  auto db = open_db(kSecret, path());
  EXPECT_EQ(state(turn(db)), R"({"v":1})");
  EXPECT_EQ(friends(turn(db), "uid"), (std::vector<FriendRow>{{"sid", "{}"}}));
}

TEST_F(OpenDb, ForeignFilesFailAndStayUntouched) {
  open_db(kSecret, path("other-key.db"));
  {
    Connection plain(path("plain.db"));  // no key: an ordinary SQLite file
    plain.execute_batch("CREATE TABLE t (x); INSERT INTO t VALUES (1);");
  }
  write_file(path("random.db"), crypto::random_bytes(8192));
  const Bytes other_secret(64, 8);

  for (const char* name : {"other-key.db", "plain.db", "random.db"}) {
    const std::set<std::string> before_entries = folder_.entries();
    const Bytes before = read_file(path(name));
    const Error error =
        open_failure(name == std::string("other-key.db") ? other_secret : kSecret, path(name));
    EXPECT_EQ(error.message(), "本地数据库打不开：密钥不对或文件已损坏") << name;
    EXPECT_EQ(error.causes().size(), 1u) << name;  // the engine's own reason
    EXPECT_EQ(read_file(path(name)), before) << name;
    EXPECT_EQ(folder_.entries(), before_entries) << name;
  }
}

TEST_F(OpenDb, SecretMustBeSixtyFourBytes) {
  for (const std::size_t size : {63u, 65u, 0u}) {
    EXPECT_EQ(failure_of([&] { open_db(Bytes(size, 7), path()); }), "主种子长度不对");
    EXPECT_FALSE(std::filesystem::exists(path()));
  }
}

TEST_F(OpenDb, MissingFolderGivesTheEnginesTextAndThePath) {
  const std::string missing = path("no/such/folder/state.db");
  EXPECT_EQ(failure_of([&] { open_db(kSecret, missing); }), "unable to open database file: " + missing);
}

TEST_F(OpenDb, TheEngineRefusesRowsWithInvalidJson) {
  auto db = open_db(kSecret, path());
  const std::string bad_meta = failure_of([&] {
    apply(turn(db), "uid", {{}, {}, {{"gid", {1}, "{not json"}}, {}});
  });
  EXPECT_EQ(bad_meta.find("CHECK constraint failed"), 0u) << bad_meta;
  const std::string bad_friend = failure_of([&] {
    save_state(turn(db), "{}", {{"uid", {{"sid", "[1,]"}}, {}}});
  });
  EXPECT_EQ(bad_friend.find("CHECK constraint failed"), 0u) << bad_friend;
}

}  // namespace
}  // namespace velaro::db
