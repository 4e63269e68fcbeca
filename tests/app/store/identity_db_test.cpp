/*
 * Checks how an identity's state and group rows live in its database, and how sealed files of the
 * older layout are taken over into it. The tests write through the store, then look at the result
 * twice: through the store's own loads, and through a second handle that shows the bare rows.
 * Legacy files are written by hand, with the name, key and label the store expects. An import that
 * succeeds deletes its file; one that fails leaves it in place and logs one line.
 */
#include <QFileInfo>

#include "bindings/db.h"
#include "bindings/storage.h"
#include "models/base64url.h"
#include "store/file_name_hash.h"
#include "store_fixture.h"
#include "support/log_capture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class IdentityDb : public StoreTest {
 protected:
  void open() { await(store_->openDb(identity, seed())); }
  // The key opens a legacy state file, so it must be the one writeSealed seals with.
  std::optional<LoadedState> loadState() { return await(store_->loadState(identity, key(1))); }

  static Json friendJson(const char* sid) { return Json{{"sid", sid}, {"nickname", std::string("n-") + sid}}; }
  // The state in the readers' form: friends inline.
  static Json inlineState() {
    return Json{{"id", identity},
                {"subs", Json::array({Json{{"uid", "u1"}, {"friends", Json::array({friendJson("A"), friendJson("B")})}},
                                      Json{{"uid", "u2"}, {"friends", Json::array()}}})}};
  }
  // A legacy file sealed as earlier versions did.
  void writeSealed(const QString& name, const QString& label, const Json& json) {
    // The label is sealed in as associated data: the file opens only if the store asks with the
    // same label, such as "state\n" and the identity.
    writeFile(identityFile(name), sealLocal({.key = key(1), .aad = label, .plaintext = QByteArray::fromStdString(json.dump())}));
  }
  // A second handle on the same database, to look at its rows.
  LocalDb peek() {
    // Opened with the same seed as the store's own handle, it shows rows as stored, before the
    // store joins friends back into the state.
    return await(openDb({.seed = seed(), .path = identityFile("state.db")}));
  }
};

TEST_F(IdentityDb, AFreshIdentityHasNoStateAndItsFirstSaveWritesEveryFriend) {
  open();
  EXPECT_TRUE(QFileInfo::exists(identityFile("state.db")));
  EXPECT_EQ(loadState(), std::nullopt);
  const Json state = Json{{"id", identity}, {"subs", Json::array({Json{{"uid", "u1"}, {"friendSids", {"B", "A", "C"}}}})}};
  await(store_->saveState(identity, state,
                          {{.uid = "u1",
                            .upserts = {{.sid = "A", .json = "{\"sid\":\"A\"}"}, {.sid = "B", .json = "{\"sid\":\"B\"}"}},
                            .deletes = {}}}));
  // "C" has no row: left out, the others keep the list's order.
  const auto loaded = loadState();
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->inDb);
  EXPECT_EQ(loaded->json, (Json{{"id", identity},
                                {"subs", Json::array({Json{{"uid", "u1"},
                                                           {"friends", Json::array({Json{{"sid", "B"}}, Json{{"sid", "A"}}})}}})}}));

  // Deletes and upserts of a later save, in one transaction with the state.
  await(store_->saveState(identity, state, {{.uid = "u1", .upserts = {}, .deletes = {"A"}}}));
  // Asks the rows themselves: the saved state still lists "A" among its friendSids, so only the
  // table can tell that the row went.
  EXPECT_EQ(await(peek().friends({.sub_uid = "u1"})), (QList<FriendRow>{{.sid = "B", .json = "{\"sid\":\"B\"}"}}));
}

TEST_F(IdentityDb, ALegacyStateFileIsImportedIntoTheOpenDatabaseAndDeleted) {
  writeSealed("state.bin", QString("state\n") + identity, inlineState());
  open();
  const auto loaded = loadState();
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->inDb);
  EXPECT_EQ(loaded->json, inlineState());
  EXPECT_FALSE(QFileInfo::exists(identityFile("state.bin")));

  // In the database the friends are split off: the state row keeps the ordered sids, and each
  // friend has a row of its own.
  LocalDb db = peek();
  EXPECT_EQ(parseJsonText(await(db.state())), (Json{{"id", identity},
                                                    {"subs", Json::array({Json{{"uid", "u1"}, {"friendSids", {"A", "B"}}},
                                                                          Json{{"uid", "u2"}, {"friendSids", Json::array()}}})}}));
  EXPECT_EQ(await(db.friends({.sub_uid = "u1"})).size(), 2);
  // The next start reads the rows.
  EXPECT_EQ(loadState()->json, inlineState());
}

TEST_F(IdentityDb, ALegacyStateWithoutADatabaseIsReturnedAndKept) {
  writeSealed("state.bin", QString("state\n") + identity, inlineState());
  const auto loaded = loadState();
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->inDb);
  EXPECT_EQ(loaded->json, inlineState());
  EXPECT_TRUE(QFileInfo::exists(identityFile("state.bin")));
}

TEST_F(IdentityDb, ALegacyStateThatCannotBeImportedStaysForTheNextStart) {
  Json state = inlineState();
  // One friend without a sid is enough to fail the whole import, though "A" and "B" beside it are
  // sound.
  state["subs"][0]["friends"].push_back(Json{{"nickname", "no sid"}});
  writeSealed("state.bin", QString("state\n") + identity, state);
  open();
  velaro::testing::LogCapture log;
  const auto loaded = loadState();
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->inDb);
  // The caller still gets the full state from the file, the bad friend included, and inDb tells
  // that it is not in the database.
  EXPECT_EQ(loaded->json, state);
  EXPECT_TRUE(QFileInfo::exists(identityFile("state.bin")));
  ASSERT_EQ(log.lines().size(), 1);
  EXPECT_TRUE(log.lines()[0].startsWith("[relay] import legacy state failed: "));
  // Nothing of the failed import may stay: a state row left behind would win over the file at the
  // next start.
  EXPECT_EQ(await(peek().state()), std::nullopt);
}

TEST_F(IdentityDb, TheDatabaseWinsOverALeftoverLegacyState) {
  open();
  await(store_->saveState(identity, Json{{"subs", Json::array()}}, {}));
  // The text cannot be opened as a sealed file, so the state loaded below can only come from the
  // database.
  writeFile(identityFile("state.bin"), "not even sealed");
  EXPECT_EQ(loadState()->json, (Json{{"subs", Json::array()}}));
  EXPECT_FALSE(QFileInfo::exists(identityFile("state.bin")));
}

TEST_F(IdentityDb, GroupRowsAreSavedLoadedAndDeletedInCallOrder) {
  EXPECT_EQ(failureOf(store_->saveGroup(identity, "u1", "g1", "mls", Json::object())), "local db not open");
  open();
  // All three saves are started before the first is awaited, so the order of the calls decides and
  // not the order of waiting: "mls-2" must end up in g1.
  auto first = store_->saveGroup(identity, "u1", "g1", "mls-1", Json{{"name", "one"}});
  auto second = store_->saveGroup(identity, "u1", "g1", "mls-2", Json{{"name", "two"}});
  auto other = store_->saveGroup(identity, "u1", "g2", "mls-3", Json{{"name", "three"}});
  await(std::move(first));
  await(std::move(second));
  await(std::move(other));
  auto groups = await(store_->loadGroups(identity, "u1"));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups["g1"].mls, "mls-2");
  EXPECT_EQ(groups["g1"].meta, (Json{{"name", "two"}}));

  auto save = store_->saveGroup(identity, "u1", "g2", "mls-4", Json::object());
  // Started while the save may still be under way. Were the two to change places, the save would
  // bring g2 back after its deletion.
  auto drop = store_->deleteGroup(identity, "u1", "g2");
  await(std::move(save));
  await(std::move(drop));
  EXPECT_EQ(await(store_->loadGroups(identity, "u1")).count("g2"), 0u);
  EXPECT_TRUE(await(store_->loadGroups(identity, "u2")).empty());
}

TEST_F(IdentityDb, AGroupRowWhoseMetaIsNotAnObjectFailsTheLoad) {
  open();
  // Written through the second handle, past saveGroup. "[]" is valid JSON but an array, so parsing
  // alone would not reject it.
  await(peek().apply({.sub_uid = "u1", .batch = {.group_upserts = {{.gid = "g1", .mls = "m", .meta = "[]"}}}}));
  EXPECT_NE(failureOf(store_->loadGroups(identity, "u1")), "(no error)");
}

TEST_F(IdentityDb, UntrackedGroupRowsAreDropped) {
  open();
  for (const char* uid : {"u1", "u2"}) {
    for (const char* gid : {"g1", "g2"}) await(store_->saveGroup(identity, uid, gid, "mls", Json::object()));
  }
  // The pairs are crossed on purpose: of four rows u1/g2 and u2/g1 stay. Matching by uid alone or
  // by gid alone would keep all four.
  await(store_->dropUntrackedGroups(identity, {{"u1", "g2"}, {"u2", "g1"}}));
  EXPECT_EQ(await(peek().groupIds()), (QList<GroupIdRow>{{.sub_uid = "u1", .gid = "g2"}, {.sub_uid = "u2", .gid = "g1"}}));
}

TEST_F(IdentityDb, LegacyGroupFilesOfTrackedGroupsBecomeRows) {
  open();
  // The name hashes uid and gid joined by a newline, the same pair that ends the label the file is
  // sealed under.
  const auto legacyName = [](const char* uid, const char* gid) {
    return "grp_" + fileNameHash(QString(uid) + "\n" + gid) + ".bin";
  };
  // Padded base64url, as some versions wrote it.
  writeSealed(legacyName("u1", "g1"), "group\nu1\ng1",
              Json{{"name", "one"}, {"mls", QByteArray("mls-1").toBase64(QByteArray::Base64UrlEncoding).toStdString()}});
  await(store_->saveGroup(identity, "u1", "g2", "kept", Json{{"name", "row"}}));
  // Not sealed, so opening it would fail and log a line. The single log line expected at the end
  // shows that neither this file nor the untracked one was tried.
  writeFile(identityFile(legacyName("u1", "g2")), "has a row: not read");
  writeFile(identityFile(legacyName("u9", "g9")), "untracked: not read");
  // Opens under its label but has no "mls", so the failure comes from its content and not from the
  // seal.
  writeSealed(legacyName("u1", "g3"), "group\nu1\ng3", Json{{"name", "no mls"}});

  velaro::testing::LogCapture log;
  await(store_->importLegacyGroups(identity, key(1), {{"u1", "g1"}, {"u1", "g2"}, {"u1", "g3"}}));
  auto groups = await(store_->loadGroups(identity, "u1"));
  // The five bytes of "mls-1" make seven base64url characters and one "=", so the import has to
  // accept padding.
  EXPECT_EQ(groups["g1"].mls, "mls-1");
  EXPECT_EQ(groups["g1"].meta, (Json{{"name", "one"}}));
  // The row is newer than the file and wins; the file is deleted all the same.
  EXPECT_EQ(groups["g2"].mls, "kept");
  EXPECT_EQ(groups.count("g3"), 0u);
  // Only the file that failed stays, for the next start.
  EXPECT_EQ(entries(store_->identityDir(identity)).filter("grp_"), QStringList{legacyName("u1", "g3")});
  ASSERT_EQ(log.lines().size(), 1);
  EXPECT_TRUE(log.lines()[0].startsWith("[relay] import legacy group failed: "));
}

TEST_F(IdentityDb, DeletingAGroupOfADeletedIdentityDoesNothing) {
  open();
  await(store_->deleteIdentity(identity));
  // Must finish without an error, as must the import with an empty list below; loading groups and
  // dropping untracked ones do report the deletion.
  await(store_->deleteGroup(identity, "u1", "g1"));
  await(store_->importLegacyGroups(identity, key(1), {}));
  EXPECT_EQ(failureOf(store_->loadGroups(identity, "u1")), "identity deleted");
  EXPECT_EQ(failureOf(store_->dropUntrackedGroups(identity, {})), "identity deleted");
  EXPECT_EQ(loadState(), std::nullopt);
}

}  // namespace
}  // namespace velaro::app::testing
