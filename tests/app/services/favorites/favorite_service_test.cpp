/*
 * Runs LocalFavoriteService over a LocalStore in a temporary folder and compares three things: the
 * list in account->favorites, the sealed files on disk and the number of change notifications.
 * FaultyFileIo lies under the store so that a chosen write or rename can fail, and a virtual clock
 * fixes the times. Media come from blobs put in the store beforehand, and there is no file
 * transfer. Tests of persistence clear the list in memory and load it again through a second
 * service over the same folder, so what they compare can only come from disk.
 */
#include "services/favorites/local_favorite_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "faulty_file_io.h"
#include "store_fixture.h"
#include "runtime/errors.h"
#include "services/favorites/note_pack.h"
#include "runtime/virtual_clock.h"
#include "support/log_capture.h"
#include "support/qt_await.h"

namespace velaro::app::favorites {
namespace VELARO_FILE_SCOPE {

using models::FavChatKind;
using models::FavItem;
using models::FavKind;
using models::Message;
using app::testing::failureOf;
using velaro::testing::await;

Message textMessage(const QString& id, const QString& text) { return Message({.id = id, .text = text}); }

// The url doubles as the blob's key in the cache, so a test has to call cache(url) before it adds
// such a message, or the add fails as a failed download.
Message imageMessage(const QString& id, const QString& url) {
  MediaInfo media;
  media.kind = QStringLiteral("image");
  media.url = url;
  media.name = url + QStringLiteral(".png");
  return Message({.id = id, .media = media});
}

class FavoriteServiceTest : public ::testing::Test {
 protected:
  // The account is made in the constructor's body, after the members, so service is built while
  // account is still null. That works because deps() does not read account.
  FavoriteServiceTest() {
    SubAccountKeys keys;
    keys.uid = QStringLiteral("uid-1");
    account = std::make_shared<models::SubAccount>(std::move(keys), master);
  }

  // The null files stands for a missing relay connection: opening media and uploading again fail
  // in these tests. The callbacks hold this, so a service made from these deps must not outlive
  // the fixture; reload() uses them for its short-lived second service.
  FavoriteServiceDeps deps() {
    return FavoriteServiceDeps{
        .store = store,
        .clock = clock,
        .notify = [this] { ++notified; },
        .cacheMedia = [this](AccountPtr, MediaInfo media) -> QCoro::Task<QString> {
          // Stands for the download: only blobs put in the cache before are there.
          if (!cached.contains(media.url)) throw StateError(QStringLiteral("download failed"));
          // Hands out the path of the stored bytes as they are. The first test relies on this when
          // it expects the favorite's copy to equal the cached ciphertext.
          co_return store.blobPath(master.id, media.url);
        },
        .files = [] { return nullptr; },
        .newTempDir = []() -> QCoro::Task<QString> { co_return QString(); },
    };
  }
  // Both steps are needed: the blob on disk is what gets copied, and the entry in cached makes the
  // download callback succeed. Clearing cached alone therefore simulates a failed download while
  // the blob stays on disk.
  void cache(const QString& url) {
    await(store.saveBlob(master.id, url, "ciphertext of " + url.toUtf8()));
    cached.insert(url);
  }
  // Message ids keep the order of the messages, and that order is part of what makes two favorites
  // the same.
  models::FavSource source(const QList<Message>& messages, const QString& chatId = QStringLiteral("S-peer")) {
    models::FavSource made{.chatKind = FavChatKind::single, .chatId = chatId};
    for (const Message& message : messages) made.msgIds.append(message.id());
    return made;
  }
  // Returns the task without waiting for it, so that a test can either await it or pass it to
  // failureOf to get the error text.
  QCoro::Task<void> recall(const QString& messageId, const QString& chatId = QStringLiteral("S-peer")) {
    return service.dropRecalled(account, FavChatKind::single, chatId, messageId);
  }
  FavAddResult add(const QList<Message>& messages, const QString& chatId = QStringLiteral("S-peer")) {
    return await(service.addMessages(account, source(messages, chatId), messages));
  }
  // Lists only the copies kept for favorites. The sealed list itself lies outside this folder, so
  // a text favorite adds nothing here. Unlike disk(), this does not leave out ".tmp" files.
  QStringList favFiles() const {
    return QDir(store.itemDir(ItemFolder::favorites, master.id, account->keys.uid)).entryList(QDir::Files);
  }
  // Every file of the identity with its bytes, the favorites folder included
  // (what a write cut short leaves in its ".tmp" is the store's to clean).
  QMap<QString, QByteArray> disk() const {
    QMap<QString, QByteArray> files;
    const QString identity = store.identityDir(master.id);
    for (const QString& dir : {identity, store.itemDir(ItemFolder::favorites, master.id, account->keys.uid)}) {
      // The listing does not go into subfolders, which is why the favorites folder is named beside
      // the identity folder. Without it, a comparison of two snapshots would miss copies left
      // behind.
      for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::Files)) {
        if (info.suffix() == "tmp") continue;
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly)) files.insert(info.filePath(), file.readAll());
      }
    }
    return files;
  }
  QStringList ids() const {
    QStringList out;
    for (const FavItem& item : account->favorites) out.append(item.id);
    return out;
  }
  // A new service over the same folder, as after a restart.
  void reload() {
    // Loads into the same account object. Callers clear account->favorites first, or a load that
    // did nothing would still seem to bring the items back.
    LocalFavoriteService restarted(deps());
    await(restarted.load(account));
  }
  // The order of the members matters: store needs root and io, and service reads store and clock
  // through deps(). Since members are destroyed in reverse, the temporary folder is also removed
  // last, after the store that uses it.
  QTemporaryDir root;
  app::testing::FaultyFileIo io;
  LocalStore store{root.path(), io};
  VirtualClock clock;
  int notified = 0;
  QSet<QString> cached;
  models::MasterAccount master{QStringLiteral("m1"), SecretBytes::copyOf(QByteArray(32, 'k'))};
  std::shared_ptr<models::SubAccount> account;
  LocalFavoriteService service{deps()};
};

TEST_F(FavoriteServiceTest, FavoritesComeBackFromTheirSealedFile) {
  cache("blob-1");
  cache("blob-2");
  ASSERT_EQ(add({textMessage("m1", "hello there")}), FavAddResult::added);
  clock.advance(5);
  // Two pictures added in one call make a single album favorite, so the list has two items and
  // notify has run twice, once for each add.
  ASSERT_EQ(add({imageMessage("m2", "blob-1"), imageMessage("m3", "blob-2")}), FavAddResult::added);
  EXPECT_EQ(notified, 2);
  const QList<FavItem> added = account->favorites;
  ASSERT_EQ(added.size(), 2);
  EXPECT_EQ(added[0].kind, FavKind::text);
  EXPECT_EQ(added[0].text, "hello there");
  EXPECT_EQ(added[1].kind, FavKind::album);
  EXPECT_TRUE(added[1].text.isEmpty());
  ASSERT_EQ(added[1].media.size(), 2);
  EXPECT_EQ(added[1].media[1].info.url, "blob-2");

  // The copies are the cached ciphertext as it is; the list is sealed.
  QFile copy(store.itemPath(ItemFolder::favorites, master.id, account->keys.uid, added[1].media[0].file));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), "ciphertext of blob-1");
  for (const QByteArray& bytes : disk()) EXPECT_FALSE(bytes.contains("hello there"));

  account->favorites.clear();
  reload();
  ASSERT_EQ(account->favorites.size(), 2);
  // FavItem values are compared through their JSON form, so the check covers the fields that are
  // written to the file.
  EXPECT_EQ(models::favItemToJson(account->favorites[0]), models::favItemToJson(added[0]));
  EXPECT_EQ(models::favItemToJson(account->favorites[1]), models::favItemToJson(added[1]));
  EXPECT_EQ(favFiles().size(), 2) << "referenced copies stay";
}

TEST_F(FavoriteServiceTest, TheSameMessagesOfTheSameChatAreADuplicate) {
  cache("blob-1");
  const Message image = imageMessage("m1", "blob-1");
  const Message text = textMessage("m2", "hi");
  EXPECT_EQ(add({image}), FavAddResult::added);
  EXPECT_EQ(add({image}), FavAddResult::duplicate);
  EXPECT_EQ(add({image, text}), FavAddResult::added) << "inside an album it is another favorite";
  EXPECT_EQ(add({text, image}), FavAddResult::added) << "the order of the messages counts";
  EXPECT_EQ(add({image}, QStringLiteral("S-other")), FavAddResult::added) << "another chat";
  // Adding one message from the viewer counts as the same favorite as adding it through
  // addMessages. An add without messages fails instead of storing an empty item.
  EXPECT_EQ(await(service.addViewerEntry(account, source({image}), image)), FavAddResult::duplicate);
  EXPECT_EQ(await(service.addMessages(account, source({}), {})), FavAddResult::failed);
  EXPECT_EQ(account->favorites.size(), 4);

  EXPECT_TRUE(service.hasMessage(*account, FavChatKind::single, "S-peer", "m2"));
  EXPECT_FALSE(service.hasMessage(*account, FavChatKind::group, "S-peer", "m2"));
  // In S-peer m1 is in three favorites: alone, before m2 and after m2. The one from S-other does
  // not count. itemsFor is stricter: it wants exactly the given ids and the given kind, which
  // leaves only the single image.
  EXPECT_EQ(service.itemsTouching(*account, FavChatKind::single, "S-peer", {"m1"}).size(), 3);
  EXPECT_EQ(service.itemsFor(*account, FavChatKind::single, "S-peer", {"m1"}, FavKind::image).size(), 1);
  EXPECT_TRUE(service.itemsFor(*account, FavChatKind::single, "S-peer", {"m1"}, FavKind::file).isEmpty());
}

TEST_F(FavoriteServiceTest, AFailedAddLeavesNoListEntryAndNoFile) {
  cache("blob-1");
  ASSERT_EQ(add({textMessage("m0", "kept")}), FavAddResult::added);
  const QMap<QString, QByteArray> before = disk();
  const int notifiedBefore = notified;

  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  // The numbers count from the call, not from the start of the test. Adding one picture writes its
  // copy first and the list second, so failWrite(1) hits the copy, failWrite(2) the list, and
  // failRename(2) the step that would put the new list in place. A change to that order of writes
  // makes these rows test something else.
  const Case cases[] = {
      {"the download fails", [] {}},
      {"the copy fails", [this] { io.failWrite(1); }},
      {"the list's write fails", [this] { io.failWrite(2); }},
      {"the list's rename fails", [this] { io.failRename(2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears a fault armed by the previous row, so that each row fails only for its own reason.
    io.heal();
    c.arrange();
    const QList<Message> messages{imageMessage("m1", QStringLiteral("blob-1"))};
    // The first row has no disk fault to arm; emptying cached makes the download callback throw.
    // The insert at the end of the loop restores it for the rows after, which must get past the
    // download.
    if (QString::fromLatin1(c.what) == "the download fails") cached.clear();
    const velaro::testing::LogCapture log;
    EXPECT_EQ(add(messages), FavAddResult::failed);
    EXPECT_EQ(ids().size(), 1);
    EXPECT_EQ(disk(), before) << "no copy stays and the old list is on disk";
    EXPECT_TRUE(log.lines().join('\n').contains("add favorite failed: ")) << log.lines().join('\n').toStdString();
    cached.insert("blob-1");
  }
  EXPECT_EQ(notified, notifiedBefore);
}

TEST_F(FavoriteServiceTest, RemovingDeletesTheFilesAndAFailedSaveKeepsTheItem) {
  cache("blob-1");
  cache("blob-2");
  add({textMessage("m0", "first")});
  add({imageMessage("m1", "blob-1")});
  add({imageMessage("m2", "blob-2")});
  const FavItem middle = account->favorites[1];
  const QStringList order = ids();

  // The first write of a removal is the list. It fails here, and both copies are still there:
  // files may go only once the shortened list is saved, or the item put back would point to a
  // picture that no longer exists.
  io.failWrite(1);
  EXPECT_TRUE(failureOf(service.remove(account, middle)).contains("injected failure"));
  EXPECT_EQ(ids(), order) << "back at its place";
  EXPECT_EQ(favFiles().size(), 2);

  io.heal();
  await(service.remove(account, middle));
  // The item is taken out by its own identity and the others keep their order. Only the copy of
  // blob-2 is left, as the first item is text and has no file.
  EXPECT_EQ(ids(), (QStringList{order[0], order[2]}));
  EXPECT_EQ(favFiles(), QStringList{account->favorites[1].media[0].file});
  account->favorites.clear();
  reload();
  EXPECT_EQ(ids(), (QStringList{order[0], order[2]}));

  const int before = notified;
  await(service.remove(account, middle));
  EXPECT_EQ(notified, before) << "an item not in the list changes nothing";
}

TEST_F(FavoriteServiceTest, ARecallTouchesOnlyTheFavoritesOfItsChat) {
  add({textMessage("m1", "mine")}, "S-peer");
  // Message ids are not unique across chats, so a recall has to match the kind of chat, the chat
  // id and the message id together. Matching on m1 alone would also delete the favorite from
  // S-other.
  add({textMessage("m1", "same id from someone else")}, "S-other");
  const QString other = account->favorites[1].id;
  await(service.dropRecalled(account, FavChatKind::group, "S-peer", "m1"));
  EXPECT_EQ(account->favorites.size(), 2) << "a group of that id is another chat";
  await(recall("m1", "S-peer"));
  EXPECT_EQ(ids(), QStringList{other});
}

TEST_F(FavoriteServiceTest, ARecallTakesItsMessageOutOfEveryFavorite) {
  for (const char* url : {"b1", "b2", "b3", "b4"}) cache(url);
  const Message one = imageMessage("m1", "b1");
  const Message two = imageMessage("m2", "b2");
  const Message three = imageMessage("m3", "b3");
  const Message alone = imageMessage("m4", "b4");
  // The four favorites hold six copies: three in the album, and one each in the other three, as a
  // picture is copied again for every favorite that holds it.
  add({one, two, three});                       // an album of one picture per message
  add({two});                                   // the message on its own
  add({textMessage("t1", "words"), two});       // not every message has a picture
  add({alone});
  const QString album = account->favorites[0].id;
  const QString untouched = account->favorites[3].id;

  // The album has one picture per message, so m2 and its picture can be cut out and the rest
  // stays. The favorite with t1 has two messages but one picture; it is removed whole, and so is
  // m2 on its own. Copies of b1, b3 and b4 remain, three of the six.
  await(recall("m2"));
  ASSERT_EQ(ids(), (QStringList{album, untouched}));
  const FavItem& shortened = account->favorites[0];
  EXPECT_EQ(shortened.source->msgIds, (QList<QString>{"m1", "m3"}));
  ASSERT_EQ(shortened.media.size(), 2);
  EXPECT_EQ(shortened.media[1].info.url, "b3");
  EXPECT_EQ(shortened.kind, FavKind::album);
  EXPECT_EQ(favFiles().size(), 3) << "the recalled picture's copies are gone";

  // After m1 goes, the album holds only m3 and is still kept; the recall of m3 empties it and
  // removes the item.
  await(recall("m1"));
  await(recall("m3"));
  EXPECT_EQ(ids(), QStringList{untouched}) << "an album left with one message still holds it until it goes";

  const int before = notified;
  const QMap<QString, QByteArray> onDisk = disk();
  await(recall("unknown"));
  EXPECT_EQ(notified, before);
  EXPECT_EQ(disk(), onDisk) << "nothing matched, nothing saved";

  io.failWrite(1);
  // As with remove, the failed save leaves both the item and its copy, so the list and the folder
  // still agree.
  EXPECT_TRUE(failureOf(recall("m4")).contains("injected failure"));
  EXPECT_EQ(ids(), QStringList{untouched}) << "a failed save puts the list back";
  EXPECT_EQ(favFiles().size(), 1);
}

TEST_F(FavoriteServiceTest, ANewAccountWithoutAFileLoadsEmptyAndWritable) {
  ASSERT_FALSE(QDir(store.identityDir(master.id)).exists());
  // Shows that a load replaces the list and does not add to it: the stale entry must be gone even
  // though there is no file to read.
  account->favorites.append(FavItem{.id = "stale"});
  await(service.load(account));
  EXPECT_TRUE(account->favorites.isEmpty());
  // A missing file is not a failed load. Were it treated as one, the account would be read-only
  // and a new user could never store a first favorite.
  EXPECT_EQ(add({textMessage("m1", "first")}), FavAddResult::added);
  models::NoteDoc note;
  note.blocks = {models::NoteBlock::textBlock(models::NoteBlockType::p, "a note")};
  await(service.saveNote(account, note, std::nullopt, {}));
  account->favorites.clear();
  reload();
  EXPECT_EQ(account->favorites.size(), 2);
}

TEST_F(FavoriteServiceTest, AnUnreadableFileLeavesTheAccountReadOnly) {
  add({textMessage("m0", "kept")});
  // Opening with WriteOnly cuts each file to nothing before "broken" is written, so no sealed
  // content is left to read. The identity folder's own files include the favorites list.
  for (const QFileInfo& file : QDir(store.identityDir(master.id)).entryInfoList(QDir::Files)) {
    QFile damaged(file.filePath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("broken");
  }
  const QMap<QString, QByteArray> before = disk();
  {
    const velaro::testing::LogCapture log;
    await(service.load(account));
    EXPECT_TRUE(log.lines().join('\n').contains("load favorites failed: "));
  }
  EXPECT_TRUE(account->favorites.isEmpty());
  EXPECT_EQ(add({textMessage("m1", "new")}), FavAddResult::failed);
  // The entry is put in by hand because the failed load left the list empty. A recall that matches
  // nothing ends without saving, and so would not show that saving is refused.
  account->favorites.append(FavItem{.id = "f1", .source = source({textMessage("m2", "")})});
  EXPECT_EQ(failureOf(service.remove(account, account->favorites[0])), "favorites not loaded");
  EXPECT_EQ(failureOf(recall("m2")), "favorites not loaded");
  // The damaged file must stay byte for byte. If a change were saved after a failed load, an
  // almost empty list would replace whatever the file still held.
  EXPECT_EQ(disk(), before);
}

TEST_F(FavoriteServiceTest, ABadRecordIsSkippedAndUnusedCopiesGo) {
  cache("blob-1");
  add({imageMessage("m1", "blob-1")});
  models::Json good = models::favItemToJson(account->favorites[0]);
  models::Json broken = good;
  broken.erase("kind");
  // Three records: one without its kind, one that is a string and one good. The two bad ones are
  // logged and skipped, one log line each, and do not stop the good one from loading.
  const models::Json file{{"items", {std::move(broken), "not an object", good}}};
  await(store.saveSideFile(SideFile::favorites, master.id, account->keys.uid, master.localKey, file));
  // No record names "orphan", so the load has to delete it while the copy that the good record
  // names stays.
  await(store.saveItemFile(ItemFolder::favorites, master.id, account->keys.uid, "orphan", master.localKey, "x"));
  ASSERT_EQ(favFiles().size(), 2);

  {
    const velaro::testing::LogCapture log;
    await(service.load(account));
    EXPECT_EQ(log.lines().filter("bad favorite record skipped: ").size(), 2);
  }
  ASSERT_EQ(account->favorites.size(), 1);
  EXPECT_EQ(models::favItemToJson(account->favorites[0]), good);
  EXPECT_EQ(favFiles(), QStringList{account->favorites[0].media[0].file});

  await(store.deleteSideFile(SideFile::favorites, master.id, account->keys.uid));
  await(store.saveItemFile(ItemFolder::favorites, master.id, account->keys.uid, "orphan", master.localKey, "x"));
  await(service.load(account));
  EXPECT_TRUE(account->favorites.isEmpty());
  EXPECT_TRUE(favFiles().isEmpty()) << "without a favorites file every copy goes";
}

TEST_F(FavoriteServiceTest, ListFiltersSearchesAndPutsTheNewestFirst) {
  const auto item = [](const char* id, FavKind kind, int updated, const char* chatName) {
    return FavItem{.id = id,
                   .kind = kind,
                   .updatedAt = models::timeFromSeconds(updated),
                   .source = models::FavSource{.chatId = "S", .chatName = chatName}};
  };
  // The times 1, 3, 2 and 4 differ from the order in the list, so the expected link, image, album,
  // text can only come from sorting by updatedAt, newest first.
  account->favorites = {item("text", FavKind::text, 1, "Alice"), item("image", FavKind::image, 3, "Bob"),
                        item("album", FavKind::album, 2, "bob's group"), item("link", FavKind::link, 4, "")};
  const auto listed = [&](std::optional<FavFilter> filter, const QString& query) {
    QStringList out;
    for (const FavItem& found : service.list(*account, filter, query)) out.append(found.id);
    return out;
  };
  EXPECT_EQ(listed(std::nullopt, {}), (QStringList{"link", "image", "album", "text"}));
  EXPECT_EQ(listed(FavFilter::media, {}), (QStringList{"image", "album"}));
  // The query is trimmed and compared without regard to case, and it may match part of the chat
  // name: "  BOB " finds both "Bob" and "bob's group". A filter and a query must both match, so
  // the link, whose chat has no name, is not found below.
  EXPECT_EQ(listed(std::nullopt, "  BOB "), (QStringList{"image", "album"}));
  EXPECT_EQ(listed(FavFilter::link, "bob"), QStringList{});
}

TEST_F(FavoriteServiceTest, AReceivedNoteIsKeptAsItsContentUnderNewNames) {
  models::NoteDoc note;
  note.blocks = {models::NoteBlock::textBlock(models::NoteBlockType::p, "shopping"),
                 models::NoteBlock::image("sender-name", 4, 3, "thumb")};
  const QByteArray pack = packNote(note, {{"sender-name", "picture bytes"}});
  const models::FavSource from = source({textMessage("n1", "")});
  ASSERT_EQ(await(service.addNoteFromBytes(account, pack, from)), FavAddResult::added);
  ASSERT_EQ(account->favorites.size(), 1);
  const FavItem& item = account->favorites[0];
  EXPECT_EQ(item.kind, FavKind::note);
  ASSERT_TRUE(item.note);
  const QString stored = item.note->blocks[1].file;
  // The picture gets a new name on arrival, and the block in the stored note must point to it. The
  // sender's name is used only to find the bytes inside the pack.
  EXPECT_NE(stored, "sender-name");
  EXPECT_EQ(item.note->blocks[1].w, 4);
  EXPECT_EQ(favFiles(), QStringList{stored});
  EXPECT_EQ(await(service.openNoteFile(account, stored)), "picture bytes");
  for (const QByteArray& bytes : disk()) EXPECT_FALSE(bytes.contains("picture bytes")) << "sealed";

  EXPECT_EQ(await(service.addNoteFromBytes(account, pack, from)), FavAddResult::duplicate);
  // One byte cut from the end makes the pack unreadable, and the add fails. No source is passed
  // here or in the next add, so neither is stopped as a duplicate of the note already stored.
  EXPECT_EQ(await(service.addNoteFromBytes(account, pack.chopped(1))), FavAddResult::failed);
  io.failWrite(2);  // the picture goes in, the list's write fails
  EXPECT_EQ(await(service.addNoteFromBytes(account, pack)), FavAddResult::failed);
  EXPECT_EQ(account->favorites.size(), 1);
  EXPECT_EQ(favFiles(), QStringList{stored}) << "nothing of the failed adds stays";
}

TEST_F(FavoriteServiceTest, FavoritesBecomeNewOutgoingMessages) {
  MediaInfo lasting;
  lasting.kind = "image";
  lasting.url = "https://relay/blob/kept";
  MediaInfo expired = lasting;
  // Set one second before the current time, so the blob has already expired. lasting has no expiry
  // set and can be sent again without an upload.
  expired.expires = clock.nowSeconds() - 1;
  const LocationInfo place{.lat = 1, .lng = 2, .accuracy = 0, .name = "Cafe", .addr = "Main St"};
  const FavItem album{.id = "a", .kind = FavKind::album, .media = {{lasting, "c1"}, {lasting, "c2"}}};
  const FavItem link{.id = "l", .kind = FavKind::link, .text = "https://example.org"};
  const FavItem textLink{.id = "t", .kind = FavKind::text, .text = "https://example.org"};
  const FavItem location{.id = "p", .kind = FavKind::location, .text = "here", .loc = place};
  // Moves the clock on, so that the time checked below shows the messages are stamped when they
  // are forwarded.
  clock.advance(1000);

  const QList<Message> pictures = await(service.toForwardable(account, album));
  ASSERT_EQ(pictures.size(), 2);
  EXPECT_EQ(pictures[0].media(), lasting) << "a blob that does not expire is sent again as it is";
  EXPECT_NE(pictures[0].id(), pictures[1].id());
  EXPECT_TRUE(pictures[0].out());
  EXPECT_EQ(pictures[0].at(), models::timeFromMilliseconds(clock.nowMs()));
  EXPECT_TRUE(await(service.toForwardable(account, link))[0].link());
  EXPECT_FALSE(await(service.toForwardable(account, textLink))[0].link()) << "only link favorites go as links";
  const Message there = await(service.toForwardable(account, location))[0];
  EXPECT_EQ(there.location(), place);
  EXPECT_EQ(there.text(), "here");

  // Without a relay connection nothing can be uploaded again.
  const auto forwarding = [this](FavItem item) -> QCoro::Task<void> { co_await service.toForwardable(account, item); };
  EXPECT_EQ(failureOf(forwarding({.id = "e", .kind = FavKind::image, .media = {{expired, "c3"}}})), "离线模式不能转发");
  EXPECT_EQ(failureOf(forwarding({.id = "n", .kind = FavKind::note, .note = models::NoteDoc{}})), "离线模式不能转发");
}

TEST_F(FavoriteServiceTest, TheEditorsNotesAreSavedWithTheirFiles) {
  models::NoteDoc note;
  note.blocks = {models::NoteBlock::textBlock(models::NoteBlockType::p, "draft"),
                 models::NoteBlock::audio(500, "clip")};
  // "clip" is named by the audio block and is written under that very name, unlike the files of a
  // received note. No block names "stray", so it is left out.
  const FavItem saved = await(service.saveNote(account, note, std::nullopt, {{"clip", "voice"}, {"stray", "x"}}));
  EXPECT_EQ(saved.kind, FavKind::note);
  EXPECT_FALSE(saved.source);
  EXPECT_EQ(ids(), QStringList{saved.id});
  EXPECT_EQ(favFiles(), QStringList{"clip"}) << "only what the note names is written";

  clock.advance(10);
  note.blocks[0].text = "final";
  io.failWrite(2);  // the file goes in, the list's write fails
  EXPECT_TRUE(failureOf(service.saveNote(account, note, saved, {{"clip", "voice 2"}})).contains("injected failure"));
  EXPECT_EQ(account->favorites[0].note->blocks[0].text, "draft") << "the stored note is back";
  // The failed save undoes the list but not the file: the stored note says "draft" again, yet clip
  // already has the new bytes.
  EXPECT_EQ(await(service.openNoteFile(account, "clip")), "voice 2") << "written files stay";
  io.heal();
  // No files are passed, as clip is already on disk. Saving over an existing item keeps its id and
  // creation time and moves only updatedAt.
  const FavItem edited = await(service.saveNote(account, note, saved, {}));
  EXPECT_EQ(edited.id, saved.id);
  EXPECT_EQ(edited.createdAt, saved.createdAt);
  EXPECT_GT(edited.updatedAt, saved.updatedAt);

  // Making a note public leaves updatedAt alone, so the note does not jump to the top of a list
  // sorted by that time.
  const FavItem shown = await(service.setNotePublic(account, edited, true));
  EXPECT_TRUE(shown.isPublic);
  EXPECT_EQ(shown.updatedAt, edited.updatedAt);
  const FavItem unsaved{.id = "elsewhere", .kind = FavKind::note, .note = note};
  EXPECT_TRUE(await(service.setNotePublic(account, unsaved, true)).isPublic);
  EXPECT_EQ(ids(), QStringList{saved.id}) << "an item not stored is not added";
  account->favorites.clear();
  reload();
  ASSERT_EQ(account->favorites.size(), 1);
  EXPECT_TRUE(account->favorites[0].isPublic);
  EXPECT_EQ(account->favorites[0].note->blocks[0].text, "final");

  // Emptied, the item goes but its file waits for the next sweep.
  const QMap<QString, QByteArray> before = disk();
  // Even an empty new note comes back with an id, although neither it nor the file passed along is
  // stored.
  const FavItem blank = await(service.saveNote(account, models::NoteDoc{}, std::nullopt, {{"clip", "y"}}));
  EXPECT_FALSE(blank.id.isEmpty());
  EXPECT_EQ(disk(), before) << "an empty new note writes nothing";
  await(service.saveNote(account, models::NoteDoc{}, account->favorites[0], {}));
  EXPECT_TRUE(account->favorites.isEmpty());
  EXPECT_EQ(favFiles(), QStringList{"clip"});
  // The file of the removed note is still there until it is dropped by name.
  await(service.dropNoteFiles(account, {"clip"}));
  EXPECT_TRUE(favFiles().isEmpty());
}

TEST_F(FavoriteServiceTest, TheFiftyNewestPublicNotesAreShown) {
  // Notes 0 to 58 are public, and 59, the newest, is not. Of these 59 the limit of 50 keeps 58
  // down to 9 and leaves out the nine oldest. The text favorite added after the loop is public and
  // newer still, but it is not a note and must not take a place.
  for (int i = 0; i < 60; ++i) {
    account->favorites.append(FavItem{.id = QString::number(i),
                                      .kind = FavKind::note,
                                      .isPublic = i != 59,
                                      .updatedAt = models::timeFromSeconds(i),
                                      .note = models::NoteDoc{}});
  }
  account->favorites.append(FavItem{.id = "text", .kind = FavKind::text, .isPublic = true,
                                    .updatedAt = models::timeFromSeconds(100)});
  const QList<FavItem> shown = service.publicNotes(*account);
  ASSERT_EQ(shown.size(), 50);
  EXPECT_EQ(shown.first().id, "58");
  EXPECT_EQ(shown.last().id, "9");
}

TEST_F(FavoriteServiceTest, MediaNeedTheFileTransfer) {
  const models::FavMedia media{.file = "copy"};
  // The fixture's files callback returns null, so opening fails with this message and the missing
  // copy is not what is reported.
  const auto opening = [&]() -> QCoro::Task<void> { co_await service.openMedia(account, media); };
  EXPECT_EQ(failureOf(opening()), "favorites unavailable");
}

}  // namespace
}  // namespace velaro::app::favorites
