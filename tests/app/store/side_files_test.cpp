/*
 * Checks the files the store keeps for one identity: JSON side files and item files sealed with a
 * key, and blobs written byte for byte without one. Tests save through the store and then look at
 * the disk directly, listing folders or moving sealed bytes to where they do not belong. Errors
 * are provoked by such moves, by bad names, or by arming files_ to fail a write or a rename.
 * failureOf turns the thrown error into text, and a task that unexpectedly succeeds yields "(no
 * error)", so it cannot pass for a failure.
 */
#include <QFileInfo>

#include "runtime/errors.h"
#include "store/file_error.h"
#include "store/file_name_hash.h"
#include "store_fixture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using SideFiles = StoreTest;

// All five kinds are saved before the first is read. If two shared a file, the earlier one would
// read back the later one's number.
TEST_F(SideFiles, EachKindRoundTripsInItsOwnFile) {
  for (const SideFile kind : {SideFile::moments, SideFile::feeds, SideFile::favorites, SideFile::avatars,
                              SideFile::stickers}) {
    await(store_->saveSideFile(kind, identity, "u1", key_, Json{{"kind", static_cast<int>(kind)}}));
  }
  // The listing includes hidden files and folders, so exactly five also means that saving left no
  // temporary file behind.
  EXPECT_EQ(entries(store_->identityDir(identity)).size(), 5);
  for (const SideFile kind : {SideFile::moments, SideFile::feeds, SideFile::favorites, SideFile::avatars,
                              SideFile::stickers}) {
    EXPECT_EQ(await(store_->loadSideFile(kind, identity, "u1", key_)), (Json{{"kind", static_cast<int>(kind)}}));
    // The user id is part of a side file's identity too, and a file that is absent is an empty
    // result, not an error.
    EXPECT_EQ(await(store_->loadSideFile(kind, identity, "u2", key_)), std::nullopt);
  }
}

TEST_F(SideFiles, LoadingWhatWasNeverSavedCreatesNoFolder) {
  // Absence reads as nullopt for a single value and as an empty list for the outbox.
  EXPECT_EQ(await(store_->loadSideFile(SideFile::moments, identity, "u1", key_)), std::nullopt);
  EXPECT_EQ(await(store_->loadOutbox(identity, "u1", key_)), QList<Json>{});
  EXPECT_EQ(await(store_->loadFavBlob(identity, "u1", "x")), std::nullopt);
  EXPECT_EQ(await(store_->loadBlob(identity, "b")), std::nullopt);
  // Keeping nothing in a folder that does not exist must pass quietly; await would rethrow an
  // error here.
  await(store_->dropUntrackedItemFiles(ItemFolder::favorites, identity, "u1", {}));
  EXPECT_FALSE(QFileInfo::exists(folder_.path() + "/id"));
}

TEST_F(SideFiles, DeletingFavoritesRightAfterSavingLeavesNeitherListNorFolder) {
  await(store_->saveItemFile(ItemFolder::favorites, identity, "u1", "note-1", key_, "note"));
  // QCoro tasks start when called, so the deletion is requested before the test has waited for the
  // save. The store has to apply the two in call order, or the list would reappear after its
  // deletion.
  auto save = store_->saveSideFile(SideFile::favorites, identity, "u1", key_, Json{{"items", Json::array()}});
  auto remove = store_->deleteSideFile(SideFile::favorites, identity, "u1");
  await(std::move(save));
  await(std::move(remove));
  // Only fav remains under the identity, and it is empty: note-1 and any folder that held it went
  // together with the list file.
  EXPECT_EQ(entries(store_->identityDir(identity)), QStringList{"fav"});
  EXPECT_EQ(entries(store_->identityDir(identity) + "/fav"), QStringList{});
}

TEST_F(SideFiles, AFileThatIsNotTheRightJsonKindFails) {
  await(store_->saveSideFile(SideFile::moments, identity, "u1", key_, Json::object()));
  // An array where the outbox list belongs, and the reverse.
  await(store_->saveOutbox(identity, "u1", key_, {Json{{"id", 1}}, Json{{"id", 2}}}));
  // Reading the list back first shows that the failure below comes from the swapped bytes, not
  // from the way it was saved.
  EXPECT_EQ(await(store_->loadOutbox(identity, "u1", key_)), (QList<Json>{Json{{"id", 1}}, Json{{"id", 2}}}));
  const QString list = store_->itemDir(ItemFolder::outbox, identity, "u1") + "/list.bin";
  // Builds the side file's name by hand, so this line has to follow any change in how the store
  // names these files.
  const QString favorites = identityFile("fav_" + fileNameHash("u1") + ".bin");
  await(store_->saveSideFile(SideFile::favorites, identity, "u1", key_, Json::object()));
  // The favorites file is validly sealed with the same key for the same user. It still fails at
  // decryption, before its JSON kind could matter, so the seal depends on which file it was made
  // for.
  writeFile(list, readFile(favorites));
  EXPECT_EQ(failureOf(store_->loadOutbox(identity, "u1", key_)), "解密失败");
}

TEST_F(SideFiles, ItemFilesAreSealedUnderTheirFolderAndName) {
  await(store_->saveItemFile(ItemFolder::stickers, identity, "u1", "s.webp", key_, "sticker"));
  await(store_->saveItemFile(ItemFolder::favorites, identity, "u1", "n.json", key_, "note"));
  await(store_->saveItemFile(ItemFolder::outbox, identity, "u1", "o.bin", key_, "outbox"));
  EXPECT_EQ(await(store_->loadItemFile(ItemFolder::stickers, identity, "u1", "s.webp", key_)), "sticker");
  EXPECT_EQ(await(store_->loadItemFile(ItemFolder::favorites, identity, "u1", "n.json", key_)), "note");
  EXPECT_EQ(await(store_->loadItemFile(ItemFolder::outbox, identity, "u1", "o.bin", key_)), "outbox");

  // A sticker file put in the favorites folder does not open there.
  writeFile(store_->itemPath(ItemFolder::favorites, identity, "u1", "s.webp"),
            readFile(store_->itemPath(ItemFolder::stickers, identity, "u1", "s.webp")));
  // Key, user and file name all match here; only the folder differs, so the folder must be bound
  // into the seal.
  EXPECT_EQ(failureOf(store_->loadItemFile(ItemFolder::favorites, identity, "u1", "s.webp", key_)), "解密失败");
  // Under another name it does not open either.
  writeFile(store_->itemPath(ItemFolder::favorites, identity, "u1", "m.json"), readFile(store_->itemPath(ItemFolder::favorites, identity, "u1", "n.json")));
  // Now only the name differs, which shows that the name is bound as well.
  EXPECT_EQ(failureOf(store_->loadItemFile(ItemFolder::favorites, identity, "u1", "m.json", key_)), "解密失败");
  // A missing item file throws, unlike a missing side file, which gives nullopt.
  EXPECT_THROW(await(store_->loadItemFile(ItemFolder::stickers, identity, "u1", "missing", key_)), FileError);

  await(store_->deleteItemFile(ItemFolder::stickers, identity, "u1", "s.webp"));
  // Deleting a second time must succeed, so callers need not check whether the file is still
  // there.
  await(store_->deleteItemFile(ItemFolder::stickers, identity, "u1", "s.webp"));
  EXPECT_FALSE(QFileInfo::exists(store_->itemPath(ItemFolder::stickers, identity, "u1", "s.webp")));
}

TEST_F(SideFiles, ANameThatWouldLeaveItsFolderIsRefusedBeforeAnythingIsTouched) {
  // Both slash directions are refused on every platform. The null character is appended as a QChar
  // because a QString built from a plain literal would end at it.
  const QString names[] = {"", ".", "..", "../escape", "a/b", "a\\b", QString("a") + QChar(0) + "b"};
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    for (const ItemFolder folder : {ItemFolder::favorites, ItemFolder::stickers, ItemFolder::outbox}) {
      EXPECT_EQ(failureOf(store_->saveItemFile(folder, identity, "u1", name, key_, "x")), "invalid file name");
      EXPECT_EQ(failureOf(store_->loadItemFile(folder, identity, "u1", name, key_)), "invalid file name");
      EXPECT_EQ(failureOf(store_->deleteItemFile(folder, identity, "u1", name)), "invalid file name");
      // itemPath returns a plain value, not a task, so it throws at the call itself.
      EXPECT_THROW(store_->itemPath(folder, identity, "u1", name), StateError);
    }
    EXPECT_EQ(failureOf(store_->loadFavBlob(identity, "u1", name)), "invalid file name");
    // No blob "b" is cached either, so this message shows that the name is checked before the blob
    // is looked up.
    EXPECT_EQ(failureOf(store_->copyBlobToFav(identity, "u1", "b", name)), "invalid file name");
  }
  // Has to come before the valid saves below, which do create folders.
  EXPECT_FALSE(QFileInfo::exists(folder_.path() + "/id"));
  // Names that only look odd are fine.
  await(store_->saveItemFile(ItemFolder::favorites, identity, "u1", "..note", key_, "x"));
  await(store_->saveItemFile(ItemFolder::favorites, identity, "u1", "说明 1.txt", key_, "y"));
  EXPECT_EQ(await(store_->loadItemFile(ItemFolder::favorites, identity, "u1", "说明 1.txt", key_)), "y");
}

TEST_F(SideFiles, UntrackedItemFilesAreDeletedAndTheOutboxListStays) {
  const QString outbox = store_->itemDir(ItemFolder::outbox, identity, "u1");
  await(store_->saveOutbox(identity, "u1", key_, {}));
  await(store_->saveItemFile(ItemFolder::outbox, identity, "u1", "a", key_, "a"));
  await(store_->saveItemFile(ItemFolder::outbox, identity, "u1", "b", key_, "b"));
  // These two are written past the store: a stray file it never tracked, and a subfolder with a
  // file in it.
  writeFile(outbox + "/c.tmp", "leftover");
  writeFile(outbox + "/sub/keep", "folder");
  // With only "b" kept, "a" and c.tmp go. list.bin stays without being named, and sub stays
  // because only files are dropped.
  await(store_->dropUntrackedItemFiles(ItemFolder::outbox, identity, "u1", {"b"}));
  EXPECT_EQ(entries(outbox), (QStringList{"b", "list.bin", "sub"}));
  await(store_->dropUntrackedItemFiles(ItemFolder::outbox, identity, "u1", {}));
  EXPECT_EQ(entries(outbox), (QStringList{"list.bin", "sub"}));

  await(store_->saveItemFile(ItemFolder::stickers, identity, "u1", "s1", key_, "s"));
  await(store_->dropUntrackedItemFiles(ItemFolder::stickers, identity, "u1", {}));
  EXPECT_EQ(entries(store_->itemDir(ItemFolder::stickers, identity, "u1")), QStringList{});

  // Unlike the clean-up above, this removes the whole folder, including list.bin and the sub
  // folder with its file.
  await(store_->deleteOutboxDir(identity, "u1"));
  EXPECT_FALSE(QFileInfo::exists(outbox));
}

TEST_F(SideFiles, BlobsAreCachedAsTheyAreAndCopiedRawIntoFavorites) {
  // A refused copy must not leave an empty favorites folder behind, which the next line checks.
  EXPECT_EQ(failureOf(store_->copyBlobToFav(identity, "u1", "https://b/1", "f1")), "blob not cached");
  EXPECT_FALSE(QFileInfo::exists(store_->itemDir(ItemFolder::favorites, identity, "u1")));

  const QString path = await(store_->saveBlob(identity, "https://b/1", "ciphertext"));
  EXPECT_EQ(path, store_->blobPath(identity, "https://b/1"));
  // No key was passed to saveBlob; the bytes on disk are exactly those given.
  EXPECT_EQ(readFile(path), "ciphertext");
  EXPECT_TRUE(await(store_->hasBlob(identity, "https://b/1")));
  await(store_->copyBlobToFav(identity, "u1", "https://b/1", "f1"));
  EXPECT_EQ(await(store_->loadFavBlob(identity, "u1", "f1")), QByteArray("ciphertext"));
  EXPECT_EQ(entries(store_->itemDir(ItemFolder::favorites, identity, "u1")), QStringList{"f1"});

  await(store_->deleteBlob(identity, "https://b/1"));
  EXPECT_FALSE(await(store_->hasBlob(identity, "https://b/1")));
  EXPECT_EQ(await(store_->loadBlob(identity, "https://b/1")), std::nullopt);
}

TEST_F(SideFiles, AFailedCopyIntoFavoritesLeavesNoPartFile) {
  await(store_->saveBlob(identity, "b", "ciphertext"));
  // Armed only after the blob is saved, so that the write that fails belongs to the copy.
  files_.failWrite(1);
  EXPECT_NE(failureOf(store_->copyBlobToFav(identity, "u1", "b", "f1")), "(no error)");
  EXPECT_EQ(entries(store_->itemDir(ItemFolder::favorites, identity, "u1")), QStringList{});
}

TEST_F(SideFiles, AnAdoptedFileMovesIntoTheCacheOrIsCopiedWhenItCannotBeRenamed) {
  const QString source = folder_.path() + "/outbox_tmp/upload";
  writeFile(source, "sent");
  await(store_->adoptBlob(identity, "b1", source));
  EXPECT_EQ(await(store_->loadBlob(identity, "b1")), QByteArray("sent"));
  EXPECT_FALSE(QFileInfo::exists(source));

  // As across volumes: the rename fails, the copy takes its place.
  writeFile(source, "other volume");
  // Armed anew for each adoption that needs it; the first one above went through with a working
  // rename.
  files_.failRename(1);
  await(store_->adoptBlob(identity, "b2", source));
  EXPECT_EQ(await(store_->loadBlob(identity, "b2")), QByteArray("other volume"));
  EXPECT_FALSE(QFileInfo::exists(source));

  // When the copy fails too, the source stays.
  writeFile(source, "kept");
  // Both steps are armed: the rename fails, the copy is tried, and its write fails too. The source
  // is then the only copy of the data, so it must survive, and no partial blob may count as
  // cached.
  files_.failRename(1);
  files_.failWrite(1);
  EXPECT_NE(failureOf(store_->adoptBlob(identity, "b3", source)), "(no error)");
  EXPECT_EQ(readFile(source), "kept");
  EXPECT_FALSE(await(store_->hasBlob(identity, "b3")));
}

}  // namespace
}  // namespace velaro::app::testing
