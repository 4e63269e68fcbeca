/*
 * Opens a real database in a temporary folder and drives it through the LocalDb handle. Rows
 * written by saveState and apply must come back from the reading calls, overlapping calls must
 * keep their order, and dispose must block new calls without breaking one already under way.
 */
#include "bindings/db.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <vector>

#include "core_test_support.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using testing::await;

class DbBindings : public ::testing::Test {
 protected:
  LocalDb open() {
    return await(
        openDb({.seed = SecretBytes::copyOf(QByteArray(64, 7)), .path = folder_.filePath("state.db")}));
  }

  // Each test gets its own fixture object and so an empty folder, which is why a first read of the
  // state finds nothing.
  QTemporaryDir folder_;
};

TEST_F(DbBindings, StateGroupsAndFriendsRoundTrip) {
  LocalDb db = open();
  EXPECT_EQ(db.externalSize(), 168);
  EXPECT_EQ(await(db.state()), std::nullopt);

  const FriendRow friendRow{.sid = "f1", .json = "{\"n\":1}"};
  // Friend rows travel with the state in saveState, while group rows go in through apply; both are
  // read back under the same sub_uid.
  await(db.saveState(
      {.state_json = "{\"v\":1}", .friend_changes = {{.uid = "u1", .upserts = {friendRow}, .deletes = {}}}}));
  const GroupRow row{.gid = "g1", .mls = QByteArray("state"), .meta = "{}"};
  await(db.apply({.sub_uid = "u1", .batch = {.group_upserts = {row}}}));

  EXPECT_EQ(await(db.state()), QString("{\"v\":1}"));
  EXPECT_EQ(await(db.friends({.sub_uid = "u1"})), QList<FriendRow>{friendRow});
  EXPECT_EQ(await(db.groups({.sub_uid = "u1"})), QList<GroupRow>{row});
  EXPECT_EQ(await(db.group({.sub_uid = "u1", .gid = "g1"})), row);
  EXPECT_EQ(await(db.group({.sub_uid = "u1", .gid = "g2"})), std::nullopt);
  EXPECT_EQ(await(db.groupIds()), (QList<GroupIdRow>{{.sub_uid = "u1", .gid = "g1"}}));
  db.dispose();
}

TEST_F(DbBindings, CallsRunInTheOrderTheyWereMade) {
  LocalDb db = open();
  std::vector<QCoro::Task<std::optional<QString>>> reads;
  for (int i = 0; i < 20; ++i) {
    // The save is not awaited, only started, and the read is queued right behind it. Read i must
    // see exactly the text of save i, for example "3" for the fourth pair; a read overtaking its
    // save or lagging behind the next one would show another number.
    db.saveState({.state_json = QString::number(i), .friend_changes = {}});
    reads.push_back(db.state());
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(await(std::move(reads[i])), QString::number(i));
}

TEST_F(DbBindings, DisposeGivesTheHoldBackOnceAndRunningCallsComplete) {
  LocalDb db = open();
  QCoro::Task<std::optional<QString>> running = db.state();
  db.dispose();
  db.dispose();
  EXPECT_TRUE(db.isDisposed());
  // No state was saved in this folder, so an empty answer is the read's proper result.
  EXPECT_EQ(await(std::move(running)), std::nullopt);
  // Refused at the call, before anything reaches the core.
  EXPECT_THROW(db.state(), DisposedHandleError);
}

TEST_F(DbBindings, AWrongSeedIsTheCoresError) {
  try {
    await(openDb({.seed = SecretBytes::copyOf("short"), .path = folder_.filePath("x.db")}));
    ADD_FAILURE() << "no exception";
  } catch (const CoreException& error) {
    EXPECT_EQ(error.message(), "主种子长度不对");
  }
}

}  // namespace
}  // namespace velaro::app
