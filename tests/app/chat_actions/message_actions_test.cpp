/*
 * Runs single-message actions, the burn time dialog and call starting against a real state with
 * scripted dialogs. Answers are queued in sheets_ and ui_ first, then an action is awaited, and
 * the chat, the recorded dialogs and the snack bars show what came of it. Messages returned by the
 * helpers are copies, so tests read chat()->messages() again to see a change. Where two marks on
 * the same message follow each other, the clock is moved in between so that the second one counts
 * as later.
 */
#include <gtest/gtest.h>

#include "app/screens/scripted_ui_host.h"
#include "bindings/messaging.h"
#include "chat_actions/chat_actions.h"
#include "chat_fixture.h"
#include "scripted_sheets.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class MessageActionsTest : public DemoChatTest {
 protected:
  // Used for the first object and again after a reload, when account_, peer_ and the state have to
  // be taken afresh.
  std::unique_ptr<ChatActions> makeActions() {
    return std::make_unique<ChatActions>(ChatActions::Services{state(), ui_, sheets_, calls_}, account_, peer_);
  }
  models::Message sentText(const QString& text) {
    await(state().sendText(account_, peer_, text));
    return chat()->messages().last();
  }
  // With demo switched off, reactions, recalls, edits and pins fail with the text that the peer's
  // key has not arrived. Messages a test needs are sent before this is called.
  void withoutKeys() {
    peer_->demo = false;
    peer_->markChanged();
  }
  // Drops the durations, which are recorded next to the texts, so that tests can compare the texts
  // alone.
  QList<QString> snackTexts() const {
    QList<QString> texts;
    for (const auto& [text, duration] : ui_.snacks) texts.append(text);
    return texts;
  }
  // Receives a message whose text exists just inside the sealed bytes and opens with the PIN 1234.
  // The parameter fails is the number of wrong tries already counted, so 3 leaves 2 of the 5
  // allowed.
  models::Message receivedSealed(std::int64_t fails, std::int64_t burnTtl = 0) {
    const AppArgs<wire::api::SealPin> args{.text = "secret", .media = std::nullopt, .pin = "1234", .hint = "hint"};
    auto fields = incoming(1).fields();
    fields.text.clear();
    fields.sealed = await(sealPin(args));
    fields.pinHint = "hint";
    fields.pinFails = fails;
    fields.burnTtl = burnTtl;
    // Goes through the state rather than straight into the list, and the stored message is what
    // the caller gets back.
    await(state().receiveMessage(account_, peer_, models::Message(std::move(fields)), false));
    return chat()->messages().last();
  }

  ScriptedUiHost ui_;
  ScriptedSheets sheets_;
  RecordingCallLauncher calls_;
  // Initialised last, since makeActions() uses the three members above.
  std::unique_ptr<ChatActions> actions_ = makeActions();
};

TEST_F(MessageActionsTest, TheBurnDialogsAnswerBecomesTheChatsBurnTime) {
  // The cases run one after another on the same chat: 30 is stored, a dismissed dialog keeps the
  // 30, and 0 switches burning off.
  const struct {
    std::optional<std::int64_t> answer;
    std::int64_t expected;
  } cases[] = {{30, 30}, {std::nullopt, 30}, {0, 0}};
  for (const auto& c : cases) {
    sheets_.burnAnswers.push_back(c.answer);
    await(actions_->toggleBurn());
    EXPECT_EQ(chat()->burnTtl, c.expected);
  }
  // The dialog is told the value in force before each answer, so the third question still starts
  // from 30 after the dismissed one.
  EXPECT_EQ(sheets_.burnAsked, (QList<std::int64_t>{0, 30, 30}));
}

TEST_F(MessageActionsTest, ABurnTimeChosenAfterTheViewWentAwayIsNotStored) {
  // Keeps the dialog's answer back until the clock moves, which leaves a gap in which the view can
  // go away.
  sheets_.holdOn(clock_);
  sheets_.burnAnswers.push_back(60);
  // Started but not awaited yet. The object is destroyed while the question is open, the clock
  // then releases the answer, and the task is awaited last so that it can run to its end.
  QCoro::Task<void> asking = actions_->toggleBurn();
  actions_.reset();
  clock_.advance(1);
  await(std::move(asking));
  EXPECT_EQ(chat()->burnTtl, 0);
}

TEST_F(MessageActionsTest, WrongPinsCountDownAndTheFifthDestroysTheMessage) {
  const models::Message sealed = receivedSealed(3);
  // The first answer is a wrong PIN, raising the count from 3 to 4; the second is a dismissed
  // entry.
  sheets_.pinAnswers = {"0000", std::nullopt};
  await(actions_->openPin(sealed));
  ASSERT_EQ(sheets_.pinEntries.size(), 1);
  EXPECT_EQ(sheets_.pinEntries[0].hint, "hint");
  // Five tries less the three already used, as shown before the new PIN is entered.
  EXPECT_EQ(sheets_.pinEntries[0].triesLeft, 2);
  EXPECT_FALSE(sheets_.pinEntries[0].mine);
  // A dismissed entry tries nothing.
  await(actions_->openPin(chat()->messages()[0]));
  // The count is still 4 after the dismissed entry. The message is read from the chat again
  // because sealed is a copy that still holds 3.
  EXPECT_EQ(chat()->messages()[0].pinFails(), 4);

  sheets_.pinAnswers = {"9999"};
  await(actions_->openPin(chat()->messages()[0]));
  // After the fourth wrong PIN one try is left, as 5 - 4 = 1. The fifth removes the message and
  // says so instead of giving a number.
  EXPECT_EQ(snackTexts(), (QList<QString>{"PIN 码不对，还可以试 1 次", "连续输错 5 次，这条消息已删除"}));
  EXPECT_TRUE(chat()->messages().isEmpty());
}

TEST_F(MessageActionsTest, TheRightPinOpensABurningMessageAndStartsItsCountdown) {
  const models::Message sealed = receivedSealed(0, 10);
  sheets_.pinAnswers = {"1234"};
  await(actions_->openPin(sealed));
  EXPECT_TRUE(state().isUnlocked(sealed));
  // The countdown of a burning message runs from its opening, not from its arrival.
  EXPECT_TRUE(chat()->messages()[0].openedAt().has_value());
  EXPECT_TRUE(ui_.snacks.isEmpty());
}

TEST_F(MessageActionsTest, ReactionsToggleAndFailuresShowTheirReason) {
  const models::Message message = sentText("m");
  await(actions_->toggleReaction(message, "👍"));
  EXPECT_EQ(actions_->myReactions(message), QList<QString>{"👍"});
  ASSERT_TRUE(actions_->reactionsOf(message));
  // The entries pair a reaction with the ids of those who gave it, here just the account's own.
  EXPECT_EQ(actions_->reactionsOf(message)->at(0).second, QList<QString>{account_->sid()});
  clock_.advance(1);  // a later mark replaces the earlier one
  await(actions_->toggleReaction(message, "👍"));
  EXPECT_TRUE(actions_->myReactions(message).isEmpty());
  // Taking back the last reaction leaves no result at all rather than an empty list.
  EXPECT_FALSE(actions_->reactionsOf(message));

  withoutKeys();
  await(actions_->toggleReaction(message, "OK"));
  EXPECT_EQ(snackTexts(), QList<QString>{"操作失败：对方的密钥还没到"});
}

TEST_F(MessageActionsTest, FailedMessageActionsShowTheirOwnTexts) {
  const models::Message message = sentText("m");
  withoutKeys();
  // The edit dialog needs a changed text, otherwise the edit would end as cancelled and never
  // reach the failing send.
  ui_.textAnswers = {"changed"};
  await(actions_->recall(message));
  await(actions_->edit(message));
  await(actions_->pinMessage(message, true));
  EXPECT_EQ(snackTexts(), (QList<QString>{"撤回失败：对方的密钥还没到", "编辑失败：对方的密钥还没到",
                                          "操作失败：对方的密钥还没到"}));
  // A failed recall or edit must leave the local message as it was, so that this side does not
  // show a change the peer never got.
  EXPECT_EQ(chat()->messages()[0].text(), "m");
  EXPECT_FALSE(chat()->messages()[0].recalled());
}

TEST_F(MessageActionsTest, EditRecallPinAndDeleteChangeTheChat) {
  const models::Message first = sentText("first");
  const models::Message second = sentText("second");
  // The first edit is cancelled by nullopt, the second gets the new text.
  ui_.textAnswers = {std::nullopt, "edited"};
  await(actions_->edit(first));  // cancelled
  EXPECT_EQ(chat()->messages()[0].text(), "first");
  await(actions_->edit(first));
  ASSERT_EQ(ui_.texts.size(), 2);
  EXPECT_EQ(ui_.texts[0].title, "编辑消息");
  // The dialog is asked to insist on a changed text, so an edit that alters nothing is not sent.
  EXPECT_TRUE(ui_.texts[0].mustChange);
  EXPECT_EQ(ui_.texts[0].initial, "first");
  EXPECT_EQ(chat()->messages()[0].text(), "edited");

  await(actions_->pinMessage(second, true));
  EXPECT_TRUE(chat()->isPinned(second.id()));
  await(actions_->recall(second));
  // A recalled message keeps its place in the list, unlike a locally deleted one, which is taken
  // out below.
  EXPECT_TRUE(chat()->messages()[1].recalled());
  await(actions_->deleteLocal(chat()->messages()[0]));
  ASSERT_EQ(chat()->messages().size(), 1);
  EXPECT_EQ(chat()->messages()[0].id(), second.id());
  EXPECT_TRUE(ui_.snacks.isEmpty());
}

TEST_F(MessageActionsTest, MenuKeysRunTheirActionsAndRecallAndDeleteAskFirst) {
  const models::Message message = sentText("m");
  QString copied;
  actions_->copyText = [&](const QString& text) { copied = text; };
  await(actions_->runMessageAction(message, "copy"));
  EXPECT_EQ(copied, "m");
  // The reaction is part of the key itself, after the "react:" prefix.
  await(actions_->runMessageAction(message, "react:😊"));
  EXPECT_EQ(actions_->myReactions(message), QList<QString>{"😊"});
  await(actions_->runMessageAction(message, "pin"));
  EXPECT_TRUE(chat()->isPinned(message.id()));
  // Pinning and unpinning use the same key. Time must pass in between so that the second mark is
  // later than the first.
  clock_.advance(1);
  await(actions_->runMessageAction(message, "pin"));
  EXPECT_FALSE(chat()->isPinned(message.id()));
  await(actions_->runMessageAction(message, "reply"));
  EXPECT_EQ(actions_->replying()->id(), message.id());
  QList<QString> forwarded;
  actions_->forward = [&](const models::Message& chosen) { forwarded.append(chosen.id()); };
  await(actions_->runMessageAction(message, "forward"));
  EXPECT_EQ(forwarded, QList<QString>{message.id()});

  // One answer for each question in order: the recall is declined, the deletion is dismissed, and
  // the second recall is accepted. Declining and dismissing both leave the message alone.
  ui_.confirmAnswers = {false, std::nullopt, true};
  await(actions_->runMessageAction(message, "recall"));
  await(actions_->runMessageAction(message, "delete"));
  EXPECT_FALSE(chat()->messages()[0].recalled());
  await(actions_->runMessageAction(message, "recall"));
  EXPECT_TRUE(chat()->messages()[0].recalled());
  ASSERT_EQ(ui_.confirms.size(), 3);
  EXPECT_EQ(ui_.confirms[0].content, "撤回这条消息？");
  EXPECT_EQ(ui_.confirms[1].title, "删除这条消息？");
  EXPECT_TRUE(ui_.confirms[1].destructive);

  ui_.confirmAnswers = {true};
  // A message already recalled can still be deleted from the chat.
  await(actions_->runMessageAction(chat()->messages()[0], "delete"));
  EXPECT_TRUE(chat()->messages().isEmpty());
  // Of the steps above just the copying reports itself; the others show their effect in the chat.
  EXPECT_EQ(snackTexts(), QList<QString>{"已复制"});
}

TEST_F(MessageActionsTest, AMessageIsAFavoriteWhenAFavoriteOfThisChatNamesIt) {
  const models::Message first = sentText("first");
  const models::Message second = sentText("second");
  const models::FavSource source = actions_->favoriteSource({first, second});
  EXPECT_EQ(source.chatId, "S-peer");
  EXPECT_EQ(source.msgIds, (QList<QString>{first.id(), second.id()}));
  EXPECT_EQ(source.senderName, "u1");
  EXPECT_FALSE(actions_->isFavorited({second}));

  // Names the right message id but another chat, so it must not count: both the chat and the
  // message have to match.
  models::FavItem elsewhere{.id = "f1", .source = models::FavSource{.chatId = "S-other", .msgIds = {second.id()}}};
  account_->favorites.append(elsewhere);
  EXPECT_FALSE(actions_->isFavorited({second}));
  models::FavItem here{.id = "f2", .source = source};
  account_->favorites.append(here);
  // The favorite names two messages, and asking about one of them is enough.
  EXPECT_TRUE(actions_->isFavorited({second}));
}

TEST_F(MessageActionsTest, ADeletionWhoseLogCouldNotBeWrittenSaysSo) {
  const models::Message message = sentText("m");
  // Lets earlier writes finish first, so that the failure armed next hits the deletion and not the
  // saving of the sent message.
  settle();
  files_.failWrite(1);
  await(actions_->deleteLocal(message));
  ASSERT_EQ(ui_.snacks.size(), 1);
  EXPECT_TRUE(ui_.snacks[0].first.contains("injected failure")) << ui_.snacks[0].first.toStdString();
  // The stored log is read back separately, because the chat in memory would not show whether the
  // failed write had damaged it.
  EXPECT_EQ(storedMessages().size(), 1);  // the old log is intact
}

TEST_F(MessageActionsTest, ACallStartsOnlyWhenNoneRunsAndTheFriendIsNotOnThisDevice) {
  ScriptedCalls oneToOne;
  // Set before the reload so that the new state is built with these scripted calls. The actions
  // are then made again for that state.
  oneToOne_ = &oneToOne;
  reload();
  actions_ = makeActions();
  actions_->startCall(true);
  EXPECT_EQ(calls_.opened, (QList<std::pair<QString, bool>>{{"S-peer", true}}));

  // A present status stands for a running call, so the next start is refused.
  oneToOne.status = calls::CallInfo{.callId = "c1"};
  actions_->startCall();
  // The running call is cleared first, so the third refusal can come just from the peer being an
  // account of this device.
  oneToOne.status.reset();
  addAccount(*identity_, "peer");  // the friend is another account of this device
  actions_->startCall();
  // Still the one call opened at the beginning; neither refused start reached the launcher.
  EXPECT_EQ(calls_.opened.size(), 1);
  EXPECT_EQ(snackTexts(), (QList<QString>{"已有通话在进行", "不能呼叫本机的其他账号"}));
}

}  // namespace
}  // namespace velaro::app::testing
