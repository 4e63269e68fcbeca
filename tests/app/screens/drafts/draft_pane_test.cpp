// The group draft's pane over a real application state: what it shows as
// answers arrive, creating, giving up, and the hand-over to the group.
#include <gtest/gtest.h>

#include <QDateTime>

#include "chat_fixture.h"
#include "model_signals.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/drafts/group_draft_pane_model.h"
#include "scripted_ui_host.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Seven days in seconds (7 × 86,400), the unit of the draft's sentAt.
constexpr std::int64_t kWeek = 604'800;

// Prepares one draft, D1, with three befriended invitees and no answers yet. Tests change the
// draft's data first and then open a pane on it, or change it under an open pane and call
// notify().
class DraftPane : public ChatTest {
 protected:
  DraftPane() {
    peer_->nickname = QStringLiteral("Bob");
    peer_->markChanged();
    amy_ = addFriend(*account_, QStringLiteral("S-amy"));
    amy_->nickname = QStringLiteral("Amy");
    amy_->markChanged();
    cat_ = addFriend(*account_, QStringLiteral("S-cat"));
    cat_->nickname = QStringLiteral("Cat");
    cat_->markChanged();
    // The order of the invitees is the order of the pane's rows: Bob is row 0, Amy 1, Cat 2.
    account_->groupDrafts.append({.id = QStringLiteral("D1"),
                                  .name = QStringLiteral("读书会"),
                                  .sentAt = clock_.nowSeconds(),
                                  .invitees = {peer_->sid, amy_->sid, cat_->sid}});
  }

  // Refers to the element in the account's list, so it must not be called once the draft has been
  // removed; openPane() calls it too.
  models::GroupDraft& draft() { return account_->groupDrafts.front(); }
  // Changes the data only. An open pane learns of it through notify().
  void accept(const FriendPtr& contact) { draft().accepted.append({.sid = contact->sid}); }
  void notify() { state().notifyListeners(); }

  // Each call builds a separate model on the same draft, so a test can hold two panes at once.
  std::unique_ptr<GroupDraftPaneModel> openPane() {
    return std::make_unique<GroupDraftPaneModel>(
        DraftPaneServices{.state = state(), .ui = ui_, .clock = clock_, .home = home_}, account_, draft());
  }

  // Reads one role of every row as text, so a whole column can be compared in a single check.
  static QStringList column(QAbstractItemModel& model, int role) {
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row) values << model.index(row, 0).data(role).toString();
    return values;
  }

  FriendPtr amy_;
  FriendPtr cat_;
  ScriptedUiHost ui_;
  HomeModel home_{state()};
};

// Two accepts within the week offer the creation, whether or not an automatic attempt failed. A
// gid replaces the offer with the progress line, and the end of the week takes both away.
TEST_F(DraftPane, StatusLineAndCreateFollowTheAcceptsTheClockAndTheEngine) {
  struct Case {
    const char* what;
    int accepts;
    std::int64_t sentAgo;
    std::optional<QString> error;
    bool hasGid;
    bool statusShown;
    QString status;  // when shown
    bool canCreate;
    bool failed;
  };
  const QString retry = QStringLiteral("还没创建成功，请重试");
  const Case cases[] = {
      {"one accept", 1, 0, std::nullopt, false, false, {}, false, false},
      {"two accepts", 2, 0, std::nullopt, false, true, retry, true, false},
      {"an automatic attempt failed", 2, 0, QStringLiteral("网络不可用"), false, true,
       QStringLiteral("自动创建没成功：网络不可用"), true, false},
      {"a second before the week ends", 2, kWeek - 1, std::nullopt, false, true, retry, true, false},
      {"the week is over", 2, kWeek, std::nullopt, false, false, {}, false, true},
      {"the group has its gid", 2, 0, std::nullopt, true, true, QStringLiteral("正在创建群…"), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one draft, so every field a case depends on is written anew, or the previous
    // case would leak into it.
    draft().accepted.clear();
    for (const FriendPtr& contact : {peer_, amy_}) {
      // Adds accepts until the wanted number is reached: 1 gives Bob alone, 2 gives Bob and Amy.
      // More than 2 cannot be asked for here.
      if (draft().accepted.size() < c.accepts) accept(contact);
    }
    // The limit itself counts as over: at an age of 604,799 seconds the draft can still be
    // created, at 604,800 it has failed.
    draft().sentAt = clock_.nowSeconds() - c.sentAgo;
    draft().createError = c.error;
    draft().createdGid = c.hasGid ? std::optional<QString>(QStringLiteral("G1")) : std::nullopt;
    // Opened after the draft is set up, so the pane's first reading is under test and no
    // notification is needed.
    const auto pane = openPane();
    EXPECT_EQ(pane->statusShown(), c.statusShown);
    if (c.statusShown) {
      EXPECT_EQ(pane->statusText(), c.status);
    }
    EXPECT_EQ(pane->canCreate(), c.canCreate);
    EXPECT_EQ(pane->failed(), c.failed);
    EXPECT_EQ(pane->busy(), c.hasGid) << "giving up is refused only while the group is being made";
    if (c.failed) {
      EXPECT_EQ(pane->hint(), QStringLiteral("7 天内同意的好友不足 2 位，建群失败"));
    }
  }
}

TEST_F(DraftPane, TheHintNamesTheExpiryInLocalTimeWithUnpaddedMonthAndDay) {
  // Both parts are local time. Month, day, hour and minute all have one digit, which shows that
  // the date stays unpadded while the time is padded, as in "3/8 07:05".
  const QDateTime sent(QDate(2026, 3, 1), QTime(7, 5));
  draft().sentAt = sent.toSecsSinceEpoch();
  // The time of day is derived, not written out, because a week of seconds can end at another
  // local hour: where clocks go forward on that morning, 07:05 becomes 08:05.
  const QDateTime expiry = sent.addSecs(kWeek);
  const QString when = QStringLiteral("%1/%2 %3:%4")
                           .arg(expiry.date().month())
                           .arg(expiry.date().day())
                           .arg(expiry.time().hour(), 2, 10, QLatin1Char('0'))
                           .arg(expiry.time().minute(), 2, 10, QLatin1Char('0'));
  EXPECT_EQ(openPane()->hint(),
            QStringLiteral("邀请 7 天内有效（到 %1）。2 位好友同意后自动建群，那时还没回复的邀请作废。").arg(when));
  // Checks the expected text itself, since it is built by a formula that could share a mistake
  // with the hint. The time is left out because it depends on the zone.
  EXPECT_TRUE(when.startsWith(QStringLiteral("3/8 "))) << when.toStdString();
}

// The order of precedence is accepted, declined, outdated, waiting. Bob is accepted and outdated
// and shows the accept, Amy is declined and outdated and shows the refusal, Cat is only outdated,
// and the stranger has no answer.
TEST_F(DraftPane, EachInviteeShowsTheFirstAnswerThatHoldsAndAnArrivingAnswerChangesOnlyItsRow) {
  const QString stranger = QStringLiteral("S-gone");
  draft().invitees.append(stranger);
  accept(peer_);
  draft().outdated.insert(peer_->sid);
  draft().declined.insert(amy_->sid);
  draft().outdated.insert(amy_->sid);
  draft().outdated.insert(cat_->sid);
  const auto pane = openPane();
  auto& rows = *qobject_cast<QAbstractItemModel*>(pane->invitees());
  EXPECT_EQ(column(rows, DraftInviteeListModel::NameRole),
            (QStringList{"Bob", "Amy", "Cat", "未知用户"}));
  EXPECT_EQ(column(rows, DraftInviteeListModel::AnswerRole),
            (QStringList{"已同意", "已拒绝加入", "对方版本过旧，需升级到新版", "等待中"}));
  EXPECT_EQ(column(rows, DraftInviteeListModel::ToneRole), (QStringList{"primary", "error", "error", "outline"}));
  const QVariantMap generated = rows.index(3, 0).data(DraftInviteeListModel::AvatarRole).toMap();
  EXPECT_EQ(generated.value("seed").toString(), stranger) << "someone no longer a friend gets a generated avatar";
  EXPECT_EQ(generated.value("label").toString(), QStringLiteral("未知用户"));

  // Recording starts after the first reading. The list must then hold exactly one change, for row
  // 3; a reset of the model or a change to another row would fail the check.
  ModelSignals changes(rows);
  draft().accepted.append({.sid = stranger});
  notify();
  EXPECT_EQ(changes.take(), QStringList{"change 3"});
  EXPECT_EQ(rows.index(3, 0).data(DraftInviteeListModel::AnswerRole).toString(), QStringLiteral("已同意"));
  EXPECT_TRUE(pane->canCreate()) << "the second accept offers the creation";
}

TEST_F(DraftPane, APersonsAvatarIsTheAccountsOwnThenAFriendsThenGenerated) {
  account_->avatar = QStringLiteral("a07");
  // A friend with the account's own sid, so both lookups would match. The different avatars, a07
  // and a01, tell which one was used.
  FriendPtr twin = addFriend(*account_, account_->sid());
  twin->avatar = QStringLiteral("a01");
  amy_->avatar = QStringLiteral("a02");
  // The label is for the generated face: "x" must not turn up in the first two results, which come
  // from the account's and the friend's own data.
  const struct {
    QString sid;
    QString label;
    chat::AvatarFace face;
  } cases[] = {
      {account_->sid(), QStringLiteral("x"), chat::accountAvatar(*account_)},
      {amy_->sid, QStringLiteral("x"), chat::friendAvatar(*amy_)},
      {QStringLiteral("S-gone"), QStringLiteral("Zoe"), {.seed = QStringLiteral("S-gone"), .label = QStringLiteral("Zoe")}},
  };
  for (const auto& c : cases) EXPECT_EQ(personAvatar(*account_, c.sid, c.label), c.face) << c.sid.toStdString();
}

TEST_F(DraftPane, AFailedCreateShowsItsTextAndReturnsToTheWaitingLook) {
  accept(peer_);
  accept(amy_);
  const auto pane = openPane();
  // Notes busy() at each change signal, since the busy state is over again by the time the failure
  // can be checked.
  QList<bool> busyAtChange;
  QObject::connect(pane.get(), &GroupDraftPaneModel::changed, [&] { busyAtChange << pane->busy(); });
  pane->create();
  // The failure arrives later than the call, so the test waits for its snack before it looks at
  // the pane.
  ASSERT_TRUE(until([&] { return !ui_.snacks.isEmpty(); }));
  ASSERT_FALSE(busyAtChange.isEmpty());
  EXPECT_TRUE(busyAtChange.front()) << "the page is busy from the click on";
  // The fixture's account has no relay connection.
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{QStringLiteral("创建失败：账号还没有连上中继")});
  EXPECT_FALSE(pane->busy());
  EXPECT_TRUE(pane->canCreate());
  EXPECT_EQ(account_->groupDrafts.size(), 1) << "the draft stays";
}

TEST_F(DraftPane, GivingUpRemovesTheDraftAndClosesThePaneOnlyOnAConfirmation) {
  // The confirming answer comes last because it removes D1, and openPane() needs the draft in
  // every round.
  for (const std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>(), std::optional<bool>(true)}) {
    SCOPED_TRACE(answer ? (*answer ? "confirmed" : "cancelled") : "dismissed");
    // Puts the draft's pane in the home anew for each answer, so that an empty pane key afterwards
    // can only come from giving up.
    home_.open({QStringLiteral("draft"), QStringLiteral("D1")});
    const auto pane = openPane();
    ui_.confirms.clear();
    ui_.confirmAnswers = {answer};
    pane->cancel();
    // The scripted answer being used up shows that the question was asked; the events run next let
    // the pane act on that answer.
    ASSERT_TRUE(until([&] { return ui_.confirmAnswers.empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(ui_.confirms.size(), 1);
    EXPECT_EQ(ui_.confirms.front().content, QStringLiteral("放弃创建这个群？已经同意的好友不会入群。"));
    EXPECT_EQ(ui_.confirms.front().confirmLabel, QStringLiteral("放弃创建"));
    EXPECT_TRUE(ui_.confirms.front().destructive);
    EXPECT_TRUE(ui_.confirms.front().title.isEmpty());
    // Compares the value held, not whether there is one: none and false both differ from true,
    // while a plain test of the optional would take a refusal for a yes.
    const bool gone = answer == true;
    EXPECT_EQ(account_->groupDrafts.isEmpty(), gone);
    EXPECT_EQ(home_.paneKey().isEmpty(), gone);
  }
}

TEST_F(DraftPane, GivingUpIsNotAskedWhileTheGroupIsBeingMade) {
  accept(peer_);
  accept(amy_);
  draft().createdGid = QStringLiteral("G1");
  const auto pane = openPane();
  pane->cancel();
  // Gives a question that was wrongly started the chance to show up before the check that there is
  // none.
  QCoreApplication::processEvents();
  EXPECT_TRUE(ui_.confirms.isEmpty());
  EXPECT_EQ(account_->groupDrafts.size(), 1);
}

TEST_F(DraftPane, TheCreatedGroupOpensInItsPlaceOnceAfterTheFrame) {
  // The hooks are shared by the whole program and the one set below refers to this test's locals,
  // so the saved ones must be put back at the end. The checks between are EXPECTs for that reason
  // to hold: a failing ASSERT would return before the restore.
  const ChatPageHooks saved = chatPageHooks();
  QStringList opened;
  chatPageHooks().showGroupChatPage = [&](AccountPtr account, GroupPtr group, bool replace) {
    EXPECT_EQ(account, account_);
    EXPECT_TRUE(replace);
    opened << group->gid;
  };
  const auto pane = openPane();
  // A second pane on the same draft, which hears the same notifications but is destroyed before
  // the events run. Its pending hand-over must go with it, or G1 would be opened twice.
  auto closed = openPane();
  // As the engine does it: the draft goes and the group comes in one step.
  account_->groupDrafts.clear();
  auto group = std::make_shared<models::Group>(QStringLiteral("G1"), 0, QByteArray());
  // Ties the group to the draft it was made from: the pane of D1 recognizes its group by this id.
  group->creationInviteId = QStringLiteral("D1");
  account_->groups.append(group);
  // Two notifications before the frame ends and one after the opening must still add up to a
  // single opening.
  notify();
  notify();
  EXPECT_TRUE(opened.isEmpty()) << "nothing opens before the frame ends";
  closed.reset();
  QCoreApplication::processEvents();
  notify();
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, QStringList{"G1"}) << "once, and not from the page that went";
  chatPageHooks() = saved;
}

}  // namespace
}  // namespace velaro::app::testing
