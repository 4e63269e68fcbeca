#include "db/local_db.h"

#include <gtest/gtest.h>

#include <set>

#include "base/error.h"
#include "crypto/random.h"
#include "db/operations.h"
#include "db_test_support.h"
#include "support/temp_folder.h"

namespace velaro::db {
namespace {

using testing::keyed_by_hand;
using testing::kSecret;
using testing::turn;
using velaro::testing::read_file;
using velaro::testing::TempFolder;
using velaro::testing::write_file;

class OpenDb : public ::testing::Test {
 protected:
  std::string path(std::string_view name = "state.db") const { return folder_.file(name); }

  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
      names.insert(entry.path().filename().string());
    return names;
  }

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
    const std::set<std::string> before_entries = entries();
    const Bytes before = read_file(path(name));
    const Error error = open_failure(name == std::string("other-key.db") ? other_secret : kSecret, path(name));
    EXPECT_EQ(error.message(), "本地数据库打不开：密钥不对或文件已损坏") << name;
    EXPECT_EQ(error.causes().size(), 1u) << name;  // the engine's own reason
    EXPECT_EQ(read_file(path(name)), before) << name;
    EXPECT_EQ(entries(), before_entries) << name;
  }
}

TEST_F(OpenDb, SecretMustBeSixtyFourBytes) {
  for (const std::size_t size : {63u, 65u, 0u}) {
    EXPECT_EQ(open_failure(Bytes(size, 7), path()).message(), "主种子长度不对");
    EXPECT_FALSE(std::filesystem::exists(path()));
  }
}

TEST_F(OpenDb, MissingFolderGivesTheEnginesTextAndThePath) {
  const std::string missing = path("no/such/folder/state.db");
  EXPECT_EQ(open_failure(kSecret, missing).message(), "unable to open database file: " + missing);
}

TEST_F(OpenDb, TheEngineRefusesRowsWithInvalidJson) {
  auto db = open_db(kSecret, path());
  try {
    apply(turn(db), "uid", {{}, {}, {{"gid", {1}, "{not json"}}, {}});
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(e.message().find("CHECK constraint failed"), std::string::npos) << e.message();
  }
  try {
    save_state(turn(db), "{}", {{"uid", {{"sid", "[1,]"}}, {}}});
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(e.message().find("CHECK constraint failed"), std::string::npos) << e.message();
  }
}

}  // namespace
}  // namespace velaro::db
