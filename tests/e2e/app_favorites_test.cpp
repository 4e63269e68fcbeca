/*
 * Follows content from a chat or an editor into favourites and out again, comparing the bytes at
 * each end. The first test saves two chat messages, removes the picture's original blob, turns the
 * favourites back into messages and forwards them to a group and a friend. The second writes a
 * note in an editor session, whose close stores it, then reopens it, sends it as one packed file
 * and has the receiver show it and save it. Only sides started with the fixture's service factory
 * are used for favourites; the other helpers pick out the newest real message and read a note's
 * files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app_group_e2e.h"
#include "media/blob_errors.h"
#include "notes/note_drafts.h"
#include "runtime/pending.h"
#include "notes/note_editor_session.h"
#include "services/favorites/note_pack.h"
#include "state/start_up.h"
#include "test_image.h"

// Favorites and notes between application states through the real relay:
// favourites of a chat's picture and text outliving their blobs and sent on
// to a friend and a group, and a written note kept, reopened, sent and
// favourited by the friend who received it.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using models::Message;
using models::NoteBlock;
using models::NoteBlockType;

class AppFavoritesTest : public AppGroupE2E {
 protected:
  // Gives a factory instead of a ready service because the service needs the AppState it belongs
  // to, which exists only once the side is being made. Both lambdas hold the fixture for its
  // clock, so they must not outlive it.
  std::function<AppServices()> withFavorites() {
    return [this] {
      AppServices services;
      services.favorites = [this](AppState& state) { return stateFavoriteService(state, clock_); };
      return services;
    };
  }

  // Fits a 1:1 chat only: the chat is named after the other person, so the sender's sid and
  // username serve for both chat and sender.
  static models::FavSource fromChat(const Person& sender, const Message& message) {
    return {.chatKind = models::FavChatKind::single, .chatId = sender.sid(), .msgIds = {message.id()},
            .senderName = sender.account->username(), .chatName = sender.account->username()};
  }

  // Walks back from the newest message and returns a copy, which stays valid when the list grows.
  // A chat with nothing but system lines, such as the note left by becoming friends, gives
  // nullopt.
  static std::optional<Message> lastReal(const QList<Message>& messages) {
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
      if (!it->system()) return *it;
    }
    return std::nullopt;
  }
  // The last message that is no system line, in the chat with the friend or in the group.
  static std::optional<Message> lastIn(const Person& person, const QString& sid) {
    // A chat that does not exist yet gives nullopt too, so this can be polled while the first
    // message is still on its way.
    const ConversationPtr chat = chatOf(person, sid);
    return chat ? lastReal(chat->messages()) : std::nullopt;
  }
  static std::optional<Message> lastInGroup(const Person& person, const QString& gid) {
    const GroupPtr group = groupOf(person, gid);
    return group ? lastReal(group->messages()) : std::nullopt;
  }

  // Every file of the note with its bytes, through the session.
  static std::map<QString, QByteArray> filesOf(notes::NoteEditorSession& session) {
    // Keyed by file name, so comparing two of these maps checks the names as well as the bytes.
    std::map<QString, QByteArray> files;
    for (const QString& name : session.controller().toDoc().files()) files[name] = await(session.file(name));
    return files;
  }
};

TEST_F(AppFavoritesTest, AChatsPictureAndTextOutliveTheirBlobsAndGoToAFriendAndAGroup) {
  Person alice = online("alice", withFavorites());
  Person bob = online("bob");
  Person carol = online("carol");
  const QString gid = crew(alice, {&bob, &carol});
  ASSERT_FALSE(gid.isEmpty());

  const QByteArray picture = imageOf(320, 240, "JPG");
  const QString textId = say(bob, alice, "周末去爬山吗");
  await(bob.state().sendFile(bob.account, friendOf(bob, alice.sid()), picture, "image/jpeg", "top.jpg"));
  const QString pictureId = lastId(bob, alice.sid());
  ASSERT_TRUE(arrives(alice, bob.sid(), textId));
  ASSERT_TRUE(arrives(alice, bob.sid(), pictureId, [](const Message& m) { return m.media().has_value(); }));
  // find() points into the chat's own list, so both messages are copied before anything else can
  // arrive and move them.
  const Message text = *find(alice, bob.sid(), textId);
  const Message image = *find(alice, bob.sid(), pictureId);

  favorites::FavoriteService& favorites = alice.state().favorites();
  ASSERT_EQ(await(favorites.addMessages(alice.account, fromChat(bob, text), {text})), favorites::FavAddResult::added);
  ASSERT_EQ(await(favorites.addMessages(alice.account, fromChat(bob, image), {image})), favorites::FavAddResult::added);
  ASSERT_EQ(alice.account->favorites.size(), 2);
  // The items stand in the order they were added, text at 0 and picture at 1. The picture's is a
  // non-const copy because its expiry is changed below; the account's own record stays as it was.
  const models::FavItem textFavorite = alice.account->favorites[0];
  models::FavItem pictureFavorite = alice.account->favorites[1];
  EXPECT_EQ(textFavorite.kind, models::FavKind::text);
  EXPECT_EQ(pictureFavorite.kind, models::FavKind::image);

  // The relay's copy goes, and with it alice's cached one, as when its time
  // ran out; the favourite's record says so (the relay's clock cannot be
  // moved a month on).
  await(bob.state().fileTransfer().deleteBlob(*bob.account, image.media()->url));
  // With the cached copy left in place, opening the message could succeed from disk and the
  // BlobExpired check below would say nothing about the relay.
  await(alice.state().store().deleteBlob(alice.account->master().id, image.media()->url));
  pictureFavorite.media[0].info.expires = clock_.nowSeconds();
  EXPECT_THROW(await(alice.state().openMedia(alice.account, *image.media())), BlobExpired);

  // The favourite still opens from its own copy.
  EXPECT_EQ(await(favorites.openMedia(alice.account, pictureFavorite.media[0])), picture);
  EXPECT_EQ(textFavorite.text, "周末去爬山吗");

  // Sent on, the picture goes up again under a new address.
  QList<Message> outgoing = await(favorites.toForwardable(alice.account, textFavorite));
  // One message comes from each favourite and the order is kept, so outgoing[1] is the picture.
  // Its upload is already done here, before any send, which is why the new address can be read
  // straight away.
  outgoing += await(favorites.toForwardable(alice.account, pictureFavorite));
  ASSERT_EQ(outgoing.size(), 2);
  ASSERT_TRUE(outgoing[1].media());
  const MediaInfo fresh = *outgoing[1].media();
  EXPECT_NE(fresh.url, image.media()->url);
  // The sends to further chats wait their pause on the clock.
  const Pending<AppState::ForwardResult> forwarding = Pending<AppState::ForwardResult>::of(
      alice.state().forwardMessages(alice.account, outgoing, {groupOf(alice, gid)}, {friendOf(alice, carol.sid())}));
  // Held as a Pending so the test can poll it while the pause runs out; the result is taken only
  // once it is done.
  ASSERT_TRUE(until([&] { return forwarding.isDone(); }));
  const AppState::ForwardResult sent = await(forwarding.result());
  EXPECT_EQ(sent.failed, 0);
  // Two messages to two chats give 2 entries, not 4: this is not one entry for each delivery.
  EXPECT_EQ(sent.sent.size(), 2);

  // The picture is sent after the text, so once the last message has media the text should be
  // there before it. That is why the text is then looked up anywhere in the chat.
  ASSERT_TRUE(waitFor([&] {
    const std::optional<Message> last = lastIn(carol, alice.sid());
    return last && last->media();
  }));
  const MediaInfo atCarol = *lastIn(carol, alice.sid())->media();
  EXPECT_EQ(atCarol.url, fresh.url);
  EXPECT_EQ(await(carol.state().openMedia(carol.account, atCarol)), picture);
  const ConversationPtr carolsChat = chatOf(carol, alice.sid());
  ASSERT_TRUE(std::ranges::any_of(carolsChat->messages(), [](const Message& m) { return m.text() == "周末去爬山吗"; }));

  ASSERT_TRUE(until([&] {
    const std::optional<Message> last = lastInGroup(bob, gid);
    return last && last->media();
  }));
  EXPECT_EQ(await(bob.state().openMedia(bob.account, *lastInGroup(bob, gid)->media())), picture);
  const GroupPtr bobsGroup = groupOf(bob, gid);
  EXPECT_TRUE(std::ranges::any_of(bobsGroup->messages(), [](const Message& m) { return m.text() == "周末去爬山吗"; }));
}

TEST_F(AppFavoritesTest, AWrittenNoteReopensAsItWasAndTheFriendWhoGetsItKeepsIt) {
  Person alice = online("alice", withFavorites());
  Person bob = online("bob", withFavorites());
  befriend(alice, bob);
  notes::NoteDrafts aliceDrafts(alice.state().store());

  const QByteArray photo = imageOf(200, 150, "JPG");
  // Filler bytes, not real audio; the test only checks that they come through unchanged.
  const QByteArray clip(3'000, 'v');
  auto session = std::make_shared<notes::NoteEditorSession>(alice.state().favorites(), clock_, aliceDrafts,
                                                            notes::NoteOpening{.account = alice.account});
  // A reference into the session, so it must not be used once the session has been handed to
  // close().
  notes::NoteEditorController& note = session->controller();
  note.updateText(0, "周末计划 先爬山");
  note.toggleBold(0, 0, 4);
  // The text is 8 characters long with 0 to 4 in bold, so a cut at 4 leaves block 0 holding
  // exactly the bold part. The span {0, 4} checked after reopening therefore covers the whole
  // block.
  const int second = note.splitAt(0, 4);
  note.updateText(second, "带水");
  note.setType(second, NoteBlockType::ol);
  // "带水" has 2 characters, so this cuts at its end and the new block gets its text from the next
  // call.
  const int third = note.splitAt(second, 2);
  note.updateText(third, "带相机");
  note.insertMedia(third, NoteBlock::image(session->addFile(photo), 200, 150, imageOf(40, 30, "JPG")));
  note.insertMedia(third + 1, NoteBlock::audio(3'000, session->addFile(clip)));
  // Blocks and file bytes are copied out now, since the session is moved away by close() just
  // below.
  const QList<NoteBlock> written = note.blocks();
  const std::map<QString, QByteArray> writtenFiles = filesOf(*session);
  ASSERT_EQ(writtenFiles.size(), 2U);
  await(notes::NoteEditorSession::close(std::move(session)));

  // Nothing added this favourite explicitly: closing the session saved it.
  ASSERT_EQ(alice.account->favorites.size(), 1);
  const models::FavItem saved = alice.account->favorites[0];
  ASSERT_EQ(saved.kind, models::FavKind::note);
  auto reopened = std::make_shared<notes::NoteEditorSession>(
      alice.state().favorites(), clock_, aliceDrafts, notes::NoteOpening{.account = alice.account, .item = saved});
  EXPECT_EQ(reopened->controller().blocks(), written);
  EXPECT_EQ(reopened->controller().blocks()[0].bold, (QList<models::BoldSpan>{{0, 4}}));
  EXPECT_EQ(filesOf(*reopened), writtenFiles);
  await(notes::NoteEditorSession::close(std::move(reopened)));
  EXPECT_EQ(alice.account->favorites.size(), 1) << "reopening changed nothing";

  const QList<Message> outgoing = await(alice.state().favorites().toForwardable(alice.account, saved));
  ASSERT_EQ(outgoing.size(), 1);
  // With a single target there is no pause between chats to wait out, so a plain await is enough
  // here.
  const AppState::ForwardResult sent =
      await(alice.state().forwardMessages(alice.account, outgoing, {}, {friendOf(alice, bob.sid())}));
  EXPECT_EQ(sent.failed, 0);

  ASSERT_TRUE(waitFor([&] {
    const std::optional<Message> last = lastIn(bob, alice.sid());
    return last && last->media();
  }));
  const MediaInfo received = *lastIn(bob, alice.sid())->media();
  EXPECT_EQ(received.mime, favorites::kNoteMime);
  const QByteArray pack = await(bob.state().openMedia(bob.account, received));
  const favorites::UnpackedNote unpacked = favorites::unpackNote(pack);

  // Read only at bob's, with its pictures and clips from the pack.
  notes::NoteDrafts bobDrafts(bob.state().store());
  auto readOnly = std::make_shared<notes::NoteEditorSession>(
      bob.state().favorites(), clock_, bobDrafts,
      notes::NoteOpening{.account = bob.account, .readOnlyNote = unpacked.note,
                         .loadFile = [files = unpacked.files](QString name) -> QCoro::Task<QByteArray> {
                           // The loader owns its copy of the pack's files. at() throws for a name
                           // the pack does not hold, so a file lost in packing cannot pass as an
                           // empty one.
                           co_return files.at(name);
                         }});
  EXPECT_TRUE(readOnly->readOnly());
  EXPECT_EQ(readOnly->controller().toDoc().plainText(), saved.note->plainText());
  EXPECT_EQ(readOnly->controller().blocks()[0].bold, written[0].bold);
  std::map<QString, QByteArray> shownFiles = filesOf(*readOnly);
  // Compares bytes without names, and a multiset so that two equal files still count as two.
  std::multiset<QByteArray> shown, sentFiles;
  for (const auto& [name, bytes] : shownFiles) shown.insert(bytes);
  for (const auto& [name, bytes] : writtenFiles) sentFiles.insert(bytes);
  EXPECT_EQ(shown, sentFiles);
  await(notes::NoteEditorSession::close(std::move(readOnly)));
  EXPECT_TRUE(bob.account->favorites.isEmpty()) << "a read-only note saves nothing";

  // Saves from the received pack itself, not from the read-only session, which has left the
  // favourites empty.
  ASSERT_EQ(await(bob.state().favorites().addNoteFromBytes(bob.account, pack)), favorites::FavAddResult::added);
  ASSERT_EQ(bob.account->favorites.size(), 1);
  const models::FavItem kept = bob.account->favorites[0];
  ASSERT_TRUE(kept.note);
  EXPECT_EQ(kept.note->plainText(), saved.note->plainText());
  std::multiset<QByteArray> keptFiles;
  // Read through Bob's favourites and not from the unpacked files, which shows that his saved note
  // can supply its own files.
  for (const QString& name : kept.note->files()) keptFiles.insert(await(bob.state().favorites().openNoteFile(bob.account, name)));
  EXPECT_EQ(keptFiles, sentFiles);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
