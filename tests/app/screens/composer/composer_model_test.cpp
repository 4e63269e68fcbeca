/*
 * Drives the composer model without any QML: tests feed it edits, keys, paths and sheet answers,
 * then read back its state, the chat's messages and the recorded snacks. The base fixture joins
 * real chat actions to scripted sheets and a scripted host, so a send goes through the state into
 * the chat. ComposerFilesTest swaps the sends for recording lambdas, so that batches of files can
 * be checked without sending them. Work the composer starts without returning a task needs
 * settleUi() before its result can be checked, while returned tasks go through await().
 */
#include "screens/composer/composer_model.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "app/screens/scripted_ui_host.h"
#include "chat_actions/chat_actions.h"
#include "chat_fixture.h"
#include "scripted_sheets.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// QString::size counts UTF-16 units, so the width is 10 px a unit whatever the font: "5秒" measures
// 20 px. The row and room widths in the chip test rest on this.
double tenEach(const QString& text, double, bool) { return 10.0 * text.size(); }

// The composer of the friend's chat over a real state; the friend answers locally.
class ComposerTest : public DemoChatTest {
 protected:
  // Takes the actions as a parameter so that a test can build a second composer over another
  // thread. Such composers share sheets_ and ui_, so the recorded sheets and snacks cover both.
  std::unique_ptr<ComposerModel> composerOf(ChatActions& actions) {
    return std::make_unique<ComposerModel>(ComposerModel::sendsOf(actions), ComposerModel::looksOf(actions), sheets_,
                                           ui_, tenEach);
  }
  // Hands over the whole new text, not the difference, so the composer has to work out itself what
  // was added.
  void type(const QString& text) { composer_->textEdited(text); }
  bool pressEnter() { return composer_->handleKey(Qt::Key_Return, Qt::NoModifier, false, false); }
  // Runs the work the composer started and did not await.
  static void settleUi() {
    // Handling one event can post the next, so a single round might stop halfway. The fixed count
    // ends the loop even when nothing changes that a test could wait for.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // Keeps the order of the snacks and drops their durations, which these tests leave unchecked.
  QList<QString> snackTexts() const {
    QList<QString> texts;
    for (const auto& [text, duration] : ui_.snacks) texts.append(text);
    return texts;
  }
  // With the flag off, a send fails for lack of the peer's keys. A test that needs a later send to
  // work sets the flag back to true.
  void withoutKeys() {
    peer_->demo = false;
    peer_->markChanged();
  }

  // Members are built from top to bottom: actions_ is given the host, sheets and launcher, and
  // composer_ is given actions_. Reordering them would hand out objects not yet constructed, and
  // would also reverse the teardown.
  ScriptedUiHost ui_;
  ScriptedSheets sheets_;
  RecordingCallLauncher calls_;
  ChatActions actions_{{state(), ui_, sheets_, calls_}, account_, peer_};
  std::unique_ptr<ComposerModel> composer_ = composerOf(actions_);
};

TEST_F(ComposerTest, EnterSendsTheTrimmedTextAndClearsTheField) {
  QList<QString> shown;
  QObject::connect(composer_.get(), &ComposerModel::textReplaced, [&](const QString& text, int) { shown.append(text); });
  // Spaces trim to nothing, so there is no send button. Enter is still taken, returning true, yet
  // no message appears and the field is not cleared.
  type("   ");
  EXPECT_FALSE(composer_->showSend());
  EXPECT_TRUE(pressEnter());
  settleUi();
  EXPECT_TRUE(chat()->messages().isEmpty());

  type("  hello \n");
  EXPECT_TRUE(composer_->showSend());
  await(composer_->sendText());
  EXPECT_EQ(composer_->text(), "");
  // One entry in total: the edits typed by the test are not echoed as textReplaced, and the
  // refused Enter before them replaced nothing. The single "" is the clearing after the real send.
  EXPECT_EQ(shown, QList<QString>{""});
  ASSERT_EQ(chat()->messages().size(), 1);
  EXPECT_EQ(chat()->messages()[0].text(), "hello");
  EXPECT_TRUE(ui_.snacks.isEmpty());
}

TEST_F(ComposerTest, AFailedSendPutsTheTextBackIntoAnEmptyField) {
  withoutKeys();
  type("lost?");
  await(composer_->sendText());
  // Nothing was typed during the send, so the text can go back without overwriting anything. The
  // snack joins a fixed prefix to the reason the send returned.
  EXPECT_EQ(composer_->text(), "lost?");
  EXPECT_EQ(snackTexts(), QList<QString>{"发送失败：对方的密钥还没到"});
}

TEST_F(ComposerTest, AFailedSendLeavesTextTypedMeanwhile) {
  ComposerSends sends;
  // The sleep on the virtual clock holds the send open, so the test can edit the field before the
  // failure arrives. The returned string is the error; nullopt would mean success.
  sends.text = [this](QString, bool) -> QCoro::Task<std::optional<QString>> {
    co_await clock_.sleep(1);
    co_return QStringLiteral("busy");
  };
  ComposerModel composer(std::move(sends), {}, sheets_, ui_, tenEach);
  composer.textEdited("first");
  // A QCoro task starts running when called, so "first" is already on its way before the next
  // edit.
  QCoro::Task<void> sending = composer.sendText();
  composer.textEdited("second");
  // Has to come before the await: nothing else moves the virtual clock, and the sleeping send
  // would not finish.
  clock_.advance(1);
  await(std::move(sending));
  EXPECT_EQ(composer.text(), "second");
  EXPECT_EQ(snackTexts(), QList<QString>{"发送失败：busy"});
}

TEST_F(ComposerTest, APinSealCoversOneSuccessfulSendAndAnEmptyPinRemovesIt) {
  // Answers are used up in order: a seal with its hint, then nullopt for a sheet closed without an
  // answer.
  sheets_.pinSetupAnswers = {PinSeal{"1234", "h"}, std::nullopt};
  await(composer_->setPinLockNow());
  EXPECT_TRUE(composer_->hasPinChip());
  await(composer_->setPinLockNow());  // dismissed: the seal stays
  ASSERT_EQ(sheets_.pinSetups.size(), 2);
  // The second sheet is handed the seal already in force, together with true.
  EXPECT_EQ(sheets_.pinSetups[1], (std::pair{PinSeal{"1234", "h"}, true}));
  EXPECT_TRUE(composer_->hasPinChip());

  withoutKeys();
  type("secret");
  await(composer_->sendText());
  EXPECT_TRUE(composer_->hasPinChip());  // a failed sealed send keeps it

  // Nothing is typed again here, because the failed send put "secret" back into the field.
  peer_->demo = true;
  await(composer_->sendText());
  EXPECT_FALSE(composer_->hasPinChip());
  ASSERT_EQ(chat()->messages().size(), 1);
  EXPECT_EQ(chat()->messages()[0].pinHint(), "h");

  // An empty hint is a valid seal. An empty PIN is an answer too, and it removes the seal, unlike
  // the nullopt above, which kept it.
  sheets_.pinSetupAnswers = {PinSeal{"1234", ""}, PinSeal{}};
  await(composer_->setPinLockNow());
  await(composer_->setPinLockNow());
  EXPECT_FALSE(composer_->hasPinChip());
}

TEST_F(ComposerTest, PinnedSendingCoversOneSendAndNeverABurningOne) {
  composer_->togglePinSend();
  EXPECT_EQ(composer_->hint(), "置顶发送");
  type("pinned");
  await(composer_->sendText());
  EXPECT_TRUE(chat()->isPinned(chat()->messages()[0].id()));
  EXPECT_FALSE(composer_->pinSend());
  EXPECT_EQ(composer_->hint(), "输入消息");

  // Pinned sending is chosen before the chat starts to burn, so the send meets a choice that no
  // longer applies. The message goes out unpinned and the choice is gone afterwards.
  composer_->togglePinSend();
  state().setBurnTtl(*chat(), 10);
  EXPECT_FALSE(composer_->canPinSend());
  EXPECT_EQ(composer_->hint(), "阅后即焚（10 秒）");
  // The chip drops the space that the hint keeps between the number and the unit.
  EXPECT_EQ(composer_->burnChipText(), "10秒");
  type("burning");
  await(composer_->sendText());
  const models::Message burning = chat()->messages().last();
  EXPECT_EQ(burning.burnTtl(), 10);
  EXPECT_FALSE(chat()->isPinned(burning.id()));
  EXPECT_FALSE(composer_->pinSend());
}

TEST_F(ComposerTest, ANoticeThreadHasNoSealNoBurnAndItsOwnHint) {
  state().setBurnTtl(*chat(), 30);
  // The fourth argument ties these actions to a notice thread of the same peer. The chat's 30
  // seconds therefore still hold for composer_, checked last, but not for the thread's composer.
  ChatActions notice({state(), ui_, sheets_, calls_}, account_, peer_, "b1");
  auto composer = composerOf(notice);
  EXPECT_FALSE(composer->canSeal());
  EXPECT_FALSE(composer->canChooseBurnTime());
  EXPECT_FALSE(composer->burnOn());
  EXPECT_TRUE(composer->canPinSend());
  EXPECT_EQ(composer->hint(), "回复通知");
  EXPECT_TRUE(composer_->burnOn());
}

TEST_F(ComposerTest, EmojiReplaceTheSelectionAndBackspaceTakesAWholeCharacter) {
  const struct {
    const char* what;
    QString text;
    bool insert;
    QString emoji;
    // Selection ends are UTF-16 positions. They may come reversed, as 3 and 1, or as -1 when there
    // is no valid selection.
    int start;
    int end;
    QString after;
    // Caret reported with the replaced text, or -1 if no replacement is signalled. In "abcd" the
    // range 1 to 3 gives way to an emoji of two units, so the caret lands at 1 + 2 = 3. A flag
    // takes four units, so deleting back from 9 leaves it at 5.
    int caret;
  } cases[] = {
      {"replace a selection", "abcd", true, "😀", 1, 3, "a😀d", 3},
      {"invalid selection appends", "ab", true, "😀", -1, -1, "ab😀", 4},
      {"delete a skin-toned emoji", "a👍🏽", false, {}, 5, 5, "a", 1},
      {"delete a flag", "🇨🇳b🇯🇵", false, {}, 9, 9, "🇨🇳b", 5},
      {"delete a selection", "abcd", false, {}, 3, 1, "ad", 1},
      {"nothing before the caret", "ab", false, {}, 0, 0, "ab", -1},
  };
  for (const auto& c : cases) {
    composer_->textEdited(c.text);
    int caret = -1;
    auto connection = QObject::connect(composer_.get(), &ComposerModel::textReplaced,
                                       [&](const QString&, int at) { caret = at; });
    if (c.insert) {
      composer_->insertEmoji(c.emoji, c.start, c.end);
    } else {
      composer_->deleteBack(c.start, c.end);
    }
    // The lambda refers to this round's caret. Left connected, it would write to a dead variable
    // in the next round.
    QObject::disconnect(connection);
    EXPECT_EQ(composer_->text(), c.after) << c.what;
    EXPECT_EQ(caret, c.caret) << c.what;
  }
}

TEST_F(ComposerTest, ChipsMoveAboveAfterTheFrameAndBackWhenTheTextFitsAgain) {
  state().setBurnTtl(*chat(), 5);
  composer_->refresh();
  // "5秒" makes a row of 49 px; a field of 200 px leaves 111 px.
  type(QString(12, 'x'));
  // Twelve letters measure 120 px, more than the 111 px left. The flag turns only once events have
  // run, so a layout that calls this does not change under itself.
  composer_->updateChips(200);
  EXPECT_FALSE(composer_->chipsAbove());
  settleUi();
  EXPECT_TRUE(composer_->chipsAbove());
  // Five letters measure 50 px, which fits beside the chips again.
  type("short");
  composer_->updateChips(200);
  settleUi();
  EXPECT_FALSE(composer_->chipsAbove());
}

TEST_F(ComposerTest, AReplyChosenElsewhereFocusesTheFieldOfTheChatsComposer) {
  auto composer = ComposerModel::forChat(actions_, sheets_, ui_);
  int focused = 0;
  int blurred = 0;
  QObject::connect(composer.get(), &ComposerModel::focusRequested, [&] { ++focused; });
  QObject::connect(composer.get(), &ComposerModel::blurRequested, [&] { ++blurred; });
  await(state().sendText(account_, peer_, "question"));
  actions_.setReplying(chat()->messages()[0]);
  EXPECT_EQ(focused, 1);
  // The sheet is closed without an answer, and the field is still asked once to give up the focus.
  sheets_.burnAnswers = {std::nullopt};
  await(actions_.toggleBurn());
  EXPECT_EQ(blurred, 1);
  composer.reset();
  actions_.setReplying(chat()->messages()[0]);  // the composer is gone: nothing to focus
}

TEST_F(ComposerTest, ATypedAtAsksForANameAndPastedTextDoesNot) {
  int asked = 0;
  ComposerSends sends;
  sends.mention = [&asked]() -> QCoro::Task<std::optional<QString>> {
    ++asked;
    co_return QStringLiteral("Ann ");
  };
  ComposerModel composer(std::move(sends), {}, sheets_, ui_, tenEach);
  composer.textEdited("hi ");
  // Three characters arrive in one edit, so the "@" among them counts as pasted.
  composer.textEdited("hi a@b");  // pasted
  EXPECT_EQ(asked, 0);
  composer.textEdited("hi");
  // One new character, in the middle of the text. The name goes in right behind it: "h@" + "Ann "
  // + "i".
  composer.textEdited("h@i");
  settleUi();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(composer.text(), "h@Ann i");
}

// Adds sends that record the files handed over instead of sending them, and a folder of real files
// for the path tests. The recording lambdas write into this fixture, so its composers must not
// outlive it.
class ComposerFilesTest : public ComposerTest {
 protected:
  ComposerFilesTest() {
    sends_.files = [this](QList<media::PickedMedia> files, bool pin) -> QCoro::Task<void> {
      for (const media::PickedMedia& file : files) handed_.append(file.name + " " + file.mime);
      pinned_ = pin;
      co_return;
    };
    // A returned text refuses the file and becomes a line of the snack; nullopt lets the file
    // through.
    sends_.rejectFile = [](const QString& mime) -> std::optional<QString> {
      if (mime == QLatin1String("application/pdf")) return QStringLiteral("no pdf");
      return std::nullopt;
    };
  }
  // Copies sends_ rather than moving it, so a test can make several composers that all record into
  // handed_.
  std::unique_ptr<ComposerModel> filesComposer(int maxItems = 100) {
    ComposerLooks looks;
    looks.title = "Peer";
    looks.maxItems = maxItems;
    looks.canPinSend = [] { return true; };
    return std::make_unique<ComposerModel>(sends_, std::move(looks), sheets_, ui_, tenEach);
  }
  // The five bytes written here are the "5 B" in the confirmation's list.
  QString file(const QString& name) {
    const QString path = QDir(folder_.path()).filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("bytes");
    return path;
  }
  // The size is merely stated, with no bytes behind it, so a file over the limit costs nothing.
  // The type is left empty for the composer to find from the name.
  static media::PickedMedia inMemory(const QString& name, qint64 size) {
    return {.name = name, .mime = {}, .size = size, .path = {}, .read = {}};
  }

  ComposerSends sends_;
  QList<QString> handed_;
  bool pinned_ = false;
};

TEST_F(ComposerFilesTest, FoldersAreRefusedOnceAndTheRestGoAfterTheConfirmation) {
  auto composer = filesComposer();
  composer->togglePinSend();
  ui_.confirmAnswers = {std::nullopt, true};
  const QStringList paths{folder_.path(), file("a.png"), file("b.txt")};
  await(composer->sendPaths(paths));  // dismissed
  EXPECT_TRUE(handed_.isEmpty());
  EXPECT_TRUE(composer->pinSend());
  await(composer->sendPaths(paths));
  // One refusal for each of the two attempts, the dismissed one included.
  EXPECT_EQ(snackTexts(), (QList<QString>{"不能发送文件夹", "不能发送文件夹"}));
  ASSERT_EQ(ui_.confirms.size(), 2);
  EXPECT_EQ(ui_.confirms[0].title, "发送给 Peer");
  EXPECT_EQ(ui_.confirms[0].content, "a.png  5 B\nb.txt  5 B");
  EXPECT_EQ(handed_, (QList<QString>{"a.png image/png", "b.txt text/plain"}));
  EXPECT_TRUE(pinned_);
  EXPECT_FALSE(composer->pinSend());  // a confirmed batch ends pinned sending
}

TEST_F(ComposerFilesTest, AFileDeletedBeforeItWentIsCalledMissingNotAFolder) {
  auto composer = filesComposer();
  const QString gone = file("gone.txt");
  ASSERT_TRUE(QFile::remove(gone));
  await(composer->sendPaths({gone}));
  // With a missing file and a folder together, the folder's message is the one shown. Nothing is
  // left to send, so no confirmation opens.
  await(composer->sendPaths({gone, folder_.path()}));
  EXPECT_EQ(snackTexts(), (QList<QString>{"文件已不存在", "不能发送文件夹"}));
  EXPECT_TRUE(ui_.confirms.isEmpty());
  EXPECT_TRUE(handed_.isEmpty());
}

TEST_F(ComposerFilesTest, ABatchKeepsToTheItemAndSizeLimitsAndTheRefusals) {
  auto composer = filesComposer(3);
  // The limit of 3 cuts off d.png, the size check drops big.mp4 and the refusal drops c.pdf, which
  // leaves a.png. The three reasons share one snack, a line each.
  await(composer->sendMedia({inMemory("a.png", 1), inMemory("big.mp4", ComposerModel::kMaxFileBytes + 1),
                             inMemory("c.pdf", 1), inMemory("d.png", 1)}));
  EXPECT_EQ(handed_, QList<QString>{"a.png image/png"});
  EXPECT_EQ(snackTexts(), QList<QString>{"最多选择 3 项\n文件不能超过 200 MB，已跳过 1 项\nno pdf"});

  handed_.clear();
  // The size limit is inclusive: a file of exactly the maximum goes through.
  await(composer->sendMedia({inMemory("exact.png", ComposerModel::kMaxFileBytes)}));
  EXPECT_EQ(handed_, QList<QString>{"exact.png image/png"});
}

TEST_F(ComposerFilesTest, DropsGoToTheNewestComposerAndNowhereWithoutOne) {
  DropAreaModel area;
  area.dragEntered();
  EXPECT_FALSE(area.dragging());  // nothing could take it
  await(area.dropPaths({file("lost.png")}));
  EXPECT_TRUE(ui_.confirms.isEmpty());

  auto older = filesComposer();
  auto newer = filesComposer();
  older->attachTo(&area);
  newer->attachTo(&area);
  older.reset();  // the older one going away leaves the newer one registered
  ASSERT_TRUE(area.accepting());
  area.dragEntered();
  EXPECT_TRUE(area.dragging());
  ui_.confirmAnswers = {true};
  await(area.dropPaths({file("a.png")}));
  EXPECT_FALSE(area.dragging());
  EXPECT_EQ(handed_, QList<QString>{"a.png image/png"});

  newer.reset();
  EXPECT_FALSE(area.accepting());
}

}  // namespace
}  // namespace velaro::app::testing
