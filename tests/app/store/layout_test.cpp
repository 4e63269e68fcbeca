/*
 * Pins where the store puts its files and which rules hold for writing them. Names come from
 * hashes of ids, and a sealed file is bound to its label and key, so the tests compare whole paths
 * and move a file to the wrong place. The rest follows an identity through deletion and reopening,
 * checks that writes to one file queue in call order, and clears the scratch folders. Changing a
 * name or a label here would cut the store off from files already on disk.
 */
#include <QFileInfo>

#include "store/file_name_hash.h"
#include "store_fixture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

TEST(FileNameHash, IsTheFirstHalfOfTheSha256InLowerCaseHex) {
  // Thirty-two hex digits stand for the first 16 of the digest's 32 bytes.
  EXPECT_EQ(fileNameHash("abc"), "ba7816bf8f01cfea414140de5dae2223");
  EXPECT_EQ(fileNameHash("abc"), fileNameHash("abc"));
  // The length stays the same for text outside ASCII.
  EXPECT_EQ(fileNameHash("身份").size(), 32);
}

using Layout = StoreTest;

TEST_F(Layout, EachIdentityHasAFolderNamedByTheHashOfItsId) {
  EXPECT_EQ(store_->identityDir(identity), folder_.path() + "/id/" + fileNameHash(identity));
  EXPECT_EQ(store_->blobPath(identity, "https://blob/1"),
            store_->identityDir(identity) + "/blob/" + fileNameHash("https://blob/1") + ".bin");
  // Only the uid is hashed here; the item's own name is used as it is, so it has to be a valid
  // file name already.
  EXPECT_EQ(store_->itemPath(ItemFolder::outbox, identity, "u1", "a.enc"),
            store_->identityDir(identity) + "/outbox/" + fileNameHash("u1") + "/a.enc");
  EXPECT_EQ(store_->mediaTempDir(), folder_.path() + "/media_tmp");
  EXPECT_EQ(store_->outboxTempDir(), folder_.path() + "/outbox_tmp");

  await(store_->saveSideFile(SideFile::moments, identity, "u1", key_, Json{{"m", 1}}));
  await(store_->appendMessage(identity, "u1", "S1", key_, record(1)));
  // Side files and logs lie directly in the identity's folder, told apart by prefix. A log's name
  // hashes uid and sid joined by a newline. The append alone leaves no summary file beside the
  // log.
  EXPECT_EQ(entries(store_->identityDir(identity)),
            (QStringList{"mom_" + fileNameHash("u1") + ".bin", "msg_" + fileNameHash("u1\nS1") + ".log"}));
}

TEST_F(Layout, ASealedFileOpensOnlyUnderItsOwnLabel) {
  await(store_->saveSideFile(SideFile::moments, identity, "u1", key_, Json{{"m", 1}}));
  // The moments file put where the favorites list belongs.
  writeFile(identityFile("fav_" + fileNameHash("u1") + ".bin"), readFile(identityFile("mom_" + fileNameHash("u1") + ".bin")));
  // Identity, uid and key are all right and only the label differs, yet the error is the same as
  // for a wrong key.
  EXPECT_EQ(failureOf(store_->loadSideFile(SideFile::favorites, identity, "u1", key_)), "解密失败");
  EXPECT_EQ(failureOf(store_->loadSideFile(SideFile::moments, identity, "u1", key(2))), "解密失败");
}

TEST_F(Layout, ADeletedIdentityRefusesWritesUntilItIsReopened) {
  await(store_->openDb(identity, seed()));
  await(store_->saveSideFile(SideFile::moments, identity, "u1", key_, Json{{"m", 1}}));
  await(store_->deleteIdentity(identity));
  EXPECT_FALSE(QFileInfo::exists(store_->identityDir(identity)));

  EXPECT_EQ(failureOf(store_->appendMessage(identity, "u1", "S1", key_, record(1))), "identity deleted");
  EXPECT_EQ(failureOf(store_->saveSideFile(SideFile::moments, identity, "u1", key_, Json::object())), "identity deleted");
  EXPECT_EQ(failureOf(store_->saveItemFile(ItemFolder::favorites, identity, "u1", "n", key_, "x")), "identity deleted");
  EXPECT_EQ(failureOf(store_->saveOutbox(identity, "u1", key_, {})), "identity deleted");
  EXPECT_EQ(failureOf(store_->saveBlob(identity, "b", "x")), "identity deleted");
  EXPECT_EQ(failureOf(store_->saveState(identity, Json::object(), {})), "identity deleted");
  EXPECT_EQ(failureOf(store_->openDb(identity, seed())), "identity deleted");
  // Looked at again after the refused writes: one that made its folder before checking for the
  // deletion would have brought it back.
  EXPECT_FALSE(QFileInfo::exists(store_->identityDir(identity)));
  // Reads and deletions do not check.
  EXPECT_EQ(await(store_->loadSideFile(SideFile::moments, identity, "u1", key_)), std::nullopt);
  await(store_->deleteGroup(identity, "u1", "g1"));

  // Lifts the mark only. Neither the old files nor the database handle come back with it.
  store_->reopenIdentity(identity);
  await(store_->appendMessage(identity, "u1", "S1", key_, record(1)));
  EXPECT_EQ(await(store_->loadMessages(identity, "u1", "S1", key_)), QList<Json>{record(1)});
  // The handle went with the deletion; the database opens again.
  EXPECT_EQ(failureOf(store_->saveState(identity, Json::object(), {})), "local db not open");
  await(store_->openDb(identity, seed()));
  await(store_->saveState(identity, Json::object(), {}));
}

TEST_F(Layout, DeletingAnIdentityWithoutFolderOrDatabaseOnlyMarksIt) {
  await(store_->deleteIdentity(identity));
  // Not even the parent folder is made for an identity that never wrote anything.
  EXPECT_FALSE(QFileInfo::exists(folder_.path() + "/id"));
  EXPECT_EQ(failureOf(store_->saveSideFile(SideFile::moments, identity, "u1", key_, Json::object())), "identity deleted");
  // Other identities are untouched.
  await(store_->saveSideFile(SideFile::moments, "identity-2", "u1", key_, Json::object()));
}

TEST_F(Layout, WritesOfOneFileRunInCallOrderAndAFailureStaysWithItsCaller) {
  // Both saves are started before either is awaited; if they overtook each other, the file could
  // end with 1.
  auto first = store_->saveSideFile(SideFile::moments, identity, "u1", key_, Json{{"n", 1}});
  auto second = store_->saveSideFile(SideFile::moments, identity, "u1", key_, Json{{"n", 2}});
  await(std::move(first));
  await(std::move(second));
  EXPECT_EQ(await(store_->loadSideFile(SideFile::moments, identity, "u1", key_)), (Json{{"n", 2}}));
  // One rename for each save: the new content is put in place by renaming, so a reader does not
  // meet a half-written file.
  EXPECT_EQ(files_.renames(), 2);

  // A write that fails fails only its own caller; the next one still runs.
  files_.failWrite(1);
  auto failing = store_->saveSideFile(SideFile::moments, identity, "u1", key_, Json{{"n", 3}});
  auto next = store_->saveSideFile(SideFile::moments, identity, "u1", key_, Json{{"n", 4}});
  // Takes what follows the last colon of the message, hence the leading space. It shows that the
  // error is the injected one and not another.
  EXPECT_EQ(failureOf(std::move(failing)).section(':', -1), " injected failure");
  await(std::move(next));
  EXPECT_EQ(await(store_->loadSideFile(SideFile::moments, identity, "u1", key_)), (Json{{"n", 4}}));
}

TEST_F(Layout, TheScratchFoldersAreClearedWhole) {
  writeFile(store_->mediaTempDir() + "/item/a.jpg", "x");
  writeFile(store_->outboxTempDir() + "/b.part", "y");
  await(store_->clearMediaTemp());
  EXPECT_FALSE(QFileInfo::exists(store_->mediaTempDir()));
  // Clearing one scratch folder must leave the other alone.
  EXPECT_TRUE(QFileInfo::exists(store_->outboxTempDir() + "/b.part"));
  await(store_->clearOutboxTemp());
  // The second call finds no folder and must still succeed.
  await(store_->clearOutboxTemp());
  EXPECT_FALSE(QFileInfo::exists(store_->outboxTempDir()));
}

}  // namespace
}  // namespace velaro::app::testing
