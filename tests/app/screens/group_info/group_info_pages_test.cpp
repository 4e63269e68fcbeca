// The view models of the group's side-panel pages: what they show per role
// and group state, and the invite page's rules.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "group_actions/group_helpers.h"
#include "group_actions/proposal_texts.h"
#include "group_info/invite_progress.h"
#include "group_info_fixture.h"
#include "l10n/localisation.h"
#include "screens/group_info/group_info_model.h"
#include "screens/group_info/group_invite_model.h"
#include "screens/group_info/member_info_model.h"
#include "screens/home/home_model.h"
#include "screens/kit/menu_model.h"
#include "support/spin_until.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// A row without a key gives an empty string, so it still shows up as a difference in the
// comparison.
QStringList keysOf(const QVariantList& rows) {
  QStringList keys;
  for (const QVariant& row : rows) keys.append(row.toMap().value("key").toString());
  return keys;
}

// Builds the info page with a callback that closes the home's pane, which lets a test follow a
// deletion from the page to the home.
class GroupInfoPage : public GroupInfoTest {
 protected:
  std::unique_ptr<GroupInfoModel> page() {
    return std::make_unique<GroupInfoModel>(services(), account_, group_, [this] { home_.close(); });
  }
  HomeModel home_{state()};
};

TEST_F(GroupInfoPage, RowsAndButtonsPerRoleAndGroupState) {
  // The rows are listed in the order the page shows them.
  struct Case {
    const char* name;
    bool admin;
    models::GroupStatus status;
    QStringList rows;
  };
  const std::vector<Case> cases{
      {"an admin", true, models::GroupStatus::active, {"rename", "leave", "dissolve", "report", "delete"}},
      {"a member", false, models::GroupStatus::active, {"leave", "report", "delete"}},
      {"an admin of a dissolved group", true, models::GroupStatus::dissolved, {"report", "delete"}},
      {"a member who left", false, models::GroupStatus::left, {"report", "delete"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    setAdmins(test.admin ? QList<QString>{me_} : QList<QString>{bob_});
    group_->status = test.status;
    // A new page per case, made after the role and status are set.
    const auto info = page();
    const bool active = test.status == models::GroupStatus::active;
    EXPECT_EQ(keysOf(info->rows()), test.rows);
    EXPECT_EQ(info->usable(), active) << "the invite and proposals buttons";
    EXPECT_EQ(info->canAnnounce(), active && test.admin);
    EXPECT_EQ(info->statusIsNote(), !active);
    // The status note is dereferenced only for a group that is not active; an active one shows its
    // count of three members instead.
    EXPECT_EQ(info->statusLine(), active ? t("成员（{p0}）", {{"p0", "3"}}) : *groupStatusNote(*group_));
    EXPECT_EQ(info->newInvite(nullptr), nullptr);
  }
}

TEST_F(GroupInfoPage, MembersInTheGroupsOrderWithMyMarkAndTheAdminTag) {
  setAdmins({bob_});
  group_->remarks.insertOrAssign(carol_, QStringLiteral("卡罗"));
  const auto info = page();
  const QVariantList members = info->members();
  ASSERT_EQ(members.size(), 3);
  QStringList seen;
  for (const QVariant& entry : members) {
    const QVariantMap member = entry.toMap();
    // Folds each member into one string, such as "Bob/admin", so that a single comparison checks
    // names, marks and order together.
    seen.append(member.value("name").toString() + (member.value("me").toBool() ? "/me" : "") +
                (member.value("admin").toBool() ? "/admin" : ""));
  }
  // My own name is asked from the state, while Carol appears under the remark set above.
  EXPECT_EQ(seen, (QStringList{state().groupState().memberName(account_, group_, me_) + "/me", "Bob/admin", "卡罗"}));
  EXPECT_EQ(info->announcement(), "");
}

TEST_F(GroupInfoPage, TheProposalsBadgeCountsOpenProposalsAndFollowsTheState) {
  const auto info = page();
  EXPECT_EQ(info->openProposals(), 0);
  QSignalSpy changed(info.get(), &GroupInfoModel::changed);
  const std::int64_t now = state().nowSeconds();
  group_->proposals.insertOrAssign("a", {.id = "a", .expires = now + 60});
  group_->proposals.insertOrAssign("b", {.id = "b", .expires = now + 60});
  // Expires exactly now and already counts as ended, so a proposal is open only while its expiry
  // lies in the future. That leaves two of the three.
  group_->proposals.insertOrAssign("old", {.id = "old", .expires = now});
  // The proposals were written directly into the group, so the state has to be told before the
  // page can pass the change on.
  state().notifyListeners();
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(info->openProposals(), 2);
}

TEST_F(GroupInfoPage, MyOwnRowOpensNothingAndAnotherOpensItsMenus) {
  setAdmins({me_});
  const auto info = page();
  info->openMember(me_, 5, 5);
  info->openMemberMenu(me_, 5, 5);
  // Opening a menu may go through queued work. Draining the queue first gives a wrongly opened
  // menu the chance to appear before the check that there is none.
  QCoreApplication::processEvents();
  EXPECT_TRUE(ui_.menus.isEmpty());
  info->openMember(carol_, 40, 50);
  info->openMemberMenu(carol_, 40, 50);
  QCoreApplication::processEvents();
  ASSERT_EQ(ui_.menus.size(), 2);
  // The click's coordinates arrive unchanged as the menu's position.
  EXPECT_EQ(ui_.menus[0].first, QPointF(40, 50));
  EXPECT_EQ(ui_.menus[0].second.size(), 5) << "the click menu shows the refused removal greyed";
  EXPECT_EQ(ui_.menus[1].second.size(), 4) << "the right-click menu leaves it out";
}

TEST_F(GroupInfoPage, DeletingTheConversationEmptiesTheRightPane) {
  group_->status = models::GroupStatus::dissolved;
  home_.open({"group", group_->gid});
  ASSERT_FALSE(home_.paneKeyParts().isEmpty());
  const auto info = page();
  ui_.confirmAnswers.push_back(true);
  // The confirmed deletion runs the page's callback, which closes the pane opened above. The group
  // is already dissolved, so it does not have to be left first.
  info->run("delete");
  QCoreApplication::processEvents();
  EXPECT_TRUE(home_.paneKeyParts().isEmpty());
}

TEST(ContextMenu, ADisabledEntryCannotBeChosen) {
  MenuModel menu(QPointF(), {{.label = "a"}, {.label = "b", .disabled = QStringLiteral("why")}}, nullptr);
  QSignalSpy chosen(&menu, &MenuModel::chosen);
  EXPECT_EQ(menu.entries()[1].toMap().value("reason").toString(), "why");
  menu.choose(1);
  EXPECT_EQ(chosen.count(), 0);
  // Choosing the disabled entry neither reports a choice nor closes the menu, so the enabled one
  // can still be chosen afterwards.
  EXPECT_TRUE(menu.isOpen());
  menu.choose(0);
  EXPECT_EQ(chosen.count(), 1);
}

class MemberInfoPage : public GroupInfoTest {};

TEST_F(MemberInfoPage, TheAddFriendRowIsOfferedInertOnceAskedAndAbsentForFriends) {
  // The same page object is read after each change to the account, so its answers have to follow
  // the account and not the moment it was made.
  const MemberInfoModel page(services(), account_, group_, bob_, [] {});
  EXPECT_EQ(page.name(), "Bob");
  EXPECT_TRUE(page.friendOffered());
  EXPECT_TRUE(page.friendEnabled());
  EXPECT_EQ(page.friendTitle(), t("加为好友"));

  account_->pending.insertOrAssign(bob_, {});
  EXPECT_FALSE(page.friendEnabled());
  EXPECT_EQ(page.friendTitle(), t("已申请，等待对方同意"));
  const_cast<MemberInfoModel&>(page).run("friend");
  QCoreApplication::processEvents();
  EXPECT_TRUE(ui_.texts.isEmpty()) << "the inert row asks nothing";

  befriendBob();
  // The pending request is still there, so being a friend outweighs it and the row goes entirely.
  EXPECT_FALSE(page.friendOffered());
}

TEST(InviteProgress, TheLatestInvitationsStateInRuleOrder) {
  models::Group group;
  // Only a and b are admins; c's approval is added below to show that it is left out, which gives
  // 2 of 3 and not 3 of 3.
  group.members = {{.sid = "a", .admin = true}, {.sid = "b", .admin = true}, {.sid = "c"}};
  const std::int64_t now = 1'000'000;
  models::GroupProposal proposal{.id = "p", .expires = now + 10};
  proposal.approvals.insertOrAssign("a", {});
  proposal.approvals.insertOrAssign("b", {});
  proposal.approvals.insertOrAssign("c", {});  // no longer an admin: not counted
  group.proposals.insertOrAssign("p", proposal);
  // Its expiry equals now, the first second at which a proposal counts as run out.
  group.proposals.insertOrAssign("ended", {.id = "ended", .expires = now});
  struct Case {
    const char* name;
    models::MemberInvite invite;
    QString text;
    bool underWay;
  };
  // Several rows satisfy more than one rule, which pins their order. Outdated beats a welcome, a
  // committer beats a missing proposal, and a key package beats the age, since a time of 0 would
  // otherwise be long expired. The week is 7 x 86,400 = 604,800 seconds: at 604,799 the invitation
  // still waits, at 604,800 it is over.
  const std::vector<Case> cases{
      {"too old an app wins", {.at = now, .welcome = QByteArray("w"), .outdated = true},
       t("对方版本过旧，需升级到新版"), false},
      {"committed", {.at = 0, .proposalId = "gone", .committer = "a"}, t("已通过，正在发送入群信息"), true},
      {"waiting for the friend", {.at = now - 604'799}, t("已邀请，等对方同意"), true},
      {"a week without an answer", {.at = now - 604'800}, t("邀请已过期"), false},
      {"agreed, proposal coming", {.at = 0, .keyPackage = QByteArray("kp")}, t("对方已同意，正在发起提案"), true},
      {"the proposal went", {.at = now, .proposalId = "gone"}, t("提案已失效"), false},
      {"the proposal ran out", {.at = now, .proposalId = "ended"}, t("提案已失效"), false},
      {"approvals by current admins", {.at = now, .proposalId = "p"},
       t("等管理员同意 {p0}/{p1}", {{"p0", "2"}, {"p1", "3"}}), true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const InviteProgress progress = inviteProgress(group, test.invite, now);
    EXPECT_EQ(progress.text, test.text);
    EXPECT_EQ(progress.underWay, test.underWay);
  }
  // No times are given, so the place in the list decides: x has the invitations 1 and 3, and the
  // later entry is returned.
  group.invites = {{.id = "1", .sid = "x"}, {.id = "2", .sid = "y"}, {.id = "3", .sid = "x"}};
  ASSERT_NE(latestInvite(group, "x"), nullptr);
  EXPECT_EQ(latestInvite(group, "x")->id, "3");
  EXPECT_EQ(latestInvite(group, "z"), nullptr);
}

class InvitePage : public GroupInfoTest {
 protected:
  // Asks the page for its candidates on every call, so the row reflects the present state. A sid
  // that is not listed gives an empty map, whose values read as empty or false.
  static QVariantMap rowOf(const GroupInviteModel& page, const QString& sid) {
    for (const QVariant& row : page.candidates()) {
      if (row.toMap().value("sid") == sid) return row.toMap();
    }
    return {};
  }
};

TEST_F(InvitePage, OnlyConnectedUnblockedRealFriendsOutsideTheGroupAreListed) {
  keyedFriend("S-amy", "Amy");
  // Each friend from here on fails exactly one condition: Dan is not connected, Eve is blocked,
  // Demo is a demo contact and Bob is in the group. Amy meets them all.
  keyedFriend("S-dan", "Dan")->connected = false;
  keyedFriend("S-eve", "Eve");
  account_->blocked.insertOrAssign("S-eve", {});
  keyedFriend("S-demo", "Demo")->demo = true;
  befriendBob();  // already a member
  const GroupInviteModel page(state(), ui_, account_, group_);
  QStringList sids;
  for (const QVariant& row : page.candidates()) sids.append(row.toMap().value("sid").toString());
  EXPECT_EQ(sids, QStringList{"S-amy"});
  EXPECT_FALSE(page.refused());
  EXPECT_EQ(page.notice(), inviteProposalHint(*group_));
}

TEST_F(InvitePage, TheButtonPerInvitationStateAndRefusal) {
  keyedFriend("S-amy", "Amy");
  keyedFriend("S-ben", "Ben");
  // Without the peer's key Cy cannot be invited yet, though nothing has been sent to him.
  keyedFriend("S-cy", "Cy")->peerFkPub.reset();
  const std::int64_t now = state().nowSeconds();
  // Exactly a week old, the first second at which it counts as expired; Ben's, ten seconds old, is
  // still waiting.
  group_->invites.append({.id = "i1", .sid = "S-amy", .at = now - 604'800});
  group_->invites.append({.id = "i2", .sid = "S-ben", .at = now - 10});
  const GroupInviteModel page(state(), ui_, account_, group_);
  const QVariantMap expired = rowOf(page, "S-amy");
  EXPECT_EQ(expired.value("progress").toString(), t("邀请已过期"));
  EXPECT_TRUE(expired.value("invitable").toBool()) << "an expired invitation can be sent again";
  EXPECT_TRUE(expired.value("enabled").toBool());
  const QVariantMap waiting = rowOf(page, "S-ben");
  EXPECT_EQ(waiting.value("progress").toString(), t("已邀请，等对方同意"));
  EXPECT_FALSE(waiting.value("invitable").toBool());
  const QVariantMap keyless = rowOf(page, "S-cy");
  EXPECT_EQ(keyless.value("progress").toString(), t("正在和对方交换密钥"));
  // The two flags are separate: invitable says that no invitation is under way, enabled that the
  // button can be pressed now. Cy's button is therefore there but off until the keys are
  // exchanged.
  EXPECT_TRUE(keyless.value("invitable").toBool());
  EXPECT_FALSE(keyless.value("enabled").toBool());

  // Changed after the page was made. Amy's button was on a moment ago, so its going off shows that
  // the group's status overrides the friend's own row.
  group_->status = models::GroupStatus::left;
  EXPECT_TRUE(page.refused());
  EXPECT_EQ(page.notice(), t("这个群已不能发消息"));
  EXPECT_FALSE(rowOf(page, "S-amy").value("enabled").toBool()) << "every button is off in a group I left";
}

TEST_F(InvitePage, AFriendBeingInvitedCannotBeInvitedTwiceAndThenShowsTheInvitation) {
  keyedFriend("S-amy", "Amy");
  GroupInviteModel page(state(), ui_, account_, group_);
  page.invite("S-amy");
  // The request is left unanswered, which holds the invitation in flight for the checks that
  // follow.
  velaro::testing::spinUntil([&] { return !http_.requests.empty(); });
  ASSERT_FALSE(http_.requests.empty()) << "the invitation is on its way";
  EXPECT_FALSE(rowOf(page, "S-amy").value("enabled").toBool());
  page.invite("S-amy");
  // Gives a wrongly started second invitation the chance to send its request before they are
  // counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(http_.requests.size(), 1u) << "no second invitation while the first is sent";

  // The relay takes the invitation and what follows it.
  for (int sent = 0; sent < 4 && ui_.snacks.isEmpty(); ++sent) {
    // Counted before the answer, so that a request caused by it shows as growth. Each pass answers
    // one request and waits for the next one or for the snack; four passes at most keep the loop
    // from running on.
    const std::size_t asked = http_.requests.size();
    http_.answerNext(200, R"({"seq":1})");
    velaro::testing::spinUntil([&] { return !ui_.snacks.isEmpty() || http_.requests.size() > asked; });
  }
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{t("已发出邀请，对方同意后发起入群提案")});
  // The button is now held back by the waiting invitation itself and no longer by the sending.
  const QVariantMap row = rowOf(page, "S-amy");
  EXPECT_EQ(row.value("progress").toString(), t("已邀请，等对方同意"));
  EXPECT_FALSE(row.value("invitable").toBool());
}

TEST_F(InvitePage, AFailedInvitationShowsTheErrorAndFreesTheButton) {
  keyedFriend("S-amy", "Amy");
  GroupInviteModel page(state(), ui_, account_, group_);
  page.invite("S-amy");
  velaro::testing::spinUntil([&] { return !http_.requests.empty(); });
  ASSERT_FALSE(http_.requests.empty());
  http_.answerNext(400, R"({"error":"bad"})");
  velaro::testing::spinUntil([&] { return !ui_.snacks.isEmpty(); });
  ASSERT_EQ(ui_.snacks.size(), 1);
  // With an empty reason the template leaves just its opening words, so the check holds whatever
  // reason follows them.
  EXPECT_TRUE(ui_.snackTexts()[0].startsWith(t("操作失败：{p0}", {{"p0", ""}}))) << ui_.snackTexts()[0].toStdString();
  const QVariantMap row = rowOf(page, "S-amy");
  // The failed attempt leaves no invitation that counts as under way, so Amy can be invited again
  // at once.
  EXPECT_TRUE(row.value("invitable").toBool()) << row.value("progress").toString().toStdString();
  EXPECT_TRUE(row.value("enabled").toBool());
}

}  // namespace
}  // namespace velaro::app::testing
