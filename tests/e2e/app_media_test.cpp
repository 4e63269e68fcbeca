/*
 * Sends attachments from one person to another and compares what is opened with the bytes that
 * were sent. Two ways lead out: sendFile with bytes in memory, and sendPicked, which queues a file
 * in the media outbox and waits until the queue for that conversation is empty. On the other side
 * arrived waits for the message and returns its MediaInfo, the handle for opening, cache checks
 * and finding the relay's copy. The restart tests interrupt an upload, then fetch account, target
 * and key again from the new state before they retry the restored item.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <filesystem>
#include <fstream>

#include "app_chat_e2e.h"
#include "media/background_transfers.h"
#include "media/blob_errors.h"
#include "media/blob_urls.h"
#include "media/outbox_target.h"
#include "media/media_outbox.h"
#include "store/private_temp.h"
#include "test_image.h"
#include "test_video.h"

// Attachments between two application states through the real relay: sent
// from memory and through the media outbox, arriving, opened, handed to the
// system's opener and cached; refused when the relay's copy was changed,
// gone when it expired; and an outbox upload that failed, or was cut off
// by the end of the process, going out after a restart.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using models::Message;

// The same size gives the same bytes, so the expected content can be made anew at will. Positions
// 0, 1, 8 and 9 give 0, 31, 248 and 28. Without i / 977 the run would repeat every 251 bytes; the
// term shifts it by one each 977 bytes, so that it comes round only after 977 * 251 = 245227 and
// misplaced blocks are likelier to show.
QByteArray patterned(qsizetype size) {
  QByteArray bytes(size, '\0');
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + i / 977) % 251);
  return bytes;
}

// A file that cannot be opened reads as empty, so comparing it with non-empty content fails.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class AppMediaTest : public AppChatE2E {
 protected:
  // The system opener that the receiving side hands its files to.
  std::function<AppServices()> recordingOpener() {
    return [this] {
      AppServices services;
      services.fileOpener = [this](QString path, std::optional<QString>) -> QCoro::Task<media::OpenResult> {
        // Keeps the content and not the path, since the file may be gone by the time the test
        // looks.
        handedOn_.push_back(readFile(path));
        co_return media::OpenResult{};
      };
      return services;
    };
  }

  QString onDisk(const QString& name, const QByteArray& bytes) {
    const QString path = files_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The QFile closes when it goes out of scope on return, so the bytes are written out before
    // the caller uses the path.
    file.write(bytes);
    return path;
  }

  // A PDF picked from disk.
  media::PickedMedia pickedPdf(const QString& name, const QByteArray& bytes) {
    const QString path = onDisk(name, bytes);
    return media::PickedMedia{name, QStringLiteral("application/pdf"), bytes.size(), path, {}};
  }

  // Picked from disk and sent through the outbox; the id of the sent message.
  QString sendPicked(Person& from, const Person& to, const QString& path, const QString& mime) {
    const media::FriendTarget target{friendOf(from, to.sid()), {}, {}};
    const QString key = media::convKey(target, *from.account);
    const media::PickedMedia picked{QFileInfo(path).fileName(), mime, QFileInfo(path).size(), path, {}};
    // Compared with the last id afterwards, so that an outbox emptied without a new message does
    // not pass off an older one as sent.
    const QString before = lastId(from, to.sid());
    await(from.state().sendMediaBatch(from.account, target, {picked}, false));
    // sendMediaBatch can return before the upload is through; the item leaves the outbox once it
    // has gone out. A failed item stays there, so it makes this wait run out.
    EXPECT_TRUE(waitFor([&] { return from.state().outbox().itemsFor(key).isEmpty(); }));
    const QString sent = lastId(from, to.sid());
    EXPECT_NE(sent, before);
    return sent;
  }

  // The attachment of the message once it arrived at the person.
  MediaInfo arrived(const Person& person, const Person& from, const QString& id) {
    EXPECT_TRUE(arrives(person, from.sid(), id, [](const Message& m) { return m.media().has_value(); }));
    const Message* message = find(person, from.sid(), id);
    // An empty MediaInfo after a timeout lets the caller's checks fail instead of dereferencing
    // null.
    return message && message->media() ? *message->media() : MediaInfo();
  }

  bool cached(const Person& person, const MediaInfo& media) {
    return await(person.state().hasMedia(person.account, media));
  }

  // The relay's stored copy of the blob.
  std::filesystem::path relayCopy(const MediaInfo& media) const {
    return relay_.data_dir() / "blobs" / blobIdOfUrl(media.url).value_or(QString()).toStdString();
  }

  QTemporaryDir files_;
  std::vector<QByteArray> handedOn_;
};

TEST_F(AppMediaTest, PicturesVideosFilesAndStickersArriveOpenAndAreCached) {
  Person alice = online("alice");
  Person bob = online("bob", recordingOpener());
  befriend(alice, bob);
  const FriendPtr bobAtAlice = friendOf(alice, bob.sid());

  // A picture from memory: bob downloads it once, alice never.
  const QByteArray picture = imageOf(320, 240, "JPG");
  await(alice.state().sendFile(alice.account, bobAtAlice, picture, "image/jpeg", "photo.jpg"));
  ASSERT_EQ(alice.state().lastError(), std::nullopt);
  const QString pictureId = lastId(alice, bob.sid());
  const MediaInfo image = arrived(bob, alice, pictureId);
  EXPECT_EQ(image.kind, "image");
  EXPECT_FALSE(image.thumb.isEmpty());
  EXPECT_TRUE(cached(alice, image)) << "the upload seeded the sender's cache";
  EXPECT_FALSE(cached(bob, image));
  EXPECT_EQ(await(bob.state().openMedia(bob.account, image)), picture);
  EXPECT_TRUE(cached(bob, image));
  EXPECT_EQ(await(alice.state().openMedia(alice.account, image)), picture);

  // A video picked from disk goes through the outbox and is probed.
  const QString videoPath = files_.filePath("clip.mp4");
  writeTestVideo(videoPath, 160, 120, 20, 10);
  const QByteArray video = readFile(videoPath);
  const MediaInfo clip = arrived(bob, alice, sendPicked(alice, bob, videoPath, "video/mp4"));
  EXPECT_EQ(clip.kind, "video");
  EXPECT_GT(clip.duration_ms, 0);
  EXPECT_FALSE(clip.thumb.isEmpty());
  EXPECT_TRUE(cached(alice, clip)) << "the outbox's copy became the sender's cached blob";
  const QString clipFile = await(bob.state().openMediaFile(bob.account, clip));
  EXPECT_EQ(readFile(clipFile), video);

  // A document: decrypted into a private copy and handed to the system.
  const QByteArray document = patterned(700'000);
  const MediaInfo report =
      arrived(bob, alice, sendPicked(alice, bob, onDisk("report.pdf", document), "application/pdf"));
  EXPECT_EQ(report.name, "report.pdf");
  const QString reportFile = await(bob.state().openMediaFile(bob.account, report));
  // Refuses whatever it is asked. The document is handed on all the same, which shows that openAt
  // does not depend on a confirmation for this file.
  const media::ConfirmOpen never = [](media::OpenRisk) -> QCoro::Task<bool> { co_return false; };
  EXPECT_EQ(await(bob.state().fileOpener().openAt(reportFile, report, never)), media::OpenFallback::none);
  ASSERT_EQ(handedOn_.size(), 1U);
  EXPECT_EQ(handedOn_[0], document);
  // Unlike openMediaFile, this returns the blob's own place in the store, where the bytes stay
  // encrypted.
  const QString cacheFile = await(bob.state().cacheMediaFile(bob.account, report));
  EXPECT_EQ(cacheFile, bob.state().store().blobPath(bob.account->master().id, report.url));
  EXPECT_NE(readFile(cacheFile), document) << "the cache holds ciphertext only";

  // A sticker from alice's own list.
  const models::StickerItem item = await(alice.state().stickers().add(alice.account, pngOf(96, 96), "image/png"));
  const std::optional<QByteArray> stickerBytes = await(alice.state().stickers().bytes(alice.account, item));
  ASSERT_TRUE(stickerBytes);
  // A sticker takes the same way as a picture from memory; the flag passed here is what Bob's
  // MediaInfo shows as sticker.
  await(alice.state().sendFile(alice.account, bobAtAlice, *stickerBytes, "image/png", "sticker.png",
                               {.sticker = true}));
  const MediaInfo sticker = arrived(bob, alice, lastId(alice, bob.sid()));
  EXPECT_TRUE(sticker.sticker);
  EXPECT_EQ(await(bob.state().openMedia(bob.account, sticker)), *stickerBytes);
}

TEST_F(AppMediaTest, AChangedRelayCopyIsRefusedAndAnExpiredOneIsGone) {
  Person alice = online("alice");
  Person bob = online("bob");
  befriend(alice, bob);
  const FriendPtr bobAtAlice = friendOf(alice, bob.sid());
  const QByteArray document = patterned(300'000);

  // The same bytes go out twice under two names, so one relay copy can be changed and the other
  // deleted without touching each other.
  await(alice.state().sendFile(alice.account, bobAtAlice, document, "application/zip", "one.zip"));
  const MediaInfo changed = arrived(bob, alice, lastId(alice, bob.sid()));
  await(alice.state().sendFile(alice.account, bobAtAlice, document, "application/zip", "two.zip"));
  const MediaInfo expired = arrived(bob, alice, lastId(alice, bob.sid()));

  {
    // in together with out opens the existing file without truncating it. The end of the block
    // closes the stream, which writes the change out before Bob downloads.
    std::fstream copy(relayCopy(changed), std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(copy);
    // One bit flipped inside the second chunk: a written constant would be
    // the byte already there once in 256 runs.
    copy.seekg(70'000);
    const char original = static_cast<char>(copy.get());
    // get() has moved on to 70001, and a file stream needs a seek between reading and writing.
    copy.seekp(70'000);
    copy.put(static_cast<char>(original ^ 0x01));
  }
  // Other opens, of this run or of other tests, keep their folders there.
  const auto plaintextFolders = [] {
    return QDir(appTempDirectoryPath() + "/media").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  };
  const QStringList foldersBefore = plaintextFolders();
  for (bool inMemory : {true, false}) {
    SCOPED_TRACE(inMemory ? "in memory" : "to a file");
    try {
      if (inMemory) {
        await(bob.state().openMedia(bob.account, changed));
      } else {
        await(bob.state().openMediaFile(bob.account, changed));
      }
      ADD_FAILURE() << "a changed copy opened";
    } catch (const FileTransferException& refusal) {
      // The text shown to the user, saying that the file check failed and the file may have been
      // altered; a new wording in the app has to be matched here.
      EXPECT_EQ(refusal.message(), "文件校验失败，可能已被篡改");
    }
    EXPECT_FALSE(cached(bob, changed)) << "a refused download is not kept";
  }
  EXPECT_EQ(plaintextFolders(), foldersBefore) << "no plaintext is left behind";

  // Deleting the relay's copy stands in for expiry, so the test need not wait; the missing blob
  // shows as BlobExpired, not as the refusal above.
  await(alice.state().fileTransfer().deleteBlob(*alice.account, expired.url));
  EXPECT_THROW(await(bob.state().openMedia(bob.account, expired)), BlobExpired);
  EXPECT_THROW(await(bob.state().openMediaFile(bob.account, expired)), BlobExpired);
  EXPECT_FALSE(cached(bob, expired));
}

TEST_F(AppMediaTest, AnUploadThatFailedIsRetriedFromTheOutboxAfterARestart) {
  Person alice = online("alice");
  Person bob = online("bob");
  befriend(alice, bob);
  const QByteArray document = patterned(400'000);
  const media::PickedMedia picked = pickedPdf("minutes.pdf", document);

  relay_.stop();
  {
    // The block drops target, which holds a contact of the old state, before restart replaces that
    // state.
    const media::FriendTarget target{friendOf(alice, bob.sid()), {}, {}};
    const QString key = media::convKey(target, *alice.account);
    await(alice.state().sendMediaBatch(alice.account, target, {picked}, false));
    ASSERT_TRUE(waitFor([&] {
      const QList<media::OutboxItem> items = alice.state().outbox().itemsFor(key);
      return items.size() == 1 && items[0].state == media::OutboxState::failed;
    }));
  }
  restart(*alice.side);
  // The old account belongs to the state that is gone; the steps below have to use the reloaded
  // one.
  alice.account = alice.state().masters().first()->subs.first();
  // The relay comes back after Alice's state has loaded, and the item is still failed then:
  // sending it again takes the retry below.
  relay_.restart();
  const media::FriendTarget target{friendOf(alice, bob.sid()), {}, {}};
  const QString key = media::convKey(target, *alice.account);
  const QList<media::OutboxItem> restored = alice.state().outbox().itemsFor(key);
  ASSERT_EQ(restored.size(), 1);
  EXPECT_EQ(restored[0].state, media::OutboxState::failed);
  EXPECT_EQ(restored[0].name, "minutes.pdf");

  // Bob's messenger lived through the outage and may be waiting before its next attempt; Alice's
  // is new and connects by itself.
  bob.state().messenger()->retryNow();
  for (const Person* person : {&alice, &bob}) {
    const QString identityId = person->account->master().id;
    ASSERT_TRUE(waitFor([&] { return person->state().messenger()->isConnected(identityId); }));
  }
  alice.state().outbox().retry(restored[0].id);
  ASSERT_TRUE(waitFor([&] { return alice.state().outbox().itemsFor(key).isEmpty(); }));
  const MediaInfo minutes = arrived(bob, alice, lastId(alice, bob.sid()));
  EXPECT_EQ(minutes.name, "minutes.pdf");
  EXPECT_EQ(await(bob.state().openMedia(bob.account, minutes)), document);
  EXPECT_TRUE(cached(alice, minutes));
}

TEST_F(AppMediaTest, AnUploadCutOffByTheShutdownGoesOutOnceAfterTheRestart) {
  Person alice = online("alice");
  Person bob = online("bob");
  befriend(alice, bob);
  const QByteArray document = patterned(300'000);
  const media::PickedMedia picked = pickedPdf("report.pdf", document);
  // Belongs to the messenger of the old state, so control and putArrived are used only up to the
  // restart.
  RelayClient& control = alice.state().messenger()->relay();
  // The relay holds the answer to the upload's PUT far longer than the test runs.
  const nlohmann::json held = {
      {"http", {{{"method", "PUT"}, {"path", "/o/"}, {"action", "delay"}, {"delay_ms", 20'000}}}}};
  // Without the fault armed the upload could finish before the restart, and nothing would be cut
  // off.
  ASSERT_EQ(await(control.send("POST", "/test/faults", QByteArray::fromStdString(held.dump()))).status, 200);
  const auto putArrived = [&] {
    const RelayReply reply = await(control.send("GET", "/test/faults"));
    // The count falls to 0 when the PUT has met the delay: the relay has the request, while Alice
    // still waits for the answer.
    return nlohmann::json::parse(reply.body.toStdString())["http_armed"] == 0;
  };
  {
    const media::FriendTarget target{friendOf(alice, bob.sid()), {}, {}};
    await(alice.state().sendMediaBatch(alice.account, target, {picked}, false));
    ASSERT_TRUE(waitFor(putArrived));
  }

  restart(*alice.side);
  EXPECT_EQ(media::BackgroundTransfers::instance().running(), 0) << "nothing of the old state runs on";
  alice.account = alice.state().masters().first()->subs.first();
  const media::FriendTarget target{friendOf(alice, bob.sid()), {}, {}};
  const QString key = media::convKey(target, *alice.account);
  const QList<media::OutboxItem> restored = alice.state().outbox().itemsFor(key);
  ASSERT_EQ(restored.size(), 1) << "the cut-off upload stayed in the outbox";
  EXPECT_EQ(restored[0].name, "report.pdf");
  const QString aliceId = alice.account->master().id;
  ASSERT_TRUE(waitFor([&] { return alice.state().messenger()->isConnected(aliceId); }));

  // The one armed delay is spent, so this upload is answered without it.
  alice.state().outbox().retry(restored[0].id);
  ASSERT_TRUE(waitFor([&] { return alice.state().outbox().itemsFor(key).isEmpty(); }));
  const MediaInfo report = arrived(bob, alice, lastId(alice, bob.sid()));
  EXPECT_EQ(await(bob.state().openMedia(bob.account, report)), document);
  // Lets a possible second delivery come in before the messages are counted.
  settle(*bob.side);
  const auto withMedia = [](const Person& person, const QString& sid) {
    return std::ranges::count_if(chatOf(person, sid)->messages(), [](const Message& m) { return m.media().has_value(); });
  };
  EXPECT_EQ(withMedia(alice, bob.sid()), 1);
  EXPECT_EQ(withMedia(bob, alice.sid()), 1) << "delivered once";
}

}  // namespace
}  // namespace velaro::app::testing
