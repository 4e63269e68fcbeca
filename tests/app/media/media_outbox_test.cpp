/*
 * Drives the persistent outbox from enqueue to send and checks what the recording host was asked
 * to do, and what is left in the queue and on disk. The first two tests need no fixture: they
 * check the extension given to a copy and the conversion of targets to keys and JSON. The others
 * enqueue picked files and either let uploads end at once or hold them, wait for a known number to
 * start, and release them by index with finish(). settle() then runs the event loop until the
 * outbox is idle, so held uploads must be released before it. Only after that are sends, remaining
 * entries and copies compared.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "network/transport_errors.h"
#include "outbox_fixture.h"
#include "runtime/errors.h"
#include "store/file_error.h"
#include "store/private_temp.h"

namespace velaro::app::media::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// Reduces the recorded sends to their names, so that one comparison checks both their order and
// their number.
std::vector<QString> namesOf(const std::vector<SendCall>& sends) {
  std::vector<QString> names;
  for (const SendCall& send : sends) names.push_back(send.name);
  return names;
}

// The extension is what follows the last dot, so archive.tar.gz gives .gz and .hidden counts as an
// extension as a whole. An extension that is too long, empty or holds a character such as a dash
// is dropped, not shortened: the eleven letters of verylongext give an empty string.
TEST(OutboxCopyName, KeepsOnlyShortAlphanumericExtensionsLowerCased) {
  const std::vector<std::pair<QString, QString>> cases = {
      {"photo.JPEG", ".jpeg"}, {"data.verylongext", ""}, {"archive.tar.gz", ".gz"}, {"noext", ""},
      {"trailing.", ""},       {"odd.ex-t", ""},          {".hidden", ".hidden"},    {"clip.mp4", ".mp4"},
  };
  for (const auto& [name, extension] : cases) EXPECT_EQ(copyExtension(name), extension) << name.toStdString();
}

// A saved entry must find its conversation again after a restart. The key is therefore compared
// before and after the trip through JSON, with the friend, group and broadcast looked up again in
// the account.
TEST(OutboxTargets, NameTheirConversationAndReadBackFromTheSavedForm) {
  models::MasterAccount master(QStringLiteral("m"), SecretBytes::copyOf(QByteArray(32, 'k')));
  SubAccountKeys keys;
  keys.uid = QStringLiteral("u1");
  models::SubAccount account(std::move(keys), master);
  auto contact = std::make_shared<models::Friend>(QStringLiteral("S1"));
  auto group = std::make_shared<models::Group>(QStringLiteral("G1"), 0, QByteArray());
  account.friends.append(contact);
  account.groups.append(group);
  account.broadcasts.append(models::Broadcast{QStringLiteral("B1")});

  // The key is the account's uid, a slash, a letter for the kind and the id. A friend target with
  // its second field set gets its own conversation: S1 with N7 becomes u1/n:S1:N7, apart from
  // u1/f:S1.
  const std::vector<std::pair<OutboxTarget, QString>> cases = {
      {FriendTarget{contact, {}, QStringLiteral("r")}, "u1/f:S1"},
      {FriendTarget{contact, QStringLiteral("N7"), {}}, "u1/n:S1:N7"},
      {GroupTarget{group, QStringLiteral("r")}, "u1/g:G1"},
      {BroadcastTarget{account.broadcasts.front()}, "u1/b:B1"},
  };
  for (const auto& [target, key] : cases) {
    EXPECT_EQ(convKey(target, account), key);
    const std::optional<OutboxTarget> back = targetFromJson(account, targetToJson(target));
    ASSERT_TRUE(back) << key.toStdString();
    EXPECT_EQ(convKey(*back, account), key);
    EXPECT_EQ(replyIdOf(*back), QString()) << "the entry carries the reply, not the target";
  }
  // S9 was never added to the account, so its saved target has nothing to resolve to. The next
  // check uses an id that does exist with a kind that is not known, which shows that the id alone
  // is not enough.
  const models::Json gone = targetToJson(FriendTarget{std::make_shared<models::Friend>(QStringLiteral("S9"))});
  EXPECT_FALSE(targetFromJson(account, gone));
  EXPECT_FALSE(targetFromJson(account, models::Json{{"kind", "moment"}, {"id", "S1"}}));
}

// Enqueues three files with a reply and a pin, once without burning and once with a burn time of
// 30. The reply must go out once, and the pin must wait for the last file.
TEST_F(OutboxTest, OnlyTheFirstFileCarriesTheReplyAndOnlyTheLastThePinUnlessItBurns) {
  host_.holdUploads = true;
  for (const qint64 burn : {0, 30}) {
    // Both rounds share one host and one outbox. Without clearing, the indexes used below would
    // still point at the calls of the first round.
    host_.sends.clear();
    host_.uploads.clear();
    const FriendTarget target{friend_, {}, QStringLiteral("reply-1")};
    QList<PickedMedia> files;
    for (const char* name : {"a.png", "b.png", "c.png"}) files.append(inMemory(name, "image/png", pngOf(40, 20)));
    await(outbox_->enqueue(account_, target, files, burn, true));
    const QList<OutboxItem> pending = outbox_->itemsFor(convOf(target));
    ASSERT_EQ(pending.size(), 3);
    for (const OutboxItem& item : pending) {
      // An entry that burns shows no thumbnail in the queue. Without burning, the 40 by 20 image
      // gives an aspect of 40 / 20 = 2.0.
      EXPECT_EQ(item.thumb.isEmpty(), burn > 0) << "burn " << burn;
      EXPECT_EQ(item.burn, burn > 0);
      if (burn == 0) {
        EXPECT_EQ(item.aspect, 2.0);
      }
    }
    spinUntil([&] { return host_.uploads.size() == 2; });
    // Two uploads run at first, so the third is recorded only once an earlier one has ended.
    // Waiting for index i to exist keeps finish(i) within range.
    for (std::size_t i = 0; i < 3; ++i) {
      spinUntil([&] { return host_.uploads.size() > i; });
      host_.finish(i);
    }
    settle();
    ASSERT_EQ(namesOf(host_.sends), (std::vector<QString>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(host_.sends[0].reply, "reply-1");
    EXPECT_EQ(host_.sends[1].reply, "");
    EXPECT_EQ(host_.sends[2].reply, "");
    EXPECT_FALSE(host_.sends[0].pin);
    EXPECT_FALSE(host_.sends[1].pin);
    EXPECT_EQ(host_.sends[2].pin, burn == 0);
    EXPECT_TRUE(outbox_->itemsFor(convOf(target)).isEmpty());
  }
}

// Uploads may end in a different order from the one in which they began, but messages must appear
// as picked. Five files are enough to see both the limit of two and the refilling of a freed slot.
TEST_F(OutboxTest, SendsKeepPickOrderWhileAtMostTwoUploadsRun) {
  host_.holdUploads = true;
  const FriendTarget target{friend_, {}, {}};
  QList<PickedMedia> files;
  for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}) files.append(inMemory(name, "text/plain", "x"));
  await(outbox_->enqueue(account_, target, files, 0, false));
  spinUntil([&] { return host_.uploads.size() == 2; });
  EXPECT_EQ(host_.uploads[0]->name, "1.txt");
  EXPECT_EQ(host_.uploads[1]->name, "2.txt");

  // Ending the second upload first frees a slot, so 3.txt starts, yet nothing is sent because
  // 1.txt is still under way.
  host_.finish(1);
  spinUntil([&] { return host_.uploads.size() == 3; });
  EXPECT_EQ(host_.uploads[2]->name, "3.txt");
  EXPECT_TRUE(host_.sends.empty()) << "the second waits for the first to be sent";

  // Now both finished files go out in pick order, and the slot freed by 1.txt goes to 4.txt. The
  // front entry is then 3.txt, whose upload is still held.
  host_.finish(0);
  spinUntil([&] { return host_.sends.size() == 2; });
  EXPECT_EQ(namesOf(host_.sends), (std::vector<QString>{"1.txt", "2.txt"}));
  spinUntil([&] { return host_.uploads.size() == 4; });
  EXPECT_EQ(host_.uploads[3]->name, "4.txt");
  EXPECT_EQ(outbox_->itemsFor(convOf(target)).front().state, OutboxState::uploading);
}

TEST_F(OutboxTest, AFailedEntryDoesNotHoldUpTheOnesBehindIt) {
  host_.holdUploads = true;
  const FriendTarget target{friend_, {}, {}};
  await(outbox_->enqueue(account_, target, {inMemory("a.txt", "text/plain", "a"), inMemory("b.txt", "text/plain", "b")},
                         0, false));
  spinUntil([&] { return host_.uploads.size() == 2; });
  // The upload of a.txt fails while b.txt is waiting behind it. The text of the StateError becomes
  // the error shown on the entry, which stays in the queue as failed.
  host_.finish(0, std::make_exception_ptr(StateError(QStringLiteral("relay says no"))));
  host_.finish(1);
  spinUntil([&] { return host_.sends.size() == 1; });
  EXPECT_EQ(host_.sends[0].name, "b.txt");
  const QList<OutboxItem> left = outbox_->itemsFor(convOf(target));
  ASSERT_EQ(left.size(), 1);
  EXPECT_EQ(left[0].state, OutboxState::failed);
  EXPECT_EQ(left[0].error, "relay says no");
}

// Upload and send are separate steps, and a retry takes up the work at the step that failed. The
// host throws before recording a send, so the name list at the end holds only the successful
// attempt.
TEST_F(OutboxTest, ASendThatFailsAfterTheUploadIsRetriedWithoutUploadingAgain) {
  host_.sendFailures.push_back(std::make_exception_ptr(StateError(QStringLiteral("对方的密钥还没到"))));
  const FriendTarget target{friend_, {}, {}};
  await(outbox_->enqueue(account_, target, {inMemory("a.txt", "text/plain", "a")}, 0, false));
  settle();
  ASSERT_EQ(host_.uploads.size(), 1u);
  const OutboxItem failed = outbox_->itemsFor(convOf(target)).front();
  EXPECT_EQ(failed.state, OutboxState::failed);
  EXPECT_EQ(failed.error, "对方的密钥还没到");

  // The queue of failures is now empty, so this send goes through. The upload count staying at 1
  // shows that the result of the first upload was kept.
  outbox_->retry(failed.id);
  settle();
  EXPECT_EQ(host_.uploads.size(), 1u);
  EXPECT_EQ(namesOf(host_.sends), std::vector<QString>{"a.txt"});
}

TEST_F(OutboxTest, RetryLeavesEntriesThatHaveNotFailedAlone) {
  host_.holdUploads = true;
  const FriendTarget target{friend_, {}, {}};
  await(outbox_->enqueue(account_, target, {inMemory("a.txt", "text/plain", "a")}, 0, false));
  spinUntil([&] { return host_.uploads.size() == 1; });
  // The entry is still uploading here, so the retry must do nothing. Had it started the work
  // afresh, a second upload or a second send would be counted below.
  outbox_->retry(outbox_->itemsFor(convOf(target)).front().id);
  host_.finish(0);
  settle();
  EXPECT_EQ(host_.uploads.size(), 1u);
  EXPECT_EQ(host_.sends.size(), 1u);
}

TEST_F(OutboxTest, ACopyThatFailsIsRetriedFromThePickedFile) {
  int reads = 0;
  PickedMedia flaky = inMemory("note.txt", "text/plain", {});
  // Replaces the reader so that the first read throws and the second gives the content. The
  // counter is captured by reference and lives as long as the test.
  flaky.read = [&reads]() -> QCoro::Task<QByteArray> {
    if (++reads == 1) throw FileError(QStringLiteral("read"), QStringLiteral("/picked/note.txt"), "gone for now");
    co_return QByteArray("hello");
  };
  const FriendTarget target{friend_, {}, {}};
  // The await itself does not throw when the copy cannot be made. The failure is reported through
  // the entry's state instead.
  await(outbox_->enqueue(account_, target, {flaky}, 0, false));
  settle();
  OutboxItem item = outbox_->itemsFor(convOf(target)).front();
  EXPECT_EQ(item.state, OutboxState::failed);
  EXPECT_TRUE(host_.uploads.empty());
  EXPECT_TRUE(outboxFiles().isEmpty());
  EXPECT_TRUE(savedList().isEmpty()) << "an entry without a copy is not saved";

  outbox_->retry(item.id);
  settle();
  ASSERT_EQ(host_.uploads.size(), 1u);
  // The bytes field is filled only by uploadMedia, so this also shows that a file picked from
  // memory is uploaded from memory.
  EXPECT_EQ(host_.uploads[0]->bytes, "hello");
  EXPECT_EQ(host_.sends.size(), 1u);
}

TEST_F(OutboxTest, AFileOverTheLimitFailsAtTheCopy) {
  PickedMedia big = onDisk("big.bin", "application/octet-stream", "x");
  // 200 * 1024 * 1024 is 209'715'200, so this is one byte over the limit. Resizing gives the file
  // its real length without the test having to write that much data, and the size field is set to
  // match.
  ASSERT_TRUE(QFile::resize(big.path, 209'715'201));
  big.size = 209'715'201;
  int reads = 0;
  // Counts reads only; its empty result would pass for a small file if the outbox ever fell back
  // to it.
  big.read = [&reads]() -> QCoro::Task<QByteArray> {
    ++reads;
    co_return QByteArray();
  };
  const FriendTarget target{friend_, {}, {}};
  await(outbox_->enqueue(account_, target, {big}, 0, false));
  settle();
  const OutboxItem item = outbox_->itemsFor(convOf(target)).front();
  EXPECT_EQ(item.state, OutboxState::failed);
  EXPECT_EQ(item.error, "文件不能超过 200 MB");
  EXPECT_TRUE(outboxFiles().isEmpty());

  outbox_->retry(item.id);
  settle();
  EXPECT_EQ(reads, 0) << "a retry does not read a file it must refuse";
  EXPECT_EQ(outbox_->itemsFor(convOf(target)).front().error, "文件不能超过 200 MB");
}

// Follows a picked image through its encrypted copy, the temporary plaintext for the thumbnail and
// the cached blob. The upload is held because the copy and the plaintext exist in these places
// only while it runs.
TEST_F(OutboxTest, AFileOnDiskIsUploadedFromItsEncryptedCopyAndTheCopyBecomesTheCachedBlob) {
  const QByteArray image = pngOf(30, 30);
  const FriendTarget target{friend_, {}, {}};
  host_.holdUploads = true;
  await(outbox_->enqueue(account_, target, {onDisk("shot.PNG", "image/png", image)}, 0, false));
  spinUntil([&] { return host_.uploads.size() == 1; });
  // The call is owned by a shared pointer in the host, so this reference stays valid after the
  // upload ends and its paths can still be checked.
  const UploadCall& call = *host_.uploads[0];
  EXPECT_TRUE(call.encrypted);
  EXPECT_TRUE(call.ctPath.startsWith(outboxDir()));
  EXPECT_TRUE(call.ctPath.endsWith(".png"));
  QFile copy(call.ctPath);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  // Looks for the start of the image in the stored copy; finding it would mean that plaintext had
  // been written to the data folder.
  EXPECT_FALSE(copy.readAll().contains(image.mid(0, 64))) << "the copy is ciphertext";
  EXPECT_EQ(call.sourceBytes, image) << "the thumbnail source is the plaintext";
  EXPECT_TRUE(call.sourcePath.startsWith(appTempDirectoryPath() + u'/')) << "plaintext stays off the data folder";
  // Masks the folder's permissions down to reading by group or others and entering by others, and
  // expects none of these to be set.
  EXPECT_EQ(QFileInfo(QFileInfo(call.sourcePath).path()).permissions() &
                (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
            QFile::Permissions())
      << "plaintext lies only in a folder of the user's own";
  // Qt reports the rights of the current user as well as those of the owner. The user bits are
  // masked out so that exactly read and write for the owner must remain.
  EXPECT_EQ(QFileInfo(call.sourcePath).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
            QFile::ReadOwner | QFile::WriteOwner);
  // The host reports 1 of 4 bytes for an encrypted upload, which the entry shows as 1 / 4 = 0.25.
  EXPECT_EQ(outbox_->itemsFor(convOf(target)).front().progress, 0.25);

  host_.finish(0);
  settle();
  // Once sent, the plaintext is gone and the outbox folder holds no copy, while the store has a
  // blob under the URL that was sent.
  EXPECT_FALSE(QFile::exists(call.sourcePath));
  EXPECT_TRUE(outboxFiles().isEmpty());
  ASSERT_EQ(host_.sends.size(), 1u);
  EXPECT_TRUE(await(store_.hasBlob(master_->id, host_.sends[0].url))) << "the sender opens its own file from the cache";
}

// Writing out plaintext just for a thumbnail would go against burning, so the host gets neither a
// source path nor a request for one.
TEST_F(OutboxTest, AnImageThatBurnsIsNotDecryptedForAThumbnail) {
  const FriendTarget target{friend_, {}, {}};
  await(outbox_->enqueue(account_, target, {onDisk("shot.png", "image/png", pngOf(8, 8))}, 10, false));
  settle();
  ASSERT_EQ(host_.uploads.size(), 1u);
  EXPECT_TRUE(host_.uploads[0]->sourcePath.isEmpty());
  EXPECT_FALSE(host_.uploads[0]->thumbnail);
}

TEST_F(OutboxTest, RemovingAnEntryDuringItsUploadSendsNothingAndDeletesTheCopy) {
  host_.holdUploads = true;
  const FriendTarget target{friend_, {}, {}};
  await(outbox_->enqueue(account_, target, {onDisk("doc.pdf", "application/pdf", "%PDF")}, 0, false));
  spinUntil([&] { return host_.uploads.size() == 1; });
  // The test for cancellation must have been passed along before it can be called. It has to
  // answer false until the entry is removed.
  ASSERT_TRUE(host_.uploads[0]->cancelled);
  EXPECT_FALSE(host_.uploads[0]->cancelled());

  outbox_->remove(outbox_->itemsFor(convOf(target)).front().id);
  EXPECT_TRUE(host_.uploads[0]->cancelled()) << "the upload stops at its next slice";
  // The recording host does not look at the cancel test itself, so the upload is released here and
  // succeeds. Even then the removed entry must not be sent.
  host_.finish(0);
  settle();
  EXPECT_TRUE(host_.sends.empty());
  EXPECT_TRUE(outboxFiles().isEmpty());
  EXPECT_TRUE(savedList().isEmpty());
}

// A SocketException counts as a network failure and is worth another try once the connection is
// back. A StateError is a refusal that the same attempt would meet again, so that entry waits for
// the user.
TEST_F(OutboxTest, OnlyNetworkFailuresAreRetriedOnResume) {
  host_.holdUploads = true;
  const FriendTarget target{friend_, {}, {}};
  await(outbox_->enqueue(account_, target,
                         {inMemory("net.txt", "text/plain", "n"), inMemory("refused.txt", "text/plain", "r")}, 0, false));
  spinUntil([&] { return host_.uploads.size() == 2; });
  host_.finish(0, std::make_exception_ptr(SocketException(QStringLiteral("connection refused"))));
  host_.finish(1, std::make_exception_ptr(StateError(QStringLiteral("账号还没有注册到中继"))));
  settle();
  // Lets the upload started by the retry end at once; otherwise it would be held and settle()
  // would wait for it.
  host_.holdUploads = false;
  outbox_->retryNetworkFailures();
  settle();
  EXPECT_EQ(namesOf(host_.sends), std::vector<QString>{"net.txt"});
  EXPECT_EQ(outbox_->itemsFor(convOf(target)).size(), 1);
}

// The refusal comes before the upload, so the host sees no call and the entry keeps the reason as
// its error.
TEST_F(OutboxTest, ADemoFriendIsNeverSentAFile) {
  friend_->demo = true;
  const FriendTarget target{friend_, {}, {}};
  await(outbox_->enqueue(account_, target, {inMemory("a.txt", "text/plain", "a")}, 0, false));
  settle();
  EXPECT_TRUE(host_.uploads.empty());
  EXPECT_EQ(outbox_->itemsFor(convOf(target)).front().error, "离线模式不能发送文件");
}

TEST_F(OutboxTest, GroupAndBroadcastEntriesGoThroughTheirOwnSends) {
  auto group = std::make_shared<models::Group>(QStringLiteral("G1"), 0, QByteArray());
  account_->groups.append(group);
  const GroupTarget toGroup{group, QStringLiteral("r1")};
  await(outbox_->enqueue(account_, toGroup, {inMemory("g.txt", "text/plain", "g")}, 0, true));
  settle();
  // Pinning in a group is a call of its own, made after the send with the message id that the send
  // returned. The host builds that id from the file name, so g.txt is pinned as message-g.txt.
  ASSERT_EQ(host_.sends.size(), 2u);
  EXPECT_EQ(host_.sends[0].kind, "group");
  EXPECT_EQ(host_.sends[0].reply, "r1");
  EXPECT_EQ(host_.sends[1].kind, "pin");
  EXPECT_EQ(host_.sends[1].name, "message-g.txt");

  host_.sends.clear();
  // The host now answers a group send with no message id. The entry leaves the queue without an
  // error, and as there is no id there is nothing to pin.
  host_.groupGone = true;
  await(outbox_->enqueue(account_, toGroup, {inMemory("h.txt", "text/plain", "h")}, 0, true));
  settle();
  EXPECT_TRUE(host_.sends.empty()) << "no message, no pin";
  EXPECT_TRUE(outbox_->itemsFor(convOf(toGroup)).isEmpty());

  account_->broadcasts.append(models::Broadcast{QStringLiteral("B1")});
  const BroadcastTarget toList{account_->broadcasts.front()};
  // For a broadcast the pin travels with the send itself, so one call is recorded and not two.
  await(outbox_->enqueue(account_, toList, {inMemory("b.txt", "text/plain", "b")}, 0, true));
  settle();
  ASSERT_EQ(host_.sends.size(), 1u);
  EXPECT_EQ(host_.sends[0].kind, "broadcast");
  EXPECT_TRUE(host_.sends[0].pin);
  EXPECT_TRUE(outbox_->itemsFor(convOf(toList)).isEmpty());
}

}  // namespace
}  // namespace velaro::app::media::testing
