/*
 * Follows favorites from being made in the menu or the viewer to being removed, recalled or sent
 * again. Messages come either from direct edits of the chat's list or through the state's receive
 * path, and actions_ or the free functions in favorites then act on them. The outcome is read from
 * account_->favorites and the recorded snack bars, and reload() shows whether a change reached the
 * local store. Attachments need their ciphertext in the blob cache first, because making a
 * favorite of media fetches it.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "app/screens/scripted_ui_host.h"
#include "chat_actions/chat_actions.h"
#include "chat_fixture.h"
#include "favorites/favorite_actions.h"
#include "scripted_sheets.h"

// Favorites made and removed from a 1:1 chat's menu and media viewer, and the
// texts the favorite actions show, over a real state and local store.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class FavoriteActionsTest : public DemoChatTest {
 protected:
  // Appends directly to the chat's list without the state's receive path, which is enough for
  // actions that just need the message to be there.
  models::Message received(int n, const QString& text = QStringLiteral("hi")) {
    const models::Message message = incoming(n, text);
    chat()->messages().append(message);
    return message;
  }
  // A picture whose ciphertext is in the blob cache already.
  models::Message cachedPicture(int n) {
    // Both the bytes and the address contain n, so pictures with different numbers do not share a
    // cache entry. For n = 1 the ciphertext is "ciphertext 1", 12 bytes long.
    const QByteArray ciphertext = "ciphertext " + QByteArray::number(n);
    auto fields = incoming(n).fields();
    fields.text.clear();
    fields.media = MediaInfo{};
    fields.media->kind = QStringLiteral("image");
    fields.media->name = QStringLiteral("a.png");
    fields.media->url = QStringLiteral("https://blobs.invalid/%1").arg(n);
    // Size and hash are taken from the very bytes saved below, so the cached blob agrees with what
    // the message says about it.
    fields.media->ct_size = ciphertext.size();
    fields.media->ct_sha256 = QCryptographicHash::hash(ciphertext, QCryptographicHash::Sha256);
    // Saved under the same address the message carries, before the message is returned, so that a
    // favorite can be made without a download. The message itself is not added to the chat.
    await(state().store().saveBlob(identity_->id, fields.media->url, ciphertext));
    return models::Message(std::move(fields));
  }
  // Built anew for each call, so that screen points at the current actions_ even after a test has
  // replaced it.
  favorites::FavoriteContext context() { return {.state = state(), .ui = ui_, .screen = actions_.get()}; }

  ScriptedUiHost ui_;
  ScriptedSheets sheets_;
  RecordingCallLauncher calls_;
  // Must come after ui_, sheets_ and calls_, which its initialiser uses.
  std::unique_ptr<ChatActions> actions_ = std::make_unique<ChatActions>(
      ChatActions::Services{state(), ui_, sheets_, calls_}, account_, peer_);
};

TEST_F(FavoriteActionsTest, TheMenuFavoritesAMessageAndTakesItBack) {
  const models::Message message = received(1, "keep this");
  const models::Message other = received(2);
  EXPECT_FALSE(actions_->isFavorited({message}));

  await(actions_->runMessageAction(message, "favorite"));
  ASSERT_EQ(account_->favorites.size(), 1);
  // This refers into the account's list, so it must not be used after the reload() further down.
  const models::FavItem& item = account_->favorites[0];
  EXPECT_EQ(item.kind, models::FavKind::text);
  EXPECT_EQ(item.text, "keep this");
  EXPECT_EQ(item.source->chatId, peer_->sid);
  EXPECT_EQ(item.source->msgIds, QList<QString>{message.id()});
  // One favorited message in the selection is enough: the pair counts as favorited although the
  // other message alone does not.
  EXPECT_TRUE(actions_->isFavorited({other, message}));
  EXPECT_FALSE(actions_->isFavorited({other}));

  reload();
  ASSERT_EQ(account_->favorites.size(), 1) << "the favorite was saved";
  // The old object was built on the state, account and peer from before the reload, so it is
  // replaced before the next action. The favorite is then found through the ids it saved, since
  // message is a value from before the reload.
  actions_ = std::make_unique<ChatActions>(ChatActions::Services{state(), ui_, sheets_, calls_}, account_, peer_);
  await(actions_->runMessageAction(message, "unfavorite"));
  EXPECT_TRUE(account_->favorites.isEmpty());
  EXPECT_FALSE(actions_->isFavorited({message}));
  EXPECT_EQ(ui_.snackTexts(), (QList<QString>{"已收藏", "已取消收藏"}));
  reload();
  EXPECT_TRUE(account_->favorites.isEmpty());
}

TEST_F(FavoriteActionsTest, ARecallOfTheFriendTakesTheFavoriteAway) {
  const models::Message message = incoming(1, "soon gone");
  // The message and its recall both pass through the state here, because the removal of the
  // favorite under test is done by receiveRecall, which gets just the message id.
  await(state().receiveMessage(account_, peer_, message, true));
  await(actions_->runMessageAction(message, "favorite"));
  ASSERT_EQ(account_->favorites.size(), 1);
  await(state().receiveRecall(account_, peer_, message.id(), clock_.nowMs()));
  EXPECT_TRUE(account_->favorites.isEmpty());
  reload();
  EXPECT_TRUE(account_->favorites.isEmpty()) << "and that was saved";
}

TEST_F(FavoriteActionsTest, TheViewerAddsQuietlyAndRemovesOnlyThatMessagesFavorite) {
  const models::Message picture = cachedPicture(1);
  const models::Message text = received(2);
  // Two messages favorited together become one favorite of kind album, whose source names both of
  // them.
  await(favorites::favoriteMessages(context(), account_, actions_->favoriteSource({picture, text}), {picture, text}));
  EXPECT_EQ(ui_.progressShown, 1) << "adding media runs behind the progress";
  EXPECT_FALSE(actions_->isFavoritedInViewer(picture)) << "an album holding it is not its own favorite";

  // The album does not count as a duplicate of the picture, so a second favorite is added and the
  // list grows from 1 to 2.
  await(actions_->favoriteInViewer(picture));
  ASSERT_EQ(account_->favorites.size(), 2);
  EXPECT_EQ(account_->favorites[1].kind, models::FavKind::image);
  EXPECT_TRUE(actions_->isFavoritedInViewer(picture));

  // Removal must match the favorite made of this one message. The album also names the picture and
  // has to survive.
  await(actions_->unfavoriteInViewer(picture));
  ASSERT_EQ(account_->favorites.size(), 1);
  EXPECT_EQ(account_->favorites[0].kind, models::FavKind::album);
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"已收藏"}) << "the viewer's own steps show nothing";
}

TEST_F(FavoriteActionsTest, EachOutcomeHasItsText) {
  const models::Message message = received(1);
  // Nothing is saved in the blob cache for this address, so making a favorite of it has to fail at
  // the fetch. The lambda is called on the spot, which lets the message be const.
  const models::Message unreachable = [&] {
    auto fields = incoming(3).fields();
    fields.media = MediaInfo{};
    fields.media->kind = QStringLiteral("file");
    fields.media->url = QStringLiteral("https://blobs.invalid/missing");
    return models::Message(std::move(fields));
  }();
  const models::FavItem voice{
      .id = "v", .kind = models::FavKind::audio, .media = {{.info = {.kind = "audio", .name = "voice_1.m4a"}, .file = "x"}}};
  const models::FavItem text{.id = "t", .kind = models::FavKind::text, .text = "sent again"};
  QList<QList<models::Message>> sent;
  // The result is the reason for a failure; nullopt means that the messages were sent.
  const favorites::FavoriteSend send = [&sent](QList<models::Message> messages) -> QCoro::Task<std::optional<QString>> {
    sent.append(messages);
    co_return std::nullopt;
  };
  // Stands in for the picker dialog by returning a fixed choice.
  const auto picking = [](QList<models::FavItem> items) -> favorites::FavoritePicker {
    return [items]() -> QCoro::Task<std::optional<QList<models::FavItem>>> { co_return items; };
  };

  struct Case {
    const char* what;
    std::function<QCoro::Task<void>()> run;
    QList<QString> snacks;
  };
  // The order matters because the cases share one account. "again" needs the favorite made by
  // "added", and "removing fails" must leave it in place for "removed". "nothing to remove" then
  // shows that a second removal gives the same text as the first.
  const Case cases[] = {
      {"added", [&] { return actions_->runMessageAction(message, "favorite"); }, {"已收藏"}},
      {"again", [&] { return actions_->runMessageAction(message, "favorite"); }, {"已在收藏中"}},
      {"a file that cannot be fetched",
       [&] { return actions_->runMessageAction(unreachable, "favorite"); },
       {"收藏失败，请稍后重试"}},
      {"quietly", [&] { return actions_->favoriteInViewer(received(4)); }, {}},
      {"removing fails",
       [&] {
         // Armed inside the case, so the failure meets the write made by this removal and not one
         // of an earlier case.
         files_.failWrite(1);
         return actions_->runMessageAction(message, "unfavorite");
       },
       {"操作失败："}},
      {"removed", [&] { return actions_->runMessageAction(message, "unfavorite"); }, {"已取消收藏"}},
      {"nothing to remove", [&] { return actions_->runMessageAction(message, "unfavorite"); }, {"已取消收藏"}},
      {"a voice message among others",
       [&] { return favorites::pickAndSendFavorite(context(), account_, picking({voice, text}), send); },
       {"语音消息不能转发"}},
      {"a voice message alone",
       [&] { return favorites::pickAndSendFavorite(context(), account_, picking({voice}), send); },
       {"语音消息不能转发"}},
      {"the send fails",
       [&] {
         // Replaces the shared sender, so this attempt is not recorded in sent. Its reason is put
         // after the fixed prefix.
         const favorites::FavoriteSend failing = [](QList<models::Message>) -> QCoro::Task<std::optional<QString>> {
           co_return QStringLiteral("no route");
         };
         return favorites::pickAndSendFavorite(context(), account_, picking({text}), failing);
       },
       {"发送失败：no route"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_.snacks.clear();
    await(c.run());
    // Ends a write failure armed by the case, so the next one starts with a working store.
    files_.heal();
    // A text ending in its colon stands for any reason after it.
    const QList<QString> shown = ui_.snackTexts();
    // Stops here if the counts differ, because the loop below indexes both lists with the same i.
    ASSERT_EQ(shown.size(), c.snacks.size()) << shown.join(" | ").toStdString();
    for (qsizetype i = 0; i < shown.size(); ++i) {
      if (c.snacks[i].endsWith("：")) {
        EXPECT_TRUE(shown[i].startsWith(c.snacks[i])) << shown[i].toStdString();
        // The text must be longer than its prefix, so a failure without any reason would not pass.
        EXPECT_GT(shown[i].size(), c.snacks[i].size());
      } else {
        EXPECT_EQ(shown[i], c.snacks[i]);
      }
    }
  }
  // One call comes from the choice of voice and text together: the voice message is dropped with a
  // notice and the text still goes out.
  ASSERT_EQ(sent.size(), 1) << "the voice message alone sends nothing";
  ASSERT_EQ(sent[0].size(), 1);
  EXPECT_EQ(sent[0][0].text(), "sent again");
  // What is sent again is a new message of one's own, whoever wrote the favorited original.
  EXPECT_TRUE(sent[0][0].out());
}

}  // namespace
}  // namespace velaro::app::testing
