/*
 * Runs chat menu keys, favorite sending, file sending and sticker adding through ChatActions, then
 * checks what reached the chat, the account and the recorded snack bars. Answers are scripted on
 * ui_, sheets_ or a callback of the actions object before a step is awaited, and results are read
 * once it has finished. The ChatActions objects built here share one state and one scripted UI, so
 * a second object for another thread sees the same account and peer. Snack bars pile up in ui_
 * during a test, which is why the expected lists cover its earlier steps as well.
 */
#include <gtest/gtest.h>

#include "app/screens/scripted_ui_host.h"
#include "chat_actions/chat_actions.h"
#include "chat_fixture.h"
#include "scripted_sheets.h"

// The menu keys that work on a message's content, favorites sent into the
// chat and its pending uploads, over a real state.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class ContentActionsTest : public DemoChatTest {
 protected:
  // An empty noticeId stands for the chat's own thread; a non-empty one such as "b1" gives actions
  // for that notice thread over the same peer.
  std::unique_ptr<ChatActions> actionsFor(const QString& noticeId) {
    return std::make_unique<ChatActions>(ChatActions::Services{state(), ui_, sheets_, calls_}, account_, peer_,
                                         noticeId);
  }
  // Waits for the send to finish, so the last message in the chat is the one just sent. It returns
  // a copy, which stays as it was when the chat changes later.
  models::Message sentText(const QString& text) {
    await(state().sendText(account_, peer_, text));
    return chat()->messages().last();
  }
  // Builds a message that is handed straight to an action and is not added to the chat. Its
  // address lies under .invalid, a domain reserved so that it never resolves, so the attachment
  // cannot be fetched. The MIME type stays image/png whatever the kind.
  models::Message withMedia(const QString& kind, const QString& name) {
    auto fields = incoming(7).fields();
    fields.media = MediaInfo{};
    fields.media->kind = kind;
    fields.media->name = name;
    fields.media->mime = "image/png";
    fields.media->url = "https://blobs.invalid/x";
    return models::Message(std::move(fields));
  }

  ScriptedUiHost ui_;
  ScriptedSheets sheets_;
  RecordingCallLauncher calls_;
  // Declared last because actionsFor() uses ui_, sheets_ and calls_, and members are initialised
  // in the order of declaration.
  std::unique_ptr<ChatActions> actions_ = actionsFor({});
};

TEST_F(ContentActionsTest, CopyKeysCopyWhatTheyName) {
  // The extra texts are set on a copy of the fields. The chat's stored message lacks them, so the
  // copied values must come from the message passed to the action.
  auto fields = sentText("hello").fields();
  fields.tr = "bonjour";
  fields.stt = "spoken";
  const models::Message message(std::move(fields));
  const std::pair<const char*, const char*> cases[] = {
      {"copy", "hello"}, {"copyTranslation", "bonjour"}, {"copyTranscript", "spoken"}};
  for (const auto& [key, expected] : cases) {
    QString copied;
    // Set again in each round because the lambda refers to that round's own variable.
    actions_->copyText = [&](const QString& text) { copied = text; };
    await(actions_->runMessageAction(message, key));
    EXPECT_EQ(copied, expected) << key;
  }
  EXPECT_EQ(ui_.snackTexts(), (QList<QString>{"已复制", "已复制", "已复制"}));
}

TEST_F(ContentActionsTest, UnavailableServicesShowTheirOwnReason) {
  const models::Message message = sentText("hello");
  await(actions_->runMessageAction(message, "translate"));
  await(actions_->runMessageAction(withMedia("audio", "voice_1.m4a"), "transcribe"));
  ASSERT_EQ(ui_.snacks.size(), 2);
  EXPECT_EQ(ui_.snacks[0].first, "翻译暂不可用");
  EXPECT_EQ(ui_.snacks[1].first, "当前系统不支持语音转文字");
  // A translation that was refused must not leave the message marked as still being translated.
  EXPECT_TRUE(state().translating().isEmpty());
}

TEST_F(ContentActionsTest, APictureThatCannotBeOpenedIsNotAddedToTheStickers) {
  await(actions_->runMessageAction(withMedia("image", "a.png"), "sticker"));
  EXPECT_TRUE(account_->stickers.isEmpty());
  ASSERT_EQ(ui_.snacks.size(), 1);
  // Just the fixed beginning is compared, since the reason after the colon comes from the failed
  // fetch.
  EXPECT_TRUE(ui_.snacks[0].first.startsWith("添加失败：")) << ui_.snacks[0].first.toStdString();
}

TEST_F(ContentActionsTest, ADownloadGoesWhereTheSaveDialogSaysAndReportsAFailure) {
  int asked = 0;
  await(actions_->runMessageAction(withMedia("file", "a.pdf"), "download"));  // no save dialog: nothing
  // Returning nullopt would mean that no target was chosen; the counter shows whether the dialog
  // was reached at all.
  actions_->saveTarget = [&](QString) -> QCoro::Task<std::optional<QString>> {
    ++asked;
    co_return std::nullopt;
  };
  await(actions_->runMessageAction(withMedia("file", "a.pdf"), "download"));
  EXPECT_EQ(asked, 0);  // the file could not be fetched, so nothing was offered
  ASSERT_EQ(ui_.snacks.size(), 1);
  EXPECT_TRUE(ui_.snacks[0].first.startsWith("保存失败：")) << ui_.snacks[0].first.toStdString();
}

TEST_F(ContentActionsTest, FavoritesCarryTheReplyOnlyOnTheFirstAndStopAtAFailure) {
  const models::Message quoted = sentText("question");
  actions_->setReplying(quoted);
  const models::FavItem first{.id = "f1", .kind = models::FavKind::text, .text = "one"};
  const models::FavItem link{.id = "f2", .kind = models::FavKind::link, .text = "https://example.org"};
  sheets_.favoritesAnswer = {first, link};
  await(actions_->sendFavorite());
  // The quoted message is itself the first in the chat, so the two favorites land at indexes 1 and
  // 2.
  ASSERT_EQ(chat()->messages().size(), 3);
  EXPECT_EQ(chat()->messages()[1].text(), "one");
  EXPECT_EQ(chat()->messages()[1].reply(), quoted.id());
  EXPECT_EQ(chat()->messages()[2].reply(), "");
  EXPECT_TRUE(chat()->messages()[2].link());
  EXPECT_EQ(chat()->messages()[2].burnTtl(), 0);
  // A send that went through ends the reply, so the next message does not quote by accident.
  EXPECT_FALSE(actions_->replying());

  // A picture cannot go out in the offline mode: what follows is not sent.
  actions_->setReplying(quoted);
  const models::FavItem picture{
      .id = "f3", .kind = models::FavKind::image, .media = {{.info = *withMedia("image", "a.png").media(), .file = "c"}}};
  // The picture comes first, so its failure also keeps back the text after it. The count stays at
  // 3, and the reply is kept because nothing was sent that could carry it.
  sheets_.favoritesAnswer = {picture, first};
  await(actions_->sendFavorite());
  EXPECT_EQ(chat()->messages().size(), 3);
  EXPECT_TRUE(actions_->replying());
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"发送失败：离线模式不能发送文件"});
}

TEST_F(ContentActionsTest, PendingUploadsBelongToTheirOwnThread) {
  // The file has neither a path nor a reader. It cannot go out in the offline mode, so it stays
  // among the pending uploads, where the test looks for it.
  media::PickedMedia picked{.name = "a.png", .mime = "image/png", .size = 5, .path = {}, .read = {}};
  await(actions_->sendFiles({picked}));
  const QList<chat::OutboxRow> rows = actions_->pendingOutbox();
  ASSERT_EQ(rows.size(), 1);
  ASSERT_EQ(rows[0].size(), 1);
  EXPECT_EQ(rows[0][0].name, "a.png");
  // The second object has the same account and peer and differs in its notice id alone, so the
  // thread must be part of what selects the rows.
  EXPECT_TRUE(actionsFor("b1")->pendingOutbox().isEmpty());
}

TEST_F(ContentActionsTest, AddedStickersAreReportedInOneSnackBar) {
  // The reader captures its own copy of the bytes, so it can still deliver them after this helper
  // has returned.
  const auto file = [](const QString& name, QByteArray bytes) {
    return media::PickedMedia{.name = name, .mime = {}, .size = bytes.size(), .path = {},
                              .read = [bytes]() -> QCoro::Task<QByteArray> { co_return bytes; }};
  };
  const QByteArray picture = QByteArray::fromBase64(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");
  struct Case {
    const char* what;
    QList<media::PickedMedia> files;
    QString snack;
  };
  // One refused file shows the bare reason, several refused ones add the failure prefix, and a
  // mixed choice gives both counts, here 1 added and 1 not. The last case appends "x" to the
  // picture so that its bytes differ from the sticker the first case already added.
  const Case cases[] = {
      {"one picture", {file("a.png", picture)}, "已添加到我的表情"},
      {"one text file", {file("a.txt", "words")}, "只能添加图片"},
      {"two text files", {file("a.txt", "words"), file("b.txt", "more")}, "添加失败：只能添加图片"},
      {"a picture and a text file", {file("b.png", picture + "x"), file("c.txt", "words")},
       "已添加 1 个，1 个没加上：只能添加图片"},
  };
  for (const Case& c : cases) {
    // The snack bars are cleared for each case, but the account is not, so stickers added by an
    // earlier case are still there.
    ui_.snacks.clear();
    await(actions_->addStickerFiles(c.files));
    EXPECT_EQ(ui_.snackTexts(), QList<QString>{c.snack}) << c.what;
  }
}

}  // namespace
}  // namespace velaro::app::testing
