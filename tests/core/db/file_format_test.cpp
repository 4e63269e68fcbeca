/*
 * Checks that a database written through the database layer is an ordinary SQLCipher 4 file that
 * opens with the raw key alone. The FileFormat fixture writes one row each of state, friends and
 * groups in a child process; the tests then open the finished file through BareConnection,
 * read-only, and compare rows, cipher settings and raw bytes. The writer must have ended before
 * the reader opens the file.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "db/local_db.h"
#include "db/operations.h"
#include "db_test_support.h"
#include "support/temp_folder.h"

namespace velaro::db {
namespace VELARO_FILE_SCOPE {

using testing::kSecret;
using testing::kSecretKeyHex;
using testing::turn;
using velaro::testing::read_file;
using velaro::testing::TempFolder;

// Runs `write` in a child process, so that nothing the core sets in its own
// process (memory security is process-wide) reaches the reader.
void in_child_process(const std::function<void()>& write) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    int status = 0;
    try {
      write();
    } catch (...) {
      // No exception may leave the child's branch, or a second copy of the test runner would carry
      // on from here.
      status = 1;
    }
    // Unlike exit, this runs no exit handlers and does not flush stdio buffers copied from the
    // parent, so no output appears twice.
    _exit(status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal fails the first half of the test, and a writer that threw fails the
  // second with status 1.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed";
}

// A connection through the bare C API of the engine, keyed with nothing but
// the raw key: every other setting is SQLCipher's default.
class BareConnection {
 public:
  explicit BareConnection(const std::string& path, const std::string& settings = "") {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // The x'...' form hands SQLCipher the key itself instead of a passphrase to derive one from.
    // Extra settings follow the key because they must be in place before the first page is read.
    exec(std::string("PRAGMA key = \"x'") + kSecretKeyHex + "'\";" + settings);
  }
  ~BareConnection() { sqlite3_close(db_); }
  BareConnection(const BareConnection&) = delete;
  BareConnection& operator=(const BareConnection&) = delete;

  void exec(const std::string& sql) {
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
  }

  // Every row, each column as text; the result code of the last step.
  std::vector<std::vector<std::string>> rows(const std::string& sql, int* status = nullptr) {
    std::vector<std::vector<std::string>> result;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
    // Enters the loop after a successful prepare. If prepare failed, the loop is skipped and its
    // error code becomes the status.
    if (rc == SQLITE_OK) rc = SQLITE_ROW;
    while (rc == SQLITE_ROW && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
      std::vector<std::string>& row = result.emplace_back();
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        // NULL becomes an empty string, so the two look alike in the result.
        const auto* text = sqlite3_column_text(statement, column);
        row.emplace_back(text == nullptr ? "" : reinterpret_cast<const char*>(text));
      }
    }
    sqlite3_finalize(statement);
    // A caller that passes status judges the code itself; for the others, anything but a complete
    // read is a test failure.
    if (status != nullptr) *status = rc;
    else EXPECT_EQ(rc, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db_);
    return result;
  }

  std::string value(const std::string& sql) {
    const auto result = rows(sql);
    return result.empty() || result[0].empty() ? "(none)" : result[0][0];
  }

 private:
  sqlite3* db_ = nullptr;
};

using Rows = std::vector<std::vector<std::string>>;

// Each test gets a fixture of its own, and so a newly written file.
class FileFormat : public ::testing::Test {
 protected:
  FileFormat() {
    in_child_process([&] {
      const auto db = open_db(kSecret, path());
      save_state(turn(db), R"({"v":4})", {{"u1", {{"s1", R"({"name":"a"})"}}, {}}});
      // The two bytes de ad are read back below as "DEAD" through hex().
      apply(turn(db), "u1", {{}, {}, {{"g1", {0xde, 0xad}, R"({"title":"t"})"}}, {}});
    });
  }

  std::string path() const { return folder_.file("state.db"); }

  TempFolder folder_;
};

TEST_F(FileFormat, TheBareEngineReadsTheRowsWithTheRawKeyAlone) {
  BareConnection bare(path());
  EXPECT_EQ(bare.rows("SELECT id, json FROM state"), (Rows{{"0", R"({"v":4})"}}));
  EXPECT_EQ(bare.rows("SELECT sub_uid, sid, json FROM friends"), (Rows{{"u1", "s1", R"({"name":"a"})"}}));
  EXPECT_EQ(bare.rows("SELECT sub_uid, gid, hex(mls), meta FROM groups"),
            (Rows{{"u1", "g1", "DEAD", R"({"title":"t"})"}}));
  // WAL mode is recorded in the file, so a new connection reports it without setting it.
  EXPECT_EQ(bare.value("PRAGMA journal_mode"), "wal");
}

TEST_F(FileFormat, PagesAreSqlCipher4Defaults) {
  BareConnection bare(path());
  EXPECT_EQ(bare.value("PRAGMA cipher_version").substr(0, 2), "4.");
  EXPECT_EQ(bare.value("PRAGMA cipher_provider"), "openssl");
  EXPECT_EQ(bare.value("PRAGMA cipher_page_size"), "4096");
  EXPECT_EQ(bare.value("PRAGMA cipher_hmac_algorithm"), "HMAC_SHA512");
  EXPECT_EQ(bare.value("PRAGMA cipher_kdf_algorithm"), "PBKDF2_HMAC_SHA512");
  // The setting is reported even though a raw key skips the passphrase derivation it applies to.
  EXPECT_EQ(bare.value("PRAGMA kdf_iter"), "256000");
  EXPECT_EQ(bare.value("PRAGMA cipher_plaintext_header_size"), "0");
  EXPECT_EQ(bare.value("SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "3");

  // Whole pages, starting with the file's salt rather than SQLite's header.
  const Bytes file = read_file(path());
  EXPECT_EQ(file.size() % 4096, 0u);
  // The length of 16 is given because the header ends in a NUL byte, which a plain C string
  // conversion would drop.
  EXPECT_NE(std::string(file.begin(), file.begin() + 16), std::string("SQLite format 3\0", 16));

  // SQLCipher 3's settings do not read it.
  BareConnection version3(path(), "PRAGMA cipher_compatibility = 3;");
  // Setting a key does not test it; the mismatch shows only when the first page is read. The
  // status is therefore taken from the query, where the default check for a complete read would
  // fail.
  int status = SQLITE_OK;
  version3.rows("SELECT count(*) FROM sqlite_master", &status);
  EXPECT_EQ(status, SQLITE_NOTADB);
}

}  // namespace
}  // namespace velaro::db
