// The onboarding steps' rules over a real application state and core.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "app/support/scripted_files.h"
#include "bindings/account.h"
#include "identity_fixture.h"
#include "screens/home/load_failure_notice.h"
#include "screens/onboarding/account_fields.h"
#include "screens/onboarding/import_model.h"
#include "screens/onboarding/mnemonic_words.h"
#include "screens/onboarding/quick_create_model.h"
#include "screens/onboarding/record_mnemonic_model.h"
#include "screens/onboarding/welcome_model.h"
#include "scripted_ui_host.h"
#include "secret_store/secret_entries.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Takes the onboarding steps through success and refusal: the account form, the agreement, quick
// creation, recording a phrase, importing one and the notice for data that did not load. A test
// fills a model, awaits its task and then looks at the identity in the state, the stored secrets
// and what the scripted host recorded. Answers to questions and save dialogs must be set before
// the task that asks for them. Several tests turn on what survives a failure, such as an identity
// whose account could not be registered.
QStringList snackTexts(const ScriptedUiHost& ui) {
  QStringList texts;
  for (const auto& [text, duration] : ui.snacks) texts.append(text);
  return texts;
}

TEST(AccountFields, ValidationTable) {
  // An empty error column means that the field must show no message, and the name labels a failing
  // case.
  struct Case {
    const char* name;
    QString username, password, again;
    QString usernameError, passwordError, againError;
  };
  const QString twelve = QStringLiteral("abcdefghijkl");
  const QString shortText = QStringLiteral("密码至少 12 个字符");
  // The cases sit on both sides of the limits: two letters fail, as do 101, while 100 pass; 11
  // password characters fail and 12 pass. An empty password is accepted as long as its repetition
  // is empty too. Ten letters and two emoji are 12 characters, though 14 UTF-16 units.
  const std::vector<Case> cases = {
      {"all fine", "alice", "", "", "", "", ""},
      {"empty user name", "", "", "", "请输入用户名", "", ""},
      {"forbidden character", "al.ice", "", "", "用户名只能包含英文字母、数字、- 和 _", "", ""},
      {"two letters", "al", "", "", "用户名至少 3 位", "", ""},
      {"101 letters", QString(101, QLatin1Char('a')), "", "", "用户名最多 100 位", "", ""},
      {"100 letters", QString(100, QLatin1Char('a')), "", "", "", "", ""},
      {"repetition of one character", "alice", "", "x", "", "", "两次输入的密码不一致"},
      {"11 characters", "alice", twelve.left(11), twelve.left(11), "", shortText, ""},
      {"12 characters", "alice", twelve, twelve, "", "", ""},
      {"12 characters of which two emoji", "alice", "abcdefghij😀👍", "abcdefghij😀👍", "", "", ""},
  };
  for (const Case& c : cases) {
    AccountFields fields;
    fields.setUsername(c.username);
    fields.setPassword(c.password);
    fields.setPasswordAgain(c.again);
    const bool valid = fields.validate();
    EXPECT_EQ(fields.usernameError(), c.usernameError) << c.name;
    EXPECT_EQ(fields.passwordError(), c.passwordError) << c.name;
    EXPECT_EQ(fields.passwordAgainError(), c.againError) << c.name;
    // The return value has to agree with the messages: true exactly when the three of them are
    // empty.
    EXPECT_EQ(valid, c.usernameError.isEmpty() && c.passwordError.isEmpty() && c.againError.isEmpty()) << c.name;
  }
}

TEST(AccountFields, ShownMessagesGoWhenTheirFieldsAreFineAndNoneAppearsBeforeTheNextCheck) {
  AccountFields fields;
  fields.setUsername(QStringLiteral("al"));
  fields.setPassword(QStringLiteral("short"));
  fields.setPasswordAgain(QStringLiteral("shorter"));
  // Three messages are up now: the name has two letters, the password five, and the repetition
  // differs.
  ASSERT_FALSE(fields.validate());

  // The optional password cleared: both of its messages go.
  fields.setPassword({});
  // The repetition still holds "shorter", which does not match the emptied password, so its
  // message stays until that field is cleared as well.
  EXPECT_EQ(fields.passwordAgainError(), QStringLiteral("两次输入的密码不一致"));
  fields.setPasswordAgain({});
  EXPECT_EQ(fields.passwordError(), QString());
  EXPECT_EQ(fields.passwordAgainError(), QString());
  fields.setUsername(QStringLiteral("alice"));
  EXPECT_EQ(fields.usernameError(), QString());

  // A field that showed nothing stays quiet while typed in.
  fields.setPassword(QStringLiteral("x"));
  // One character is too short, but the message for it was taken down above, and typing does not
  // bring up a new one. The next validate() does.
  EXPECT_EQ(fields.passwordError(), QString());
  EXPECT_EQ(fields.passwordAgainError(), QString());
  EXPECT_FALSE(fields.validate());
  EXPECT_EQ(fields.passwordError(), QStringLiteral("密码至少 12 个字符"));
}

TEST(AccountFields, WhitespaceNeverEntersTheUserNameAndNicknamesStopAtTwenty) {
  AccountFields fields;
  // Whitespace inside the name goes as well as that around it.
  fields.setUsername(QStringLiteral(" al ice\t"));
  EXPECT_EQ(fields.username(), QStringLiteral("alice"));
  fields.setNickname(QString(25, QLatin1Char('n')));
  EXPECT_EQ(fields.nickname().size(), 20);
  // 19 letters and an emoji make 21 UTF-16 units, one over the limit. Cutting at 20 would leave
  // half a surrogate pair, so the emoji is dropped whole and 19 remain.
  fields.setNickname(QString(19, QLatin1Char('n')) + QStringLiteral("😀"));
  EXPECT_EQ(fields.nickname(), QString(19, QLatin1Char('n')));
}

TEST(MnemonicWords, SplittingAndChecks) {
  // Runs of mixed whitespace count as one separator, the ends yield no empty words, and the words
  // come out in lower case.
  EXPECT_EQ(splitMnemonic(QStringLiteral("  Apple\tBANANA \n cherry ")),
            (QList<QString>{QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("cherry")}));
  EXPECT_TRUE(splitMnemonic(QStringLiteral(" \t\n")).isEmpty());

  // The parentheses make 24 empty strings; braces would make a list from the value instead. One
  // cell is filled, so 23 are flagged.
  QList<QString> words(24);
  words[0] = QStringLiteral("abandon");
  const auto empty = checkImportWords(words);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->flagged.size(), 23);
  EXPECT_EQ(empty->message, QStringLiteral("还有 23 格没填"));
}

// The scripted host, clipboard and save dialog are members, so they outlive the models that a test
// builds over them.
class Onboarding : public IdentityStateTest {
 protected:
  QStringList freshWords() { return generateMnemonic(); }

  ScriptedUiHost ui;
  MemoryClipboard clipboard;
  ScriptedSaveDialog saveDialog;
};

TEST_F(Onboarding, WelcomeAsksForTheAgreementOnlyWhileItIsNotGiven) {
  WelcomeModel welcome(ui);
  QStringList opened;
  QObject::connect(&welcome, &WelcomeModel::open, [&](const QString& step) { opened.append(step); });

  // Answers are used in order: the first question is closed without an answer, the second is
  // declined. Neither gives the agreement nor opens a step.
  ui.confirmAnswers = {std::nullopt, false};
  await(welcome.goTask(QStringLiteral("create")));
  await(welcome.goTask(QStringLiteral("import")));
  EXPECT_FALSE(welcome.agreed());
  EXPECT_TRUE(opened.isEmpty());
  ASSERT_EQ(ui.confirms.size(), 2);
  EXPECT_EQ(ui.confirms[0].content, QStringLiteral("请先阅读并同意用户协议和隐私协议"));
  EXPECT_EQ(ui.confirms[0].confirmLabel, QStringLiteral("同意并继续"));

  // Agreeing opens the requested step within the same call; the user does not have to choose it
  // again.
  ui.confirmAnswers = {true};
  await(welcome.goTask(QStringLiteral("import")));
  EXPECT_TRUE(welcome.agreed());
  await(welcome.goTask(QStringLiteral("create")));
  EXPECT_EQ(opened, (QStringList{QStringLiteral("import"), QStringLiteral("create")}));
  // Four calls but three questions, as the last one found the agreement already given.
  EXPECT_EQ(ui.confirms.size(), 3);
}

TEST_F(Onboarding, QuickCreationKeepsTheIdentityWhenItsAccountFails) {
  QuickCreateModel quick(state(), ui);
  quick.fields().setUsername(QStringLiteral(" Alice"));
  quick.fields().setPassword(QStringLiteral("  twelve chars "));
  quick.fields().setPasswordAgain(QStringLiteral("  twelve chars "));
  quick.fields().setNote(QStringLiteral("   "));
  // The relay never answers: the account's registration times out.
  awaitAdvancing(quick.submitTask());

  // The identity is made before its account is registered, so the timeout leaves a current
  // identity without a current account.
  ASSERT_TRUE(state().master());
  EXPECT_EQ(state().master()->note, QStringLiteral("Alice")) << "a blank note gives the user name";
  EXPECT_FALSE(state().current());
  EXPECT_EQ(snackTexts(ui), QStringList{QStringLiteral("请先连接网络")});
  EXPECT_TRUE(quick.busy()) << "the home has replaced the form by now";
  // The words are kept for the recovery phrase page.
  const auto mnemonic = await(secrets_.read(mnemonicEntry(state().master()->id)));
  ASSERT_TRUE(mnemonic);
  // The secret is the phrase as UTF-8 text, its 24 words parted by single spaces.
  EXPECT_EQ(QString::fromUtf8(mnemonic->view().toByteArray()).split(QLatin1Char(' ')).size(), 24);
}

TEST_F(Onboarding, QuickCreationRefusals) {
  QuickCreateModel quick(state(), ui);
  quick.fields().setUsername(QStringLiteral("al"));
  // Stopped by the form's own check. It shows no snack, which is why the offline attempt below
  // finds its message alone in the list.
  await(quick.submitTask());
  EXPECT_EQ(quick.fields().usernameError(), QStringLiteral("用户名至少 3 位"));

  quick.fields().setUsername(QStringLiteral("alice"));
  // Being offline is noticed before the identity is made, unlike a relay that stays silent: here
  // no identity is left, and the form is free to be sent again.
  online_ = false;
  await(quick.submitTask());
  EXPECT_FALSE(state().master());
  EXPECT_FALSE(quick.busy());
  EXPECT_EQ(snackTexts(ui), QStringList{QStringLiteral("请先连接网络")});
  EXPECT_EQ(ui.snacks.back().second, 3000);
  EXPECT_EQ(quick.fields().username(), QStringLiteral("alice"));
}

TEST_F(Onboarding, RecordingTheWordsCreatesOnlyTheIdentity) {
  RecordMnemonicModel record(state(), ui, clipboard, saveDialog, QStringLiteral("  laptop "));
  ASSERT_EQ(record.actions().words().size(), 24);
  // A second model draws its own phrase, so the words belong to one visit of the page.
  EXPECT_NE(RecordMnemonicModel(state(), ui, clipboard, saveDialog, {}).actions().words(), record.actions().words());

  // Finishing is refused in the task itself and not just by canFinish(), so calling it early
  // creates nothing.
  await(record.finishTask());
  EXPECT_FALSE(state().master()) << "not before the words are marked as written down";
  record.setRecorded(true);
  EXPECT_TRUE(record.canFinish());
  await(record.finishTask());
  ASSERT_TRUE(state().master());
  EXPECT_EQ(state().master()->note, QStringLiteral("laptop"));
  EXPECT_FALSE(state().current());
  const auto mnemonic = await(secrets_.read(mnemonicEntry(state().master()->id)));
  ASSERT_TRUE(mnemonic);
  // The stored phrase must equal the words on show, or what the user wrote down would not match
  // the identity.
  EXPECT_EQ(QString::fromUtf8(mnemonic->view().toByteArray()), record.actions().words().join(QLatin1Char(' ')));
}

TEST_F(Onboarding, CopyAndSaveTheWords) {
  MnemonicActions actions(freshWords(), QStringLiteral("laptop"), ui, clipboard, saveDialog);
  actions.copy();
  EXPECT_EQ(clipboard.contents, actions.words().join(QLatin1Char(' ')));
  EXPECT_EQ(snackTexts(ui).last(), QStringLiteral("已复制助记词，请妥善保存"));

  // No answer has been set, so the dialog counts as cancelled. The one snack is still the one from
  // copying.
  await(actions.saveTask());
  EXPECT_EQ(saveDialog.askedName, QStringLiteral("sorvani-mnemonic.png"));
  EXPECT_EQ(ui.snacks.size(), 1) << "a cancelled dialog shows nothing";

  QTemporaryDir folder;
  saveDialog.answer = QDir(folder.path()).filePath(QStringLiteral("words.png"));
  await(actions.saveTask());
  EXPECT_EQ(snackTexts(ui).last(), QStringLiteral("已保存"));
  // Read back from the disk, so the file has to be a picture that decodes and not merely exist.
  QImage saved(*saveDialog.answer);
  EXPECT_FALSE(saved.isNull());
  EXPECT_EQ(QFileInfo(*saveDialog.answer).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0)
      << "the words are the user's alone";
  EXPECT_FALSE(actions.saving());

  // The folder "missing" does not exist, so writing fails. The saving flag has to fall on this
  // path too, or saving could not be tried again.
  saveDialog.answer = QDir(folder.path()).filePath(QStringLiteral("missing/words.png"));
  await(actions.saveTask());
  EXPECT_TRUE(snackTexts(ui).last().startsWith(QStringLiteral("保存失败：")));
  EXPECT_FALSE(actions.saving());
}

TEST_F(Onboarding, ImportCellsSpreadPastedAndTypedWords) {
  ImportModel import(state(), ui, clipboard);
  import.edit(22, QStringLiteral("Apple banana cherry"));
  // Three words entered at cell 22 of 24 fill cells 22 and 23. The third has no cell and is
  // dropped, and the focus stops at the last cell.
  EXPECT_EQ(import.cells()[22], QStringLiteral("apple"));
  EXPECT_EQ(import.cells()[23], QStringLiteral("banana"));
  EXPECT_EQ(import.focusCell(), 23);

  import.edit(0, QStringLiteral("word "));
  // The trailing space marks the word as finished, which moves the focus to the next cell.
  EXPECT_EQ(import.cells()[0], QStringLiteral("word"));
  EXPECT_EQ(import.focusCell(), 1);
  import.edit(1, QStringLiteral("   "));
  EXPECT_EQ(import.cells()[1], QString());

  // A clipboard of blanks is reported and leaves the cells alone, whereas the two words further
  // down clear what they do not fill.
  clipboard.contents = QStringLiteral(" \n ");
  import.paste();
  EXPECT_EQ(snackTexts(ui), QStringList{QStringLiteral("剪贴板里没有助记词")});
  EXPECT_EQ(import.cells()[0], QStringLiteral("word"));

  clipboard.contents = QStringLiteral("one two");
  import.paste();
  EXPECT_EQ(import.cells().mid(0, 3), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QString()}));
  EXPECT_EQ(import.cells()[22], QString()) << "a paste replaces every cell";
}

TEST_F(Onboarding, ImportChecksFlagTheFaultyCells) {
  ImportModel import(state(), ui, clipboard);
  QStringList words = freshWords();
  // Cells count from 0 but the message counts from 1, so cell 4 is reported as word 5.
  words[4] = QStringLiteral("notaword");
  clipboard.contents = words.join(QLatin1Char(' '));
  import.paste();
  await(import.importTask());
  EXPECT_EQ(import.flagged(), QSet<int>{4});
  EXPECT_EQ(import.error(), QStringLiteral("第 5 个词不是有效的助记词"));
  EXPECT_FALSE(state().master());

  import.edit(4, QStringLiteral("abando"));
  EXPECT_TRUE(import.flagged().isEmpty()) << "editing the cell lifts its flag";
  EXPECT_FALSE(import.error().isEmpty()) << "but the message stays until a fill";

  import.edit(7, QString());
  import.edit(9, QString());
  await(import.importTask());
  // Cell 4 holds "abando", which is no complete word either, yet just the empty cells are flagged:
  // gaps are reported before the words are looked up.
  EXPECT_EQ(import.flagged(), (QSet<int>{7, 9}));
  EXPECT_EQ(import.error(), QStringLiteral("还有 2 格没填"));
}

TEST_F(Onboarding, ImportAddsTheIdentityOnceWithoutKeepingItsWords) {
  const QStringList words = freshWords();
  ImportModel import(state(), ui, clipboard);
  QStringList shouted;
  // Upper case on purpose: the import must fold the words, or they would not be recognised as the
  // phrase.
  for (const QString& word : words) shouted.append(QStringLiteral(" ") + word.toUpper());
  for (int i = 0; i < 24; ++i) import.edit(i, shouted[i].trimmed());
  import.setNote(QStringLiteral(" desk "));
  await(import.importTask());
  ASSERT_TRUE(state().master());
  const QString id = state().master()->id;
  EXPECT_EQ(state().master()->note, QStringLiteral("desk"));
  // Unlike quick creation and recording, an import leaves no phrase in the secret store.
  EXPECT_FALSE(await(secrets_.read(mnemonicEntry(id))));

  // Leaving the identity and importing it again adds no second copy.
  state().setMaster(nullptr);
  ImportModel again(state(), ui, clipboard);
  // The same words lead to the same identity id, which is how the second import finds the one
  // already here, makes it current and says so.
  clipboard.contents = words.join(QLatin1Char(' '));
  again.paste();
  await(again.importTask());
  EXPECT_EQ(state().masters().size(), 1);
  ASSERT_TRUE(state().master());
  EXPECT_EQ(state().master()->id, id);
  EXPECT_EQ(snackTexts(ui).last(), QStringLiteral("本机已有这个身份"));
  EXPECT_FALSE(again.busy());
}

TEST_F(Onboarding, ImportingWordsThatCannotOpenTheStoredDataSaysWhereItWent) {
  const QStringList words = freshWords();
  // Done before the import, so the data is already unreadable when the identity is opened.
  spoilDatabaseOf(words);
  ImportModel import(state(), ui, clipboard);
  clipboard.contents = words.join(QLatin1Char(' '));
  import.paste();
  await(import.importTask());
  ASSERT_TRUE(state().master()) << "the identity starts anew";
  // The unreadable data is moved and not deleted: its database lies in the folder that the message
  // names.
  ASSERT_EQ(state().keptAside().size(), 1);
  const QString folder = state().keptAside().first().folder;
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/state.db")));
  EXPECT_EQ(snackTexts(ui).last(),
            QStringLiteral("这个身份原来的本机数据用这组助记词打不开，已原样移到 ") + folder);
  EXPECT_EQ(ui.snacks.back().second, kKeptAsideNoticeMs);
}

TEST_F(Onboarding, AnIdentityWhoseDataDidNotLoadIsNoticedOnceAtStartUp) {
  showLoadFailureNotice(state(), ui);
  EXPECT_TRUE(ui.snacks.empty()) << "nothing to tell while every identity loaded";

  const QStringList words = freshWords();
  spoilDatabaseOf(words);
  // Keeps the unreadable data from being moved away. The identity then cannot start anew as in the
  // test above, so adding it throws and is recorded as a load failure.
  blockKeepingAside();
  EXPECT_ANY_THROW(await(state().addMaster(words, {}, true)));
  ASSERT_EQ(state().loadFailures().size(), 1);

  // The notice draws on the recorded failures, so the call that was silent at the start now shows
  // one message.
  showLoadFailureNotice(state(), ui);
  EXPECT_EQ(snackTexts(ui), QStringList{QStringLiteral("这个身份的本机数据打不开，暂时不能使用")});
  EXPECT_EQ(ui.snacks.back().second, kLoadFailureNoticeMs);
}

}  // namespace
}  // namespace velaro::app::testing
