#include "chat_actions/chat_actions.h"

#include <gtest/gtest.h>

#include "app/screens/scripted_ui_host.h"
#include "chat_fixture.h"
#include "scripted_sheets.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// The actions of the friend's private chat; the friend answers locally.
class ChatActionsTest : public DemoChatTest {
 protected:
  // An empty notice id gives the private chat itself; any other id gives a notice thread that
  // shares the same account, peer and messages.
  std::unique_ptr<ChatActions> actionsFor(const QString& noticeId = {}) {
    return std::make_unique<ChatActions>(ChatActions::Services{state(), ui_, sheets_, calls_}, account_, peer_,
                                         noticeId);
  }
  // Sends fail from here on until the test sets demo back to true.
  void withoutKeys() {
    peer_->demo = false;  // the engine refuses: the friend's keys are missing
    peer_->markChanged();
  }

  ScriptedUiHost ui_;
  ScriptedSheets sheets_;
  RecordingCallLauncher calls_;
  // Declared last because its initializer calls actionsFor(), which uses the members above; they
  // must already exist then and must outlive it.
  std::unique_ptr<ChatActions> actions_ = actionsFor();
};

TEST_F(ChatActionsTest, AFailedReplyKeepsTheReplyAndTheNextSendEndsIt) {
  await(state().sendText(account_, peer_, "question"));
  const models::Message quoted = chat()->messages()[0];
  int replyChanges = 0;
  QObject::connect(actions_.get(), &ChatActions::replyingChanged, [&] { ++replyChanges; });
  actions_->setReplying(quoted);

  withoutKeys();
  EXPECT_EQ(await(actions_->sendText("answer")), "对方的密钥还没到");
  ASSERT_TRUE(actions_->replying());
  // The one message is the question: a refused send leaves nothing behind in the chat.
  EXPECT_EQ(chat()->messages().size(), 1);

  peer_->demo = true;
  EXPECT_EQ(await(actions_->sendText("answer", {.pin = true})), std::nullopt);
  EXPECT_FALSE(actions_->replying());
  // One change for setting the reply and one for ending it; the failed send in between must not
  // signal.
  EXPECT_EQ(replyChanges, 2);
  ASSERT_EQ(chat()->messages().size(), 2);
  EXPECT_EQ(chat()->messages()[1].reply(), quoted.id());
  EXPECT_TRUE(chat()->isPinned(chat()->messages()[1].id()));
}

// Both sends land in the same message list, the first marked with its notice id. The chat's 30
// seconds apply to the private message alone.
TEST_F(ChatActionsTest, ANoticeThreadSendsWithoutTheChatsBurnTime) {
  chat()->burnTtl = 30;
  auto notice = actionsFor("b1");
  EXPECT_EQ(actions_->burnTtl(), 30);
  EXPECT_EQ(notice->burnTtl(), 0);
  EXPECT_EQ(await(notice->sendText("to the notice")), std::nullopt);
  EXPECT_EQ(await(actions_->sendText("private")), std::nullopt);
  ASSERT_EQ(chat()->messages().size(), 2);
  EXPECT_EQ(chat()->messages()[0].notice(), "b1");
  EXPECT_EQ(chat()->messages()[0].burnTtl(), 0);
  EXPECT_EQ(chat()->messages()[1].burnTtl(), 30);
}

// While the chat burns, a PDF or video is refused and an image passes, whatever the case of its
// MIME type. In a notice thread the PDF passes even at 30, because messages there don't burn.
TEST_F(ChatActionsTest, OnlyImagesPassWhileTheChatBurns) {
  const struct {
    std::int64_t burn;
    bool notice;
    const char* mime;
    bool refused;
  } cases[] = {
      {30, false, "application/pdf", true}, {30, false, "IMAGE/PNG", false}, {30, false, "video/mp4", true},
      {30, true, "application/pdf", false}, {0, false, "application/pdf", false},
  };
  auto notice = actionsFor("b1");
  for (const auto& c : cases) {
    chat()->burnTtl = c.burn;
    const std::optional<QString> refusal = (c.notice ? notice : actions_)->rejectFile(c.mime);
    EXPECT_EQ(refusal.has_value(), c.refused) << c.mime << " burn " << c.burn << " notice " << c.notice;
    // An accepted file falls back to the expected text, so this comparison can fail just when a
    // refusal gives a different reason.
    EXPECT_EQ(refusal.value_or("阅后即焚只能发文字、图片和语音"), "阅后即焚只能发文字、图片和语音");
  }
}

TEST_F(ChatActionsTest, FilesFailOfflineAndKeepTheReply) {
  await(state().sendText(account_, peer_, "question"));
  actions_->setReplying(chat()->messages()[0]);
  // A demo friend stands for the offline mode: no file goes out.
  EXPECT_EQ(await(actions_->sendFile("bytes", "image/png", "a.png")), "离线模式不能发送文件");
  EXPECT_EQ(await(actions_->sendSticker("bytes", "image/gif")), "离线模式不能发送文件");
  EXPECT_TRUE(actions_->replying());
}

// The type is matched exactly, so "IMAGE/PNG" falls through to the JPEG name, although rejectFile
// accepts that spelling as an image.
TEST_F(ChatActionsTest, StickersAreNamedByTheirExactType) {
  const std::pair<const char*, const char*> cases[] = {
      {"image/gif", "sticker.gif"},   {"image/png", "sticker.png"},   {"image/webp", "sticker.webp"},
      {"image/heic", "sticker.heic"}, {"image/jpeg", "sticker.jpg"}, {"IMAGE/PNG", "sticker.jpg"},
  };
  for (const auto& [mime, name] : cases) EXPECT_EQ(ChatActions::stickerFileName(mime), name) << mime;
}

// The picked item has neither a path nor a reader, yet the reply still ends. This differs from
// sendFile, which keeps the reply when it fails.
TEST_F(ChatActionsTest, PickedMediaEndTheReplyAtOnce) {
  await(state().sendText(account_, peer_, "question"));
  actions_->setReplying(chat()->messages()[0]);
  media::PickedMedia picked{.name = "a.png", .mime = "image/png", .size = 5, .path = {}, .read = {}};
  await(actions_->sendFiles({picked}));
  EXPECT_FALSE(actions_->replying());
}

// The message is already in the chat when the write fails, so reporting an error would invite the
// user to send it a second time.
TEST_F(ChatActionsTest, ASendWhoseLogLineFailedStillCountsAsSent) {
  files_.failWrite(1);
  EXPECT_EQ(await(actions_->sendText("kept")), std::nullopt);
  ASSERT_EQ(chat()->messages().size(), 1);
  EXPECT_EQ(chat()->messages()[0].text(), "kept");
}

// The reply has to last until the final card is out; ending it after the first would leave b and c
// without their quote. When the first card fails, none of the three appears and the reply stays
// for another try.
TEST_F(ChatActionsTest, ContactCardsShareOneReplyAndStopAtTheFirstFailure) {
  await(state().sendText(account_, peer_, "question"));
  const QString quoted = chat()->messages()[0].id();
  actions_->setReplying(chat()->messages()[0]);
  const auto cardOf = [](const QString& name) {
    CardInfo card;
    card.sid = "S-" + name;
    card.username = name;
    return card;
  };
  sheets_.cardAnswer = QList<CardInfo>{cardOf("a"), cardOf("b"), cardOf("c")};

  withoutKeys();
  EXPECT_EQ(await(actions_->shareContacts()), "对方的密钥还没到");
  EXPECT_EQ(chat()->messages().size(), 1);
  EXPECT_TRUE(actions_->replying());

  peer_->demo = true;
  EXPECT_EQ(await(actions_->shareContacts()), std::nullopt);
  // The sheet was opened once per attempt, both times for the same peer.
  EXPECT_EQ(sheets_.cardRecipients, (QList<QString>{"S-peer", "S-peer"}));
  QList<QString> sent;
  for (const models::Message& message : chat()->messages()) {
    // Skips the question, which has no card, and anything the friend sent back.
    if (!message.out() || !message.card()) continue;
    EXPECT_EQ(message.reply(), quoted);
    sent.append(message.card()->username);
  }
  EXPECT_EQ(sent, (QList<QString>{"a", "b", "c"}));
  EXPECT_FALSE(actions_->replying());

  sheets_.cardAnswer.reset();  // cancelled: nothing sent, no error
  EXPECT_EQ(await(actions_->shareContacts()), std::nullopt);
}

// The user is "我" as the sender of a quoted message but goes by the account's name as a pinner. A
// missing quoted message is credited to the peer, while a missing or empty pinner gives an empty
// name.
TEST_F(ChatActionsTest, NamesOfRepliesAndPins) {
  peer_->nickname = "Peer";
  const models::Message mine(models::Message::Fields{.id = idOf(1), .out = true});
  const models::Message theirs = incoming(2);
  EXPECT_EQ(actions_->replySender(&mine), "我");
  EXPECT_EQ(actions_->replySender(&theirs), "Peer");
  EXPECT_EQ(actions_->replySender(nullptr), "Peer");
  EXPECT_EQ(actions_->pinnedBy(std::nullopt), "");
  EXPECT_EQ(actions_->pinnedBy(QString()), "");
  EXPECT_EQ(actions_->pinnedBy(account_->sid()), "u1");
  EXPECT_EQ(actions_->pinnedBy(QStringLiteral("S-peer")), "Peer");
}

}  // namespace
}  // namespace velaro::app::testing
