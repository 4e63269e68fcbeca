/*
 * Runs the database API on a real file in a temporary folder: rows written for one sub-account are
 * read back and then deleted, and a second open with another secret must fail.
 */
#include "api/db/database.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "support/temp_folder.h"

namespace velaro::api {
namespace VELARO_FILE_SCOPE {

using velaro::testing::TempFolder;

TEST(DatabaseApi, OperationsOnAnOpenedHandle) {
  const TempFolder folder;
  const auto db = open_db(Bytes(64, 1), folder.file("state.db"));
  // Each call builds its own Turn, which as a temporary ends with the statement, so no turn is
  // held over into the next call.
  LocalDb_save_state(db::LocalDb::Turn(*db), "{}", {{"u", {{"s", "{}"}}, {}}});
  LocalDb_apply(db::LocalDb::Turn(*db), "u", {{}, {}, {{"g", {1}, "{}"}}, {}});
  EXPECT_EQ(LocalDb_state(db::LocalDb::Turn(*db)), "{}");
  EXPECT_EQ(LocalDb_friends(db::LocalDb::Turn(*db), "u"), (std::vector<FriendRow>{{"s", "{}"}}));
  EXPECT_EQ(LocalDb_group(db::LocalDb::Turn(*db), {.sub_uid = "u", .gid = "g"}), (GroupRow{"g", {1}, "{}"}));
  EXPECT_EQ(LocalDb_groups(db::LocalDb::Turn(*db), "u").size(), 1u);
  EXPECT_EQ(LocalDb_group_ids(db::LocalDb::Turn(*db)), (std::vector<GroupIdRow>{{"u", "g"}}));
  LocalDb_delete_sub(db::LocalDb::Turn(*db), "u");
  // Deleting sub-account "u" takes its group rows along, so its group id is gone too.
  EXPECT_TRUE(LocalDb_group_ids(db::LocalDb::Turn(*db)).empty());
}

TEST(DatabaseApi, AWrongSecretCarriesTheEnginesReason) {
  const TempFolder folder;
  open_db(Bytes(64, 1), folder.file("state.db"));
  try {
    open_db(Bytes(64, 2), folder.file("state.db"));
    // Reached only if the wrong secret opens the file.
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(
        e.text(),
        "本地数据库打不开：密钥不对或文件已损坏\n\nCaused by:\n    file is not a database");
  }
}

}  // namespace
}  // namespace velaro::api
