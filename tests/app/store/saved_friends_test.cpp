/*
 * Tests of the bookkeeping that decides which friends a save has to write. A diff compares the
 * accounts with what was last saved and gives, for each sub-account, the rows to write and the
 * SIDs to delete. The caller then calls commit, or rollback if the write failed. A friend counts
 * as changed by its mark or by being another object, and by its content when verification is on.
 * Most tests stay in memory; the last one runs the cycle through the store's database.
 */
#include "store/saved_friends.h"

#include "models/accounts_json.h"
#include "models/friends_json.h"
#include "store_fixture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using models::Friend;
using models::MasterAccount;
using models::SubAccount;

class SavedFriendsTest : public ::testing::Test {
 protected:
  SavedFriendsTest() {
    addSub("u1", {"A", "B"});
    addSub("u2", {"C"});
  }

  void addSub(const QString& uid, const QStringList& sids) {
    auto sub = std::make_shared<SubAccount>(SubAccountKeys{.sid = "S-" + uid, .uid = uid}, master_);
    for (const QString& sid : sids) sub->friends.append(std::make_shared<Friend>(sid));
    master_.subs.append(sub);
  }
  Friend& friendOf(int sub, int index) { return *master_.subs[sub]->friends[index]; }

  // uid: upserted SIDs / deleted SIDs, for every entry of a diff.
  static QStringList summary(const FriendSave& save) {
    // An account without changes has no entry, so an empty list means there is nothing to save.
    // Deleting only C in u2 reads "u2:  / C", with nothing before the slash.
    QStringList lines;
    for (const FriendChanges& change : save.changes) {
      QStringList upserts;
      for (const FriendRow& row : change.upserts) upserts.append(row.sid);
      lines.append(change.uid + ": " + upserts.join(",") + " / " + change.deletes.join(","));
    }
    return lines;
  }
  QStringList saveAndCommit(bool verify = false) {
    FriendSave save = saved_.diff(master_, verify);
    save.commit();
    return summary(save);
  }

  MasterAccount master_{"m1", SecretBytes::copyOf(QByteArray(32, 1))};
  QStringList reports_;
  // Declared after reports_, which its callback appends to, so that list is built before it and
  // destroyed after it.
  SavedFriends saved_{[this](const StateError& error) { reports_.append(error.message()); }};
};

TEST_F(SavedFriendsTest, AnIdentityWithoutALoadWritesEveryFriendOnce) {
  EXPECT_EQ(saveAndCommit(), (QStringList{"u1: A,B / ", "u2: C / "}));
  EXPECT_EQ(saveAndCommit(), QStringList{});
}

TEST_F(SavedFriendsTest, ALoadedIdentitySavedUnchangedWritesNoRows) {
  saved_.loaded(master_, false);
  const FriendSave save = saved_.diff(master_, false);
  EXPECT_TRUE(save.changes.isEmpty());
  EXPECT_TRUE(save.written.isEmpty());
}

TEST_F(SavedFriendsTest, MarkedAndReplacedFriendsAreWrittenAndTheMarkIsCleared) {
  saved_.loaded(master_, false);
  friendOf(0, 1).markChanged();
  master_.subs[1]->friends[0] = std::make_shared<Friend>("C");  // equal content, another object
  FriendSave save = saved_.diff(master_, false);
  EXPECT_EQ(summary(save), (QStringList{"u1: B / ", "u2: C / "}));
  // The diff itself clears the mark, not the commit. A mark set while the save runs therefore
  // belongs to the next save, and commit must leave it alone.
  EXPECT_FALSE(friendOf(0, 1).changed);
  ASSERT_EQ(save.written.size(), 2);
  EXPECT_EQ(save.written[0].json, QString::fromUtf8(models::jsonBytes(models::friendToJson(friendOf(0, 1)))));
  // Changed again while the save runs: written by the next one.
  friendOf(0, 1).markChanged();
  save.commit();
  EXPECT_EQ(saveAndCommit(), QStringList{"u1: B / "});
  EXPECT_EQ(saveAndCommit(), QStringList{});
}

TEST_F(SavedFriendsTest, RemovedFriendsAndSubAccountsAreDeletedOnce) {
  saved_.loaded(master_, false);
  master_.subs[0]->friends.removeAt(0);
  master_.subs.removeAt(1);
  // u2 is no longer among the accounts, so its uid and the deletion of C can come only from what
  // was recorded at the load.
  EXPECT_EQ(saveAndCommit(), (QStringList{"u1:  / A", "u2:  / C"}));
  EXPECT_EQ(saveAndCommit(), QStringList{});
}

TEST_F(SavedFriendsTest, AFailedSaveIsDoneAgainByTheNextDiff) {
  saved_.loaded(master_, false);
  friendOf(0, 0).markChanged();
  master_.subs[1]->friends.clear();
  FriendSave failed = saved_.diff(master_, false);
  EXPECT_EQ(summary(failed), (QStringList{"u1: A / ", "u2:  / C"}));
  // Stands for a write that failed. The mark cleared by the diff comes back and C counts as still
  // saved, so the next diff gives the same two entries.
  failed.rollback();
  EXPECT_TRUE(friendOf(0, 0).changed);
  EXPECT_EQ(saveAndCommit(), (QStringList{"u1: A / ", "u2:  / C"}));
  EXPECT_EQ(saveAndCommit(), QStringList{});
}

TEST_F(SavedFriendsTest, VerificationWritesAndReportsAFriendChangedWithoutItsMark) {
  saved_.loaded(master_, true);
  friendOf(0, 1).nickname = "Bea";
  EXPECT_EQ(saveAndCommit(true), QStringList{"u1: B / "});
  EXPECT_EQ(reports_, QStringList{"friend changed without markChanged(): B [nickname]"});
  EXPECT_EQ(saveAndCommit(true), QStringList{});
  EXPECT_EQ(reports_.size(), 1);
  // Without verification the same slip goes unwritten.
  friendOf(0, 0).nickname = "Al";
  EXPECT_EQ(saveAndCommit(false), QStringList{});
}

TEST(SavedFriendsChangedKeys, ComparesValuesKeyByKeyWithMissingAsNull) {
  const struct {
    const char* before;
    const char* after;
    QStringList keys;
  } cases[] = {
      {R"({"a":1,"b":2})", R"({"a":1,"b":3})", {"b"}},
      {R"({"a":1,"b":2})", R"({"b":2,"c":0})", {"a", "c"}},
      {R"({"a":null})", R"({})", {}},
      {R"({"a":{"x":[1]}})", R"({"a":{"x":[2]}})", {"a"}},
      {R"({"a":1})", R"({"a":1.0})", {"a"}},
  };
  // In the second case a goes from 1 to missing and c from missing to 0; 0 is not null, so both
  // are named. 1 against 1.0 also counts as a change, though nlohmann's == calls them equal.
  for (const auto& c : cases) {
    EXPECT_EQ(SavedFriends::changedKeys(c.before, c.after), c.keys) << c.before << " " << c.after;
  }
}

class SavedFriendsWithDb : public StoreTest {};

TEST_F(SavedFriendsWithDb, ASaveCycleWritesOnlyTheChangedFriendsRow) {
  MasterAccount master("m1", key(1));
  auto sub = std::make_shared<SubAccount>(SubAccountKeys{.sid = "S1", .uid = "u1"}, master);
  for (const char* sid : {"A", "B", "C"}) sub->friends.append(std::make_shared<Friend>(sid));
  master.subs.append(sub);
  await(store_->openDb(identity, seed()));

  SavedFriends saved;
  auto cycle = [&] {
    FriendSave save = saved.diff(master, false);
    await(store_->saveState(identity, models::masterToJson(master), save.changes));
    // Reached only when saveState did not throw, so rows are not recorded as saved before they are
    // written.
    save.commit();
    return save.written.size();
  };
  EXPECT_EQ(cycle(), 3);
  sub->friends[1]->nickname = "Bea";
  sub->friends[1]->markChanged();
  EXPECT_EQ(cycle(), 1);

  const auto loaded = await(store_->loadState(identity, key(1)));
  ASSERT_TRUE(loaded);
  // The row count alone would not show that writing B's row left A and C in place. The state
  // loaded back does, with B still in the middle.
  const Json& friends = loaded->json["subs"][0]["friends"];
  ASSERT_EQ(friends.size(), 3u);
  EXPECT_EQ(friends[1]["nickname"], "Bea");
}

}  // namespace
}  // namespace velaro::app::testing
