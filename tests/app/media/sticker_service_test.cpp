/*
 * Checks LocalStickerService on a real LocalStore in a temporary folder: adding, moving, removing
 * and loading an account's stickers, and the changes it refuses. The tests change the account's
 * list through the service, then compare the list in memory with the files on disk. Time comes
 * from a virtual clock that the tests advance by hand, and the service's callback counts into
 * notified, which tells a real change from one that did nothing.
 */
#include "media/local_sticker_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "runtime/errors.h"
#include "runtime/virtual_clock.h"
#include "support/qt_await.h"

namespace velaro::app::media {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

class StickerServiceTest : public ::testing::Test {
 protected:
  StickerServiceTest() {
    SubAccountKeys keys;
    keys.uid = QStringLiteral("uid-1");
    account = std::make_shared<models::SubAccount>(std::move(keys), master);
  }

  models::StickerItem add(const QByteArray& bytes, const QString& mime = QStringLiteral("image/png")) {
    return await(stickers.add(account, bytes, mime));
  }
  QStringList ids() const {
    QStringList out;
    for (const models::StickerItem& item : account->stickers) out.append(item.id);
    return out;
  }
  // Sticker files are named by their sticker's id, so this list can be compared with ids().
  QStringList files() const {
    return QDir(store.itemDir(ItemFolder::stickers, master.id, account->keys.uid)).entryList(QDir::Files);
  }
  // The add as a task of its own, for the refusal checks.
  QCoro::Task<void> adding(QByteArray bytes, QString mime) { co_await stickers.add(account, bytes, mime); }
  // Only a StateError counts as a refusal. Any other exception passes through and fails the test,
  // and the message has to match to the letter.
  void expectRefused(QCoro::Task<void> change, const QString& text) {
    try {
      await(std::move(change));
      ADD_FAILURE() << "the change went through";
    } catch (const StateError& refusal) {
      EXPECT_EQ(refusal.message(), text);
    }
  }

  // The order of these members matters: the store takes the folder's path, and the service is
  // given the store and the clock, so each must be built before its users and destroyed after
  // them.
  QTemporaryDir root;
  LocalStore store{root.path()};
  VirtualClock clock;
  int notified = 0;
  LocalStickerService stickers{store, clock, [this] { ++notified; }};
  models::MasterAccount master{QStringLiteral("m1"), SecretBytes::copyOf(QByteArray(32, 'k'))};
  std::shared_ptr<models::SubAccount> account;
};

// The clock moves by one between "cat" and "dog", so the first id carries a time one millisecond
// back, in microseconds: at 5 ms now, its prefix is st_4000_. Adding "cat" again keeps that id and
// its single file but still notifies, which makes three.
TEST_F(StickerServiceTest, TheSamePictureTwiceIsOneStickerMovedToTheFront) {
  const models::StickerItem cat = add("cat");
  clock.advance(1);
  add("dog");
  const models::StickerItem again = add("cat");
  EXPECT_EQ(again.id, cat.id);
  EXPECT_EQ(ids().front(), cat.id);
  EXPECT_EQ(files().size(), 2);
  EXPECT_TRUE(cat.id.startsWith(QStringLiteral("st_%1_").arg(clock.nowMs() * 1'000 - 1'000)));
  EXPECT_EQ(notified, 3);

  // Emptying the list in memory first makes sure that what load() brings back was read from the
  // store.
  account->stickers.clear();
  await(stickers.load(account));
  EXPECT_EQ(ids().size(), 2) << "the list was saved";
  EXPECT_EQ(await(stickers.bytes(account, account->stickers.back())), QByteArray("dog"));
}

TEST_F(StickerServiceTest, LimitsOfKindSizeAndCount) {
  expectRefused(adding("x", "video/mp4"), "只能添加图片");
  EXPECT_NO_THROW(add(QByteArray(kMaxStickerBytes, 'a')));
  expectRefused(adding(QByteArray(kMaxStickerBytes + 1, 'a'), "image/png"),
                "表情不能超过 5MB");

  // Starts at 1 because the largest allowed picture was added above; with it the list holds
  // exactly kMaxStickers entries.
  for (int i = 1; i < kMaxStickers; ++i) account->stickers.append({QStringLiteral("st_%1").arg(i), "image/png", QString::number(i)});
  expectRefused(adding("new", "image/png"),
                "最多添加 300 个表情");
  EXPECT_NO_THROW(add(QByteArray(kMaxStickerBytes, 'a'))) << "a sticker already there may be added again";
}

// Five stickers have the indexes 0 to 4, so a target of 99 becomes 4 and the third one ends up
// last. A source of 7 does not exist and 4 to 4 changes nothing; neither may notify.
TEST_F(StickerServiceTest, MoveClampsItsTarget) {
  for (const char* picture : {"a", "b", "c", "d", "e"}) {
    add(picture);
    clock.advance(1);
  }
  const QString third = ids()[2];
  await(stickers.move(account, 2, 99));
  EXPECT_EQ(ids().back(), third);
  const int before = notified;
  await(stickers.move(account, 7, 0));
  await(stickers.move(account, 4, 4));
  EXPECT_EQ(notified, before) << "nothing moved, nothing saved";
}

TEST_F(StickerServiceTest, RemoveDeletesFilesAndCachedBytes) {
  const models::StickerItem kept = add("keep");
  clock.advance(1);
  const models::StickerItem gone = add("gone");
  await(stickers.remove(account, {gone.id}));
  EXPECT_EQ(ids(), QStringList{kept.id});
  EXPECT_EQ(files(), QStringList{kept.id});
  // The removed item's record is still at hand here, but its bytes must be found neither on disk
  // nor in memory.
  EXPECT_FALSE(await(stickers.bytes(account, gone)));
}

TEST_F(StickerServiceTest, AnUnreadableListIsNeverOverwritten) {
  add("a");
  const QStringList before = ids();
  // Damage every sealed side file of the account.
  QDir identity(store.identityDir(master.id));
  // The damage comes after a successful add, so the list in memory is good while load() cannot
  // read the saved one. entryInfoList() does not go down into subfolders.
  for (const QFileInfo& file : identity.entryInfoList(QDir::Files)) {
    QFile damaged(file.filePath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("broken");
  }
  await(stickers.load(account));
  EXPECT_EQ(ids(), before) << "the list stays as it was";
  const QString refusal = QStringLiteral("表情读取失败，暂时不能修改");
  expectRefused(adding("b", "image/png"), refusal);
  expectRefused(stickers.move(account, 0, 1), refusal);
  expectRefused(stickers.remove(account, {before.front()}), refusal);
  EXPECT_EQ(ids(), before);
  EXPECT_EQ(files().size(), 1) << "a refused add leaves no file";
}

// Of the three records the second has a number for an id and is skipped. The first has a file but
// no hash, the third a hash but no file, and both stay in the list. The st_9_stray file belongs to
// no record, so loading deletes it.
TEST_F(StickerServiceTest, RecordsWithoutHashLoadAndUntrackedFilesGo) {
  const models::Json stored{{"items",
                             {{{"id", "st_1_old"}, {"mime", "image/gif"}},
                              {{"id", 7}, {"mime", "image/png"}},
                              {{"id", "st_2_new"}, {"mime", "image/png"}, {"hash", "ab"}}}}};
  await(store.saveSideFile(SideFile::stickers, master.id, account->keys.uid, master.localKey, stored));
  await(store.saveItemFile(ItemFolder::stickers, master.id, account->keys.uid, "st_1_old", master.localKey, "gif"));
  await(store.saveItemFile(ItemFolder::stickers, master.id, account->keys.uid, "st_9_stray", master.localKey, "x"));
  await(stickers.load(account));
  EXPECT_EQ(ids(), (QStringList{"st_1_old", "st_2_new"})) << "the malformed record is skipped";
  EXPECT_EQ(account->stickers.front().hash, "");
  EXPECT_TRUE(account->stickers.front().animated());
  EXPECT_EQ(files(), QStringList{"st_1_old"});

  // These are the very bytes stored for st_1_old, yet they become a third sticker, since that
  // record has no hash to compare.
  add("gif");
  EXPECT_EQ(account->stickers.size(), 3) << "an empty hash never matches a picture";
}

}  // namespace
}  // namespace velaro::app::media
