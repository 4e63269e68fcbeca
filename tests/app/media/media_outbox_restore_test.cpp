/*
 * Takes outbox entries through restarts, restores and a dropped account, and checks what is
 * brought back, deleted or left alone. A test queues files or writes the saved list itself, then
 * compares the entries in memory, that list and the files on disk, which have to agree. Where an
 * entry must stay unfinished the host holds its uploads, and finish() ends one with or without an
 * error.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "network/transport_errors.h"
#include "outbox_fixture.h"
#include "store/private_temp.h"

namespace velaro::app::media::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

TEST_F(OutboxTest, AFailedUploadIsRestoredAfterARestartAndSentOnRetry) {
  host_.holdUploads = true;
  const FriendTarget target{friend_, QStringLiteral("notice-1"), QStringLiteral("reply-1")};
  await(outbox_->enqueue(account_, target, {onDisk("report.pdf", "application/pdf", "%PDF-1.7 body")}, 0, true));
  spinUntil([&] { return host_.uploads.size() == 1; });
  host_.finish(0, std::make_exception_ptr(SocketException(QStringLiteral("connection refused"))));
  settle();
  const QList<models::Json> before = savedList();
  ASSERT_EQ(before.size(), 1);

  // The checks below count on a fresh start here: no recorded uploads, and no hold, as the retried
  // upload leads to a send without a call of finish().
  restart();
  await(outbox_->restore(account_));
  await(outbox_->restore(account_));
  const QList<OutboxItem> restored = outbox_->itemsFor(convOf(target));
  ASSERT_EQ(restored.size(), 1) << "a second restore adds nothing";
  EXPECT_EQ(restored[0].state, OutboxState::failed);
  EXPECT_EQ(restored[0].error, "");
  EXPECT_EQ(savedList(), before) << "fk, sha and the rest read back as saved";

  outbox_->retryNetworkFailures();
  settle();
  EXPECT_TRUE(host_.uploads.empty()) << "a restored entry waits for the user";

  outbox_->retry(restored[0].id);
  settle();
  ASSERT_EQ(host_.uploads.size(), 1u);
  EXPECT_TRUE(host_.uploads[0]->encrypted);
  ASSERT_EQ(host_.sends.size(), 1u);
  EXPECT_EQ(host_.sends[0].reply, "reply-1");
  EXPECT_TRUE(host_.sends[0].pin);
  EXPECT_TRUE(savedList().isEmpty());
}

TEST_F(OutboxTest, RestoreDropsEntriesOfGoneFriendsAndLeftoverFiles) {
  host_.holdUploads = true;
  const auto leaving = addFriend(QStringLiteral("leaving-sid"));
  const FriendTarget stays{friend_, {}, {}};
  await(outbox_->enqueue(account_, stays, {inMemory("a.txt", "text/plain", "a")}, 0, false));
  await(outbox_->enqueue(account_, FriendTarget{leaving, {}, {}}, {inMemory("b.txt", "text/plain", "b")}, 0, false));
  ASSERT_EQ(outboxFiles().size(), 2);
  QFile stray(outboxDir() + "/left-behind.bin");
  ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
  stray.close();

  restart();
  // The friend goes between saving and restoring, so the stored list still names a target the
  // account no longer has.
  account_->friends.removeAll(leaving);
  await(outbox_->restore(account_));
  ASSERT_EQ(outbox_->itemsFor(convOf(stays)).size(), 1);
  EXPECT_EQ(outboxFiles().size(), 1) << "the gone friend's copy and the stray file are deleted";
  EXPECT_EQ(savedList().size(), 1) << "the list is saved again without the gone entry";
}

TEST_F(OutboxTest, RestoreReadsWhatItsOwnSaveDidNotWrite) {
  const QString copy = QStringLiteral("0190-entry.txt");
  QFile file(outboxDir() + "/" + copy);
  await(store_.saveItemFile(ItemFolder::outbox, master_->id, account_->keys.uid, copy, master_->localKey, "hi"));
  // Written by hand and not by the outbox: it has no file key and no hash, and aspect is the
  // integer 1, which must still read back as 1.0. The size matches the two bytes of the copy saved
  // above.
  const models::Json saved{{"id", "0190-entry"},
                           {"target", {{"kind", "friend"}, {"id", "friend-sid"}}},
                           {"name", "entry.txt"},
                           {"mime", "text/plain"},
                           {"size", 2},
                           {"file", copy.toStdString()},
                           {"aspect", 1}};
  await(store_.saveOutbox(master_->id, account_->keys.uid, master_->localKey, {saved}));
  await(outbox_->restore(account_));
  const QList<OutboxItem> items = outbox_->itemsFor(convOf(FriendTarget{friend_, {}, {}}));
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0].aspect, 1.0);
  outbox_->retry(items[0].id);
  settle();
  ASSERT_EQ(host_.uploads.size(), 1u);
  EXPECT_FALSE(host_.uploads[0]->encrypted) << "a sealed copy without a file key is uploaded from memory";
  EXPECT_EQ(host_.uploads[0]->bytes, "hi");
  EXPECT_EQ(host_.sends.size(), 1u);
}

TEST_F(OutboxTest, AnUnreadableListIsLeftAsItIs) {
  await(outbox_->enqueue(account_, FriendTarget{friend_, {}, {}}, {inMemory("a.txt", "text/plain", "a")}, 0, false));
  host_.holdUploads = true;
  restart();
  // Opening for writing truncates the sealed list, so restore() meets bytes it cannot decrypt. It
  // then cannot tell which files still belong to an entry, and deleting kept.bin could lose one
  // that was waiting to be sent.
  QFile list(outboxDir() + "/list.bin");
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("not sealed");
  list.close();
  QFile leftover(outboxDir() + "/kept.bin");
  ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
  leftover.close();

  await(outbox_->restore(account_));
  EXPECT_TRUE(QFile::exists(leftover.fileName())) << "nothing is deleted on a guess";
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  EXPECT_EQ(list.readAll(), "not sealed");
}

TEST_F(OutboxTest, TheFirstRestoreClearsThePlaintextFolderOfTheLastRun) {
  const QString temp = appTempDirectoryPath() + "/outbox";
  ASSERT_TRUE(QDir().mkpath(temp));
  QFile plain(temp + "/0190.png");
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  await(outbox_->restore(account_));
  // The whole folder has to go, not just the one file, since what lies in it is not encrypted.
  EXPECT_FALSE(QFile::exists(temp));
}

TEST_F(OutboxTest, ADroppedAccountLosesItsFolderAndIsNeverSavedAgain) {
  host_.holdUploads = true;
  const FriendTarget target{friend_, {}, {}};
  await(outbox_->enqueue(account_, target, {inMemory("a.txt", "text/plain", "a")}, 0, false));
  spinUntil([&] { return host_.uploads.size() == 1; });
  outbox_->dropAccount(*account_);
  EXPECT_TRUE(outbox_->itemsFor(convOf(target)).isEmpty());
  // The upload ends only after the account was dropped; this late result must neither send a
  // message nor bring the folder back.
  host_.finish(0);
  settle();
  EXPECT_TRUE(host_.sends.empty());
  EXPECT_FALSE(QFile::exists(outboxDir()));

  // The account object outlives the drop, so a caller that still holds it can go on queueing; that
  // must not write a list for it again.
  await(outbox_->enqueue(account_, target, {inMemory("b.txt", "text/plain", "b")}, 0, false));
  EXPECT_FALSE(QFile::exists(outboxDir() + "/list.bin"));
}

}  // namespace
}  // namespace velaro::app::media::testing
