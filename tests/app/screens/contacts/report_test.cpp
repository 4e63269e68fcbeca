// Reporting users and groups: the prepared mails, the mailto address, the
// clipboard fallback, blocking, and the desktop question with its box.
#include <gtest/gtest.h>

#include <QDir>
#include <QQuickView>
#include <utility>

#include "app/screens/dialog_layer_view.h"
#include "app/support/scripted_files.h"
#include "contacts_fixture.h"
#include "reports/mail_reporter.h"
#include "reports/report_mail.h"
#include "runtime/detached.h"
#include "runtime/virtual_clock.h"
#include "screens/contacts/report_dialog_model.h"
#include "support/build_paths.h"
#include "support/quick_find.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Handed to the reporter as its support address. Some expected texts below spell the address out,
// so they have to change along with it.
const QString kSupport = QStringLiteral("abuse@sorvani.example");

// The reported message is the first line of the body when there is one; with an empty text the
// whole line is left out. The body ends on an empty line below the heading for the reason, where
// the user goes on writing.
TEST(ReportMails, NameThePersonOrTheGroupAndTheReportedContentFirst) {
  EXPECT_EQ(userReportMail("Bob", "S-bob", ""),
            (ReportMail{"举报用户 Bob", "被举报的用户：Bob\n对方 SID：S-bob\n\n举报原因：\n"}));
  EXPECT_EQ(userReportMail("Bob", "S-bob", "来买便宜货"),
            (ReportMail{"举报用户 Bob", "被举报的消息：来买便宜货\n被举报的用户：Bob\n对方 SID：S-bob\n\n举报原因：\n"}));
  EXPECT_EQ(groupReportMail("周末群", "G-1"), (ReportMail{"举报群 周末群", "被举报的群：周末群\n群 ID：G-1\n\n举报原因：\n"}));
}

TEST(ReportMails, EveryCharacterReachesTheMailApplicationUnchanged) {
  // Each part is chosen to break a careless encoding: "&" and "#" would cut the subject short, the
  // line break must survive, and the literal "%20" must not come back as a space.
  const ReportMail mail = userReportMail("A & B? #1", "S-x", "line one\nline two %20");
  const QUrl address = reportMailto(kSupport, mail);
  const QString encoded = QString::fromLatin1(address.toEncoded());
  EXPECT_TRUE(encoded.startsWith("mailto:abuse@sorvani.example?subject=")) << encoded.toStdString();
  // In the subject "A & B? #1" turns into "A%20%26%20B%3F%20%231", so the only bare "&" is the one
  // in front of body.
  EXPECT_TRUE(encoded.contains("%E4%B8%BE%E6%8A%A5%E7%94%A8%E6%88%B7%20A%20%26%20B%3F%20%231&body="))
      << encoded.toStdString();
  // The percent sign of the literal "%20" is encoded itself and gives "%2520", which decodes to
  // "%20" again.
  EXPECT_TRUE(encoded.contains("line%20one%0Aline%20two%20%2520")) << encoded.toStdString();
  // What a mail application reads back out of it.
  QString subject;
  QString body;
  // Splitting at "&" before decoding is correct only because each "&" within a value is encoded.
  // Decoding first would tear the subject apart.
  for (const QString& pair : encoded.section(u'?', 1).split(u'&')) {
    const QString value = QUrl::fromPercentEncoding(pair.section(u'=', 1).toUtf8());
    if (pair.startsWith("subject=")) subject = value;
    if (pair.startsWith("body=")) body = value;
  }
  EXPECT_EQ(subject, mail.subject);
  EXPECT_EQ(body, mail.body);
  EXPECT_EQ(reportClipboardText(kSupport, mail), kSupport + "\n" + mail.subject + "\n\n" + mail.body);
}

// Answers each question as scripted and notes it; closes the page given
// while the question is open.
class ScriptedQuestions final : public ReportQuestions {
 public:
  QCoro::Task<std::optional<bool>> ask(ReportQuestion question) override {
    // Noted before the page is deleted, so a question counts as asked even when its page does not
    // live to see the answer.
    asked.append(question);
    // The page is gone before the answer is returned, so the reporter goes on without it. The
    // exchange clears the pointer, which keeps a later question from deleting the same page again;
    // with no page set, deleting null does nothing.
    delete std::exchange(closing, nullptr);
    co_return answer;
  }
  std::optional<bool> answer;
  QList<ReportQuestion> asked;
  QObject* closing = nullptr;
};

// Notes each address, also when it is told to fail. With opens set to false it plays a device
// without a mail application, and the attempt is still counted.
class RecordingMailLauncher final : public UrlLauncher {
 public:
  QCoro::Task<bool> openExternal(QUrl url) override {
    opened.append(url);
    co_return opens;
  }
  bool opens = true;
  QList<QUrl> opened;
};

// Runs the real mail reporter between a scripted question and recorders for the launcher and the
// clipboard, so a test sets the answer beforehand and reads afterwards which of the two got the
// report.
class Reporting : public ContactsTest {
 protected:
  MailReporter reporter() {
    return MailReporter({.state = state(),
                         .ui = ui_,
                         .questions = questions_,
                         .launcher = launcher_,
                         .clipboard = clipboard_,
                         .supportAddress = kSupport});
  }

  // Stands for the page that reports and lives as long as the test. The test of the closing page
  // makes its own objects instead.
  QObject page_;
  ScriptedQuestions questions_;
  RecordingMailLauncher launcher_;
  MemoryClipboard clipboard_;
};

TEST_F(Reporting, AUserIsBlockedOnlyWithTheBoxTickedAndTheMailGoesEitherWay) {
  // No answer is a cancelled question; true and false are a confirmed one with the state of its
  // box. In the last case the mail cannot be opened: the user is still blocked, the attempt counts
  // as one mail, and address, subject and body go to the clipboard.
  const struct {
    const char* what;
    std::optional<bool> answer;
    bool mailOpens;
    bool blocked;
    int mails;
    QString clipboard;
    QList<QString> snacks;
  } cases[] = {
      {"cancelled", std::nullopt, true, false, 0, "", {}},
      {"confirmed with the box ticked", true, true, true, 1, "", {}},
      {"confirmed with the box cleared", false, true, false, 1, "", {}},
      {"no mail application", true, false, true, 1,
       kSupport + "\n举报用户 Eve\n\n被举报的消息：[图片]\n被举报的用户：Eve\n对方 SID：S-eve\n\n举报原因：\n",
       {"没有可用的邮件 App，举报内容已复制，请发送到 abuse@sorvani.example"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases report the same person through the same recorders, so the block and the records of
    // the case before have to go first.
    account_->blocked.remove(QStringLiteral("S-eve"));
    questions_.asked.clear();
    launcher_.opened.clear();
    clipboard_.contents.clear();
    ui_.snacks.clear();
    questions_.answer = c.answer;
    launcher_.opens = c.mailOpens;
    MailReporter reporting = reporter();
    // The result tells whether the user was blocked, not whether the mail went out: it is true in
    // the case without a mail application and false with the box cleared.
    EXPECT_EQ(await(reporting.reportUser(&page_, account_, "Eve", "S-eve", "[图片]")), c.blocked);
    ASSERT_EQ(questions_.asked.size(), 1);
    EXPECT_EQ(questions_.asked[0].title, "举报\"Eve\"");
    EXPECT_EQ(questions_.asked[0].text,
              "将用邮件发送到客服邮箱 abuse@sorvani.example，邮件里已经填好对方的信息。请写明原因，可以附上聊天截图。");
    EXPECT_TRUE(questions_.asked[0].offersBlock);
    EXPECT_EQ(account_->isBlocked("S-eve"), c.blocked);
    EXPECT_EQ(launcher_.opened.size(), c.mails);
    // A cancelled report opened no address, so there is no first entry to read.
    if (c.mails > 0) {
      EXPECT_EQ(launcher_.opened[0], reportMailto(kSupport, userReportMail("Eve", "S-eve", "[图片]")));
    }
    EXPECT_EQ(clipboard_.contents, c.clipboard);
    EXPECT_EQ(ui_.snackTexts(), c.snacks);
  }
}

TEST_F(Reporting, AGroupIsReportedWithoutABlockingBox) {
  auto group = std::make_shared<models::Group>();
  group->gid = QStringLiteral("G-weekend");
  // The "&" in the name has to reach the question's title as it is and the mail address encoded.
  group->name = QStringLiteral("周末 & 徒步");
  MailReporter reporting = reporter();
  questions_.answer = std::nullopt;
  await(reporting.reportGroup(&page_, account_, group));
  EXPECT_TRUE(launcher_.opened.isEmpty()) << "cancelled";

  // With no box offered, a confirmed question gives false; that still means report, unlike the
  // missing answer above.
  questions_.answer = false;
  await(reporting.reportGroup(&page_, account_, group));
  // Both questions are on record, the cancelled one too, so the second is read at index 1.
  ASSERT_EQ(questions_.asked.size(), 2);
  EXPECT_EQ(questions_.asked[1].title, "举报\"周末 & 徒步\"");
  EXPECT_EQ(questions_.asked[1].text,
            "将用邮件发送到客服邮箱 abuse@sorvani.example，邮件里已经填好这个群的信息。请写明原因，可以附上聊天截图。");
  EXPECT_FALSE(questions_.asked[1].offersBlock);
  EXPECT_EQ(launcher_.opened, QList<QUrl>{reportMailto(kSupport, groupReportMail("周末 & 徒步", "G-weekend"))});
}

TEST_F(Reporting, APageThatClosedDuringTheQuestionBlocksAndMailsNothing) {
  auto group = std::make_shared<models::Group>();
  group->gid = QStringLiteral("G-weekend");
  group->name = QStringLiteral("周末");
  // Confirmed with the box ticked, the answer that would block and mail if the page were still
  // there.
  questions_.answer = true;
  MailReporter reporting = reporter();

  // Made without an owner on purpose: the scripted question deletes it before answering.
  questions_.closing = new QObject;
  EXPECT_FALSE(await(reporting.reportUser(questions_.closing, account_, "Eve", "S-eve", QString())));
  EXPECT_FALSE(account_->isBlocked("S-eve"));

  questions_.closing = new QObject;
  await(reporting.reportGroup(questions_.closing, account_, group));

  // Both questions were really asked, so the empty launcher and clipboard below come from the
  // closed pages and not from reports that never started.
  EXPECT_EQ(questions_.asked.size(), 2);
  EXPECT_TRUE(launcher_.opened.isEmpty());
  EXPECT_TRUE(clipboard_.contents.isEmpty());
}

// Runs the real question over a real dialog list without a window. ask() starts the question and
// returns its open dialog; the test then presses a button on it, lets the events run and reads the
// outcome.
class ReportDialog : public ::testing::Test {
 protected:
  // The dialog the question opened, and the question's outcome.
  ReportDialogModel* ask(bool offersBlock, std::optional<std::optional<bool>>& outcome) {
    // The coroutine takes what it needs as parameters and captures nothing, since captures would
    // die with this local lambda while the question is still open. The question is moved into it;
    // the outcome is held by reference, so the caller's variable has to live until the dialog is
    // answered.
    auto asking = [](WindowReportQuestions& from, ReportQuestion question,
                     std::optional<std::optional<bool>>& into) -> QCoro::Task<void> {
      QCoro::Task<std::optional<bool>> answer = from.ask(std::move(question));
      // The outer optional is filled once the question has an answer, the inner one is empty when
      // that answer was to cancel. A dialog still open and a cancelled one can thus be told apart.
      into = co_await std::move(answer);
    };
    ReportQuestion question{.title = "举报\"Eve\"", .text = "将用邮件发送到客服邮箱…", .offersBlock = offersBlock};
    QCoro::Task<void> task = asking(questions, std::move(question), outcome);
    startDetached(std::move(task), QStringLiteral("report question"));
    QCoreApplication::processEvents();
    const int rows = ui.dialogList()->rowCount();
    // The newest dialog is the last row. The result is null when none is open or when the last one
    // is of another kind.
    return rows == 0 ? nullptr : qobject_cast<ReportDialogModel*>(ui.dialogList()->at(rows - 1));
  }

  // The order of these members matters: ui is built over the clock, and questions over ui and a
  // look at phone.
  VirtualClock clock;
  WindowUiHost ui{clock};
  bool phone = false;
  WindowReportQuestions questions{ui, [this] { return phone; }};
};

TEST_F(ReportDialog, TheBoxStartsTickedAndConfirmingGivesItsState) {
  const struct {
    const char* what;
    bool offersBlock;
    bool untick;
    bool confirm;
    std::optional<bool> outcome;
  } cases[] = {
      {"ticked", true, false, true, true},
      {"unticked first", true, true, true, false},
      {"cancelled", true, false, false, std::nullopt},
      {"no box", false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<std::optional<bool>> outcome;
    ReportDialogModel* dialog = ask(c.offersBlock, outcome);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->kind(), "report");
    EXPECT_EQ(dialog->confirmLabel(), "写邮件");
    EXPECT_EQ(dialog->blockLabel(), "同时加入黑名单");
    // The box starts ticked exactly when it is offered.
    EXPECT_EQ(dialog->block(), c.offersBlock);
    if (c.untick) dialog->setBlock(false);
    // Ticks a box that the dialog does not show. The expected outcome is still false, so a
    // question without the box can never lead to a block.
    if (!c.offersBlock) dialog->setBlock(true);
    c.confirm ? dialog->confirm() : dialog->cancel();
    QCoreApplication::processEvents();
    // A cancelled question has to be answered as well: the outer value is there and the inner one
    // is empty.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, c.outcome);
  }
}

TEST_F(ReportDialog, OnThePhoneTheQuestionIsItsSheet) {
  std::optional<std::optional<bool>> outcome;
  ReportDialogModel* dialog = ask(true, outcome);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->sheet());
  dialog->cancel();
  // Changed after the questions object was made, so the form has to be chosen anew for each
  // question.
  phone = true;
  dialog = ask(true, outcome);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->sheet());
  dialog->confirm();
  QCoreApplication::processEvents();
  // The same variable took the cancelled answer of the first dialog, so the value true can only
  // come from the sheet.
  EXPECT_EQ(outcome, std::optional<std::optional<bool>>(true)) << "the same answer in either form";
}

TEST_F(ReportDialog, IsDrawnLightAndDark) {
  QQmlEngine engine;
  // The import path and the host have to be in place before the layer is loaded into this engine.
  engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
  WindowUiHost::install(engine, ui);
  QQuickView view(&engine, nullptr);
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.resize(900, 600);
  // QImage::save() does not create missing folders.
  QDir().mkpath(velaro::testing::screensDir());
  for (const bool dark : {false, true}) {
    QQuickItem* layer = showDialogLayer(engine, view, dark);
    ASSERT_NE(layer, nullptr);
    std::optional<std::optional<bool>> outcome;
    ReportDialogModel* dialog = ask(true, outcome);
    ASSERT_NE(dialog, nullptr);
    QCoreApplication::processEvents();
    ASSERT_NE(velaro::testing::findItem(layer, QStringLiteral("report-block")), nullptr);
    const QImage image = view.grabWindow();
    ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir())
                               .filePath(dark ? QStringLiteral("report-dialog-dark.png")
                                              : QStringLiteral("report-dialog-light.png"))));
    // Ends the question within its round, and the events after it let the answer arrive. The
    // waiting coroutine writes into this round's outcome, which is gone when the next round
    // begins.
    dialog->cancel();
    QCoreApplication::processEvents();
  }
}

}  // namespace
}  // namespace velaro::app::testing
