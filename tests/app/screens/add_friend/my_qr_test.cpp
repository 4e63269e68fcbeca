/*
 * Builds the model of the account's own code and follows its invite from issue to expiry, then the
 * ways it leaves the page as a link or a picture. Each model issues its own invite and registers
 * it with the account, so tokens are compared to tell whether an invite was kept or replaced. Time
 * moves by clock_.advance(), and several tests start 0.4 seconds past a whole second because the
 * countdown drops fractions. The last test covers another route: a card's invite handed to the
 * pane that was opened for it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "add_friend_fixture.h"
#include "screens/add_friend/card_add_friend.h"
#include "screens/add_friend/my_qr_model.h"

// The account's own invite QR code: its texts, the validity choices, the
// replacement of an expired invite, copying and saving; and how a card's
// invite reaches the add-friend pane.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class MyQr : public AddFriendTest {
 protected:
  std::unique_ptr<MyQrModel> myQr(bool embedded = true) {
    const MyQrServices services{
        .state = state(), .ui = ui, .clock = clock_, .clipboard = clipboard, .saveDialog = saveDialog};
    return std::make_unique<MyQrModel>(services, account_, embedded);
  }
  // Turns the choices into plain texts with a star on the selected one, such as "1 天*", so a
  // single comparison covers their order, labels and selection.
  static QStringList labels(const MyQrModel& model) {
    QStringList shown;
    for (const QVariant& choice : model.choices()) {
      const QVariantMap map = choice.toMap();
      shown.append(map["label"].toString() + (map["selected"].toBool() ? "*" : ""));
    }
    return shown;
  }

  ScriptedSaveDialog saveDialog;
};

TEST_F(MyQr, TheNameIsTheNicknameWithTheUsernameUnderIt) {
  struct Case {
    QString nickname, name, idLine;
  };
  // Without a nickname the username moves up to be the name, and the ID line is empty so that it
  // is not shown twice.
  const Case cases[] = {{"小安", "小安", "ID: " + account_->username()}, {"", account_->username(), ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nickname.toStdString());
    account_->nickname = c.nickname;
    auto model = myQr();
    EXPECT_EQ(model->name(), c.name);
    EXPECT_EQ(model->idLine(), c.idLine);
  }
}

TEST_F(MyQr, EachChoiceIssuesAnInviteValidFromNowWithATruncatedCountdown) {
  clock_.advance(400);  // a fraction of a second past the whole second
  auto model = myQr();
  EXPECT_EQ(labels(*model), (QStringList{"1 小时", "1 天*", "7 天", "30 天"}));
  EXPECT_EQ(model->expiresIn(), QStringLiteral("23:59:59 后失效"));
  struct Case {
    qint64 seconds;
    QString expiresIn;
  };
  // The seconds are 30 days, 7 days and 1 hour. With 0.4 seconds of the first day already gone, 30
  // days read as 29 days and 23 hours. Below a day the text changes to hours, minutes and seconds.
  // The order matters, as the labels checked after the loop expect the last choice, 1 hour.
  const Case cases[] = {{2'592'000, "29 天 23 小时 后失效"}, {604'800, "6 天 23 小时 后失效"}, {3'600, "00:59:59 后失效"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const QString before = model->invite().t;
    model->choose(c.seconds);
    EXPECT_NE(model->invite().t, before) << "a new token";
    EXPECT_TRUE(account_->invites.contains(model->invite().t)) << "registered with the account";
    EXPECT_EQ(model->expiresIn(), c.expiresIn);
  }
  EXPECT_EQ(labels(*model), (QStringList{"1 小时*", "1 天", "7 天", "30 天"}));
  EXPECT_NE(myQr()->invite().t, model->invite().t) << "every showing issues its own invite";
}

TEST_F(MyQr, AnExpiredInviteIsReplacedWithinASecond) {
  clock_.advance(400);  // a fraction of a second past the whole second
  auto model = myQr();
  model->choose(3'600);
  const QString first = model->invite().t;
  // The spies are attached after choose(), so its own signals do not enter the counts.
  QSignalSpy ticks(model.get(), &MyQrModel::countdownChanged);
  QSignalSpy invites(model.get(), &MyQrModel::inviteChanged);
  QSignalSpy chips(model.get(), &MyQrModel::choicesChanged);
  // One tick a second gives 3,599 ticks. The hour began with 3,599.6 seconds left, so 0.6 remain:
  // the text reads 00:00:00 while the invite is still valid.
  clock_.advance(3'599'000);
  EXPECT_EQ(model->invite().t, first);
  EXPECT_EQ(ticks.count(), 3'599);
  EXPECT_EQ(invites.count(), 0) << "the code stays while it is valid";
  EXPECT_EQ(model->expiresIn(), QStringLiteral("00:00:00 后失效"));
  // One more second puts the time 0.4 past the expiry, and this tick issues the next invite. It
  // again has 3,599.6 seconds to run, hence 00:59:59.
  clock_.advance(1'000);
  EXPECT_NE(model->invite().t, first) << "the tick after the expiry";
  EXPECT_EQ(invites.count(), 1);
  EXPECT_EQ(chips.count(), 0) << "the chips are not rebuilt by the ticker";
  EXPECT_EQ(model->expiresIn(), QStringLiteral("00:59:59 后失效")) << "the countdown starts again";
  EXPECT_EQ(model->qrText(), model->invite().toUri());
}

TEST_F(MyQr, CopyingPutsTheLinkOnTheClipboard) {
  auto model = myQr();
  model->copyLink();
  EXPECT_EQ(clipboard.contents, model->invite().toUri());
  EXPECT_EQ(ui.snackTexts(), QList<QString>{"已复制"});
}

TEST_F(MyQr, SavingWritesThePngUnderTheSuggestedName) {
  QTemporaryDir folder;
  struct Case {
    const char* what;
    std::optional<QString> path;
    QList<QString> snacks;
  };
  const Case cases[] = {
      {"cancelled", std::nullopt, {}},
      {"saved", folder.filePath("mine.png"), {"已保存"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.snacks.clear();
    saveDialog.answer = c.path;
    auto model = myQr();
    model->save();
    // A cancelled save leaves no snack to wait for, so the opened dialog is enough there. A real
    // save is finished when its snack appears.
    ASSERT_TRUE(until([&] { return saveDialog.opened > 0 && (!c.path || !ui.snacks.isEmpty()); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(saveDialog.askedName, QStringLiteral("sorvani-qr.png"));
    EXPECT_EQ(ui.snackTexts(), c.snacks);
    // Cleared for the next case, whose wait would otherwise be met in part by the dialog of this
    // one.
    saveDialog.opened = 0;
  }
  const QImage saved(folder.filePath("mine.png"));
  EXPECT_FALSE(saved.isNull());
  EXPECT_GT(saved.height(), saved.width()) << "the name stands under the code";

  ui.snacks.clear();
  // The parent folder does not exist, so the write fails. Just the start of the snack is compared,
  // because the rest is the reason for the failure.
  saveDialog.answer = folder.filePath("missing/folder/mine.png");
  auto model = myQr();
  model->save();
  ASSERT_TRUE(until([&] { return !ui.snacks.isEmpty(); }));
  EXPECT_TRUE(ui.snackTexts().front().startsWith(QStringLiteral("保存失败："))) << ui.snackTexts().front().toStdString();
}

TEST_F(MyQr, ACardsInviteReachesOnlyThePaneOpenedForIt) {
  struct Case {
    const char* what;
    bool signed_;
    std::optional<QString> cardUsername;
  };
  const Case cases[] = {{"an unsigned username", false, "ann"}, {"a signed username", true, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    invites::InviteLink link = inviteOf("S-ann");
    // The filler bytes are enough, as the presence of a signature decides here: a signed link is
    // passed on without a card username, and an unsigned one hands its username over separately.
    if (c.signed_) link.us = QByteArray(64, 's');
    CardAddFriend cards;
    cards.open(home, account_, link);
    EXPECT_EQ(home.paneKeyParts(), (QStringList{"new", "1"}));
    const std::optional<CardInvite> found = cards.inviteFor(home, account_);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->link, link.toUri());
    EXPECT_EQ(found->cardUsername, c.cardUsername);
    EXPECT_FALSE(cards.inviteFor(home, addAccount(*identity_, "u2")).has_value()) << "meant for another account";

    // The key is the same as the one the card opened, yet the invite is no longer found. It
    // belongs to that one opening, not to the key, so a later pane starts empty.
    home.open({QStringLiteral("new"), QStringLiteral("1")});
    EXPECT_FALSE(cards.inviteFor(home, account_).has_value()) << "a pane opened afterwards by the contacts list";
  }
}

}  // namespace
}  // namespace velaro::app::testing
