/*
 * Opens database files through open_db and checks what is left on disk. Fresh files are inspected
 * through a second connection, keyed by hand, which shows the tables, journal mode and memory
 * setting without the code under test. The failure tests give a wrong key, foreign files, a secret
 * of the wrong length and a folder that does not exist, and compare exact error texts. The last
 * test writes friend and group rows to see which texts the tables' checks let through.
 */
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
namespace VELARO_FILE_SCOPE {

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

  // Returns the caught Error itself, so a test can look at its causes as well as its message. If
  // the open succeeds, the test is marked as failed and an empty Error lets the caller run on.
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
  // The returned database is not kept, so it closes at the end of this statement, before the file
  // is opened by hand.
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
  // SQLite records WAL mode in the database file, so another connection reports it too.
  Statement mode = raw->prepare("PRAGMA journal_mode");
  ASSERT_TRUE(mode.step());
  EXPECT_EQ(mode.column_text(0), "wal");
}

TEST_F(OpenDb, TurnsSqlCipherMemorySecurityOn) {
  open_db(kSecret, path());
  const auto raw = keyed_by_hand(path());
  // SQLCipher keeps this switch for the whole process and not per connection, which is why a
  // connection opened by hand can read it.
  Statement memory_security = raw->prepare("PRAGMA cipher_memory_security");
  ASSERT_TRUE(memory_security.step());
  EXPECT_EQ(memory_security.column_text(0), "1");
}

TEST_F(OpenDb, ReopeningFindsTheRows) {
  {
    auto db = open_db(kSecret, path());
    // A friend change is a sub-account uid, then its rows to upsert, then the sids to delete. The
    // inner scope closes the database, so the rows read below come from a fresh open.
    save_state(turn(db), R"({"v":1})", {{"uid", {{"sid", "{}"}}, {}}});
  }
  auto db = open_db(kSecret, path());
  EXPECT_EQ(state(turn(db)), R"({"v":1})");
  EXPECT_EQ(friends(turn(db), "uid"), (std::vector<FriendRow>{{"sid", "{}"}}));
}

TEST_F(OpenDb, ForeignFilesFailAndStayUntouched) {
  // This file is made with kSecret and later opened with other_secret. The other two files were
  // never keyed, and are opened with kSecret.
  open_db(kSecret, path("other-key.db"));
  {
    Connection plain(path("plain.db"));  // no key: an ordinary SQLite file
    plain.execute_batch("CREATE TABLE t (x); INSERT INTO t VALUES (1);");
  }
  write_file(path("random.db"), crypto::random_bytes(8192));
  const Bytes other_secret(64, 8);

  for (const char* name : {"other-key.db", "plain.db", "random.db"}) {
    // The folder's listing is compared as well as the file's bytes, so a side file such as a -wal
    // or -journal left by the failed open counts as a change.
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
  // One byte short, one too long, and empty. The length is refused before a file is created, so
  // the shared path stays free for the next size.
  for (const std::size_t size : {63u, 65u, 0u}) {
    EXPECT_EQ(failure_of([&] { open_db(Bytes(size, 7), path()); }), "主种子长度不对");
    EXPECT_FALSE(std::filesystem::exists(path()));
  }
}

TEST_F(OpenDb, MissingFolderGivesTheEnginesTextAndThePath) {
  const std::string missing = path("no/such/folder/state.db");
  EXPECT_EQ(failure_of([&] { open_db(kSecret, missing); }), "unable to open database file: " + missing);
}

// The tables' checks are the engine's json_valid: RFC 8259 text, without the
// extensions that the engine's JSON5 reader would take. (Malformed UTF-8
// inside a string passes it; the API's codec refuses such text first.)
TEST_F(OpenDb, FriendAndGroupRowsTakeOnlyStrictJson) {
  auto db = open_db(kSecret, path());
  // Both helpers write the same key each time, so a valid text replaces the one before it and the
  // tables do not grow.
  const auto save_friend = [&](const std::string& json) {
    save_state(turn(db), "{}", {{"uid", {{"sid", json}}, {}}});
  };
  const auto save_group = [&](const std::string& meta) {
    apply(turn(db), "uid", {{}, {}, {{"gid", {1}, meta}}, {}});
  };

  const std::string valid[] = {
      "{}",
      "[]",
      " \t\r\n{} ",
      "0",
      "-0",
      "1.5e+10",
      "-12.25E-3",
      "true",
      "null",
      R"("")",
      R"("\"\\\/\b\f\n\r\t\u00e9\uD83D\uDE00")",
      "\"中文 and emoji \xF0\x9F\x98\x80\"",
      R"({"a":[1,{"b":null}],"c":"d"})",
      R"([ 1 , 2 ,[ ] ,{ } ])",
  };
  for (const std::string& text : valid) {
    EXPECT_NO_THROW(save_friend(text)) << text;
    EXPECT_NO_THROW(save_group(text)) << text;
  }

  const std::string invalid[] = {
      "",
      " ",
      "{",
      "[1,]",
      "{\"a\":1,}",
      "{a:1}",
      "{'a':1}",
      "01",
      "+1",
      "1.",
      ".5",
      "0x10",
      "NaN",
      "Infinity",
      "True",
      "\"unterminated",
      "\"\\x\"",
      "\"\\u12\"",
      "\"tab\tinside\"",
      std::string("\"nul\0\"", 6),
      "// c\n{}",
      "{} {}",
      "[1 2]",
      "\xEF\xBB\xBF{}",  // a byte-order mark
  };
  for (const std::string& text : invalid) {
    // Position 0 means that the message starts with the engine's constraint text; what follows it
    // is left open.
    EXPECT_EQ(failure_of([&] { save_friend(text); }).find("CHECK constraint failed"), 0u) << text;
    EXPECT_EQ(failure_of([&] { save_group(text); }).find("CHECK constraint failed"), 0u) << text;
  }
}

}  // namespace
}  // namespace velaro::db
