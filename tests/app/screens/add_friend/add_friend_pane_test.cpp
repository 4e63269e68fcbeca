/*
 * Feeds links, clipboard text, pictures and copy codes into the pane's model and compares its
 * result fields and the snacks caught by the scripted host. The table tests build a fresh pane for
 * each case, but the host, picker, reader and home belong to the fixture, so a loop clears what
 * the previous case left there. A check shows its result at once with a placeholder headline and
 * fills it in later, so the final texts are compared after a wait on checked() or until().
 */
#include <gtest/gtest.h>

#include "add_friend_fixture.h"
#include "invites/contact_copy_code.h"

// The add-friend pane over a real application state: recognising links
// from the field, the clipboard and images, a card's invite, contact-copy
// codes, and sending.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using AddFriendPane = AddFriendTest;

// The invites here carry the username "ann" without a signature, so the link alone never yields a
// name. The first case has the nickname "Ann" and still gets the no-username headline. With the
// card's "ann" the nickname becomes the headline and the username moves to the ID line, or becomes
// the headline itself when there is no nickname.
TEST_F(AddFriendPane, TheHeadlineFollowsTheUsernameCheck) {
  struct Case {
    const char* what;
    std::optional<QString> nickname;
    std::optional<QString> cardUsername;
    QString headline;
    bool isName;
    QString idLine;
  };
  const Case cases[] = {
      {"no username", "Ann", std::nullopt, "对方没有提供用户名", false, ""},
      {"a nickname and a username", "Ann", "ann", "Ann", true, "ID: ann"},
      {"a username alone", std::nullopt, "ann", "ann", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    invites::InviteLink link = inviteOf("S-ann");
    link.n = c.nickname;
    auto model = pane({}, c.cardUsername);
    model->check(link.toUri());
    ASSERT_TRUE(model->resultShown());
    // No events run between check() and this line, so the placeholder has to be set within the
    // call itself. checked() relies on that text, as it waits for the headline to differ from it.
    EXPECT_EQ(model->headline(), QStringLiteral("正在校验…"));
    EXPECT_FALSE(model->headlineIsName());
    ASSERT_TRUE(checked(*model));
    EXPECT_EQ(model->headline(), c.headline);
    EXPECT_EQ(model->headlineIsName(), c.isName);
    EXPECT_EQ(model->idLine(), c.idLine);
    EXPECT_EQ(model->validity(), inviteValidity(link.e, now()));
  }
}

// Blank text and refused text differ: the first leaves everything as it was and is silent, the
// second takes down a result already on show and says why.
TEST_F(AddFriendPane, ARefusedLinkRemovesTheResultAndBlankTextDoesNothing) {
  auto model = pane();
  model->check(QStringLiteral("   "));
  EXPECT_FALSE(model->resultShown());
  EXPECT_TRUE(ui.snacks.isEmpty()) << "spaces are not checked at all";

  // The spaces and the newline around the link must be trimmed before parsing. The result has to
  // be up before the bad text follows, or its removal would prove nothing.
  model->check(QStringLiteral("  ") + inviteOf("S-ann").toUri() + QStringLiteral("\n"));
  ASSERT_TRUE(checked(*model));
  model->check(QStringLiteral("not a link"));
  EXPECT_FALSE(model->resultShown());
  EXPECT_EQ(ui.snackTexts(), QList<QString>{"不是有效的好友二维码"});
}

TEST_F(AddFriendPane, ACardsInviteIsCheckedAfterTheFirstFrameWithoutALinkField) {
  invites::InviteLink link = inviteOf("S-ann");
  auto model = pane(link.toUri(), QStringLiteral("ann"));
  EXPECT_FALSE(model->linkInput());
  EXPECT_FALSE(model->resultShown());
  // Advancing by zero runs what is due now without moving the time, which lets the deferred check
  // of the initial link begin.
  clock_.advance(0);
  ASSERT_TRUE(checked(*model));
  EXPECT_EQ(model->headline(), QStringLiteral("ann")) << "the card's username stands in for the unsigned one";
  EXPECT_TRUE(pane()->linkInput());
}

TEST_F(AddFriendPane, PastingTrimsTheClipboardIntoTheFieldAndChecksIt) {
  auto model = pane();
  model->paste();
  EXPECT_TRUE(ui.snacks.isEmpty()) << "an empty clipboard does nothing";
  const QString link = inviteOf("S-ann").toUri();
  clipboard.contents = QStringLiteral("\t") + link + QStringLiteral("  ");
  model->paste();
  // The field receives the trimmed link, without the tab and the spaces that the clipboard held.
  EXPECT_EQ(model->linkText(), link);
  EXPECT_TRUE(model->resultShown());
}

TEST_F(AddFriendPane, AnImageGivesItsCodeOrSaysWhatWentWrong) {
  struct Case {
    const char* what;
    std::optional<QString> path;
    bool pickerFails;
    bool unreadable;
    std::optional<QString> code;
    QList<QString> snacks;
    bool resultShown;
  };
  const QString link = inviteOf("S-ann").toUri();
  // A failing picker and an unreadable image share one text, while a readable image without a code
  // has its own. Choosing nothing is no failure and stays silent.
  const Case cases[] = {
      {"nothing chosen", std::nullopt, false, false, std::nullopt, {}, false},
      {"the picker fails", std::nullopt, true, false, std::nullopt, {"无法识别这张图片，请换一张试试"}, false},
      {"an unreadable image", "/tmp/qr.png", false, true, std::nullopt, {"无法识别这张图片，请换一张试试"}, false},
      {"no code in it", "/tmp/qr.png", false, false, std::nullopt, {"图片里没有找到二维码"}, false},
      {"an invite in it", "/tmp/qr.png", false, false, " " + link + " ", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.snacks.clear();
    picker.path = c.path;
    picker.fail = c.pickerFails;
    reader.unreadable = c.unreadable;
    reader.code = c.code;
    auto model = pane();
    model->fromImage();
    // The pane is busy while it picks and reads, so the end of busy marks the point where the
    // snack and the result can be compared.
    ASSERT_TRUE(until([&] { return !model->busy(); }));
    EXPECT_EQ(picker.asked, PickKind::images);
    EXPECT_EQ(ui.snackTexts(), c.snacks);
    EXPECT_EQ(model->resultShown(), c.resultShown);
    if (c.resultShown) {
      EXPECT_EQ(model->linkText(), link);
    }
  }
}

TEST_F(AddFriendPane, AContactCopyCodeGoesToTheCopyQuestionAndShowsNoResult) {
  struct Case {
    const char* what;
    bool confirmed;
    QList<QString> snacks;
  };
  const Case cases[] = {
      {"declined: nothing starts", false, {}},
      {"confirmed, but the account is not on the relay", true, {"复制失败：账号还没有连上中继"}},
  };
  const QString code = invites::contactCopyCode(inviteOf("S-old"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.confirms.clear();
    ui.snacks.clear();
    // The answer is queued before the code is checked, as the question takes it from here once it
    // opens.
    ui.confirmAnswers = {c.confirmed};
    auto model = pane();
    model->check(QStringLiteral(" ") + code);
    ASSERT_TRUE(until([&] { return !ui.confirms.isEmpty(); }));
    EXPECT_EQ(ui.confirms.front().title, QStringLiteral("复制联系人"));
    EXPECT_EQ(ui.confirms.front().confirmLabel, QStringLiteral("复制"));
    EXPECT_TRUE(ui.confirms.front().content.startsWith(QStringLiteral("把「ann」的联系人复制到当前账号「")));
    ASSERT_TRUE(until([&] { return ui.progressDepth == 0 && ui.snacks.size() == c.snacks.size(); }));
    // The declined case expects no snacks, so the wait above can pass straight away. Running the
    // pending events gives an unwanted snack the chance to appear before its absence is asserted.
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.snackTexts(), c.snacks);
    EXPECT_FALSE(model->resultShown()) << "a code is no invite";
    EXPECT_FALSE(account_->copyIn.has_value()) << "no copy under way";
    EXPECT_FALSE(home.paneKeyParts().contains(QStringLiteral("contact-copy-progress"))) << "no progress to show";
  }
}

TEST_F(AddFriendPane, AFailedSendKeepsTheResultAndThePane) {
  // The home stands on the pane's own key beforehand, so the comparison at the end can tell that a
  // failed send did not leave it.
  home.open({QStringLiteral("new"), QStringLiteral("1")});
  auto model = pane();
  model->check(inviteOf("S-ann").toUri());
  model->setGreeting(QString(120, u'x'));
  // The stored greeting must be exactly kGreetingMax long after 120 characters were put in.
  EXPECT_EQ(model->greeting().size(), AddFriendPaneModel::kGreetingMax);
  model->send();
  // Busy is set within send(). Were it set later, the wait below could pass before the sending had
  // begun.
  EXPECT_TRUE(model->busy());
  ASSERT_TRUE(until([&] { return !model->busy(); }));
  EXPECT_EQ(ui.snackTexts(), QList<QString>{"发送好友请求失败：账号还没有连上中继"});
  EXPECT_TRUE(model->resultShown());
  EXPECT_EQ(home.paneKeyParts(), (QStringList{"new", "1"}));
}

}  // namespace
}  // namespace velaro::app::testing
