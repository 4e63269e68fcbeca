// The member and group actions of a group's info pages over a real state
// and a group made by the core.
#include <gtest/gtest.h>

#include "group_info_fixture.h"
#include "l10n/localisation.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Each entry as its key, with "=" and the reason when it is disabled.
QStringList shown(const QList<MemberActionEntry>& entries) {
  QStringList keys;
  for (const MemberActionEntry& entry : entries) {
    // The plus binds tighter than the conditional, so the whole "key=reason" text is the first
    // branch and the reason is dereferenced only when it is there.
    keys.append(entry.disabled ? entry.key + QLatin1Char('=') + *entry.disabled : entry.key);
  }
  return keys;
}

// One row of the table below: setUp changes the group or account from the common start, and
// expected lists the entries in menu order, written the way shown() prints them.
struct MemberCase {
  const char* name;
  std::function<void()> setUp;
  QStringList expected;
};

class MemberActions : public GroupInfoTest {};

TEST_F(MemberActions, EntriesFollowMyRoleTheirKindAndTheGroup) {
  // The fixture's group has three members, so taking one out leaves two. That is why removal is
  // refused in the cases that add nobody.
  const auto adminIsMe = [this] { setAdmins({me_}); };
  const std::vector<MemberCase> cases{
      {"an admin of three: remove is refused", adminIsMe,
       {"remark", "friend", "appoint", "remove=移除后成员不足 3 人", "report"}},
      {"an admin of three revoking an admin",
       [this] { setAdmins({me_, bob_}); },
       {"remark", "friend", "revoke=只剩 3 人，撤销后没人能补上管理员", "remove=移除后成员不足 3 人", "report"}},
      {"an admin of four: everything offered",
       [this] {
         // A fourth member lifts both refusals: three remain after a removal, and the revoke is no
         // longer held back by a group of just three.
         addMembers(1);
         setAdmins({me_, bob_});
       },
       {"remark", "friend", "revoke", "remove", "report"}},
      {"five admins: no more appointing",
       [this] {
         // setAdmins rewrites the flag of every member, so it has to run before addMembers; the
         // other way round the added admins would be plain again. Me and four more make the full
         // five.
         setAdmins({me_});
         addMembers(4, true);
       },
       {"remark", "friend", "appoint=管理员已满 5 人", "remove", "report"}},
      {"four admins: appointing still open",
       [this] {
         // Me and three more make four admins, one below the limit, so Bob can still be appointed.
         setAdmins({me_});
         addMembers(3, true);
       },
       {"remark", "friend", "appoint", "remove", "report"}},
      {"a plain member sees no admin entries", [this] { setAdmins({bob_}); },
       {"remark", "friend", "report"}},
      {"a friend is invited back instead of asked",
       [this] {
         setAdmins({me_});
         befriendBob();
       },
       {"remark", "rejoin", "appoint", "remove=移除后成员不足 3 人", "report"}},
      {"a request already sent",
       [this] {
         setAdmins({me_});
         // An empty entry under Bob's sid is enough: its presence marks the request as sent.
         account_->pending.insertOrAssign(bob_, {});
       },
       {"remark", "friend=已申请，等待对方同意", "appoint", "remove=移除后成员不足 3 人", "report"}},
      {"a dissolved group", [this] {
         setAdmins({me_});
         group_->status = models::GroupStatus::dissolved;
       },
       {"remark", "report"}},
      {"a group deleted from this device", [this] {
         setAdmins({me_});
         // The status stays active here, so the flag alone has to take the entries away.
         group_->dropped = true;
       },
       {"remark", "report"}},
  };
  // A copy from before the first case, put back at the start of each one.
  const QList<GroupMember> members = group_->members;
  for (const MemberCase& test : cases) {
    SCOPED_TRACE(test.name);
    // Cases leave extra members, admin flags, friends and requests behind. All of it is reset
    // before setUp runs, so the order of the cases does not matter.
    group_->members = members;
    group_->status = models::GroupStatus::active;
    group_->dropped = false;
    account_->friends.clear();
    account_->pending = {};
    test.setUp();
    QStringList expected;
    for (const QString& key : test.expected) expected.append(t(key));
    EXPECT_EQ(shown(info_->memberActions(bob_)), expected);
  }
}

TEST_F(MemberActions, NoFriendEntryForMyselfOrAnotherAccountOfThisDevice) {
  const AccountPtr other = addAccount(*identity_, "u2");
  group_->members.append(GroupMember{.sid = other->sid(), .join_order = 9});
  for (const QString& sid : {me_, other->sid()}) {
    // Only the friend entry is ruled out; which other entries these two get is left open.
    for (const MemberActionEntry& entry : info_->memberActions(sid)) EXPECT_NE(entry.key, "friend");
  }
}

TEST_F(MemberActions, TheMenuOfAllEntriesGreysTheRefusedOnesAndTheRightClickOneLeavesThemOut) {
  setAdmins({me_});
  // The last argument chooses the kind of menu: false lists all entries with the refused ones
  // greyed, true lists only those that can be chosen.
  await(info_->memberMenu(bob_, QPointF(10, 20), false));
  await(info_->memberMenu(bob_, QPointF(10, 20), true));
  ASSERT_EQ(ui_.menus.size(), 2);
  const QList<MenuEntry>& all = ui_.menus[0].second;
  ASSERT_EQ(all.size(), 5);
  // Index 3 follows from the order remark, friend, appoint, remove, report for a lone admin
  // looking at a plain member.
  EXPECT_EQ(all[3].label, t("移除成员"));
  EXPECT_EQ(all[3].disabled, t("移除后成员不足 {p0} 人", {{"p0", "3"}}));
  EXPECT_TRUE(all[3].destructive);
  const QList<MenuEntry>& enabled = ui_.menus[1].second;
  ASSERT_EQ(enabled.size(), 4);
  for (const MenuEntry& entry : enabled) EXPECT_NE(entry.label, t("移除成员"));
}

TEST_F(MemberActions, AChosenMenuEntryRunsItsAction) {
  // The answer is an index into the menu. The first entry then asks for a text, which the next
  // queued answer supplies.
  ui_.menuAnswers.push_back(0);  // "群内备注"
  ui_.textAnswers.push_back(QStringLiteral("老鲍"));
  await(info_->memberMenu(bob_, QPointF(), false));
  EXPECT_EQ(state().groupState().memberName(account_, group_, bob_), "老鲍");
}

class GroupCommands : public GroupInfoTest {};

TEST_F(GroupCommands, AProposalStartsWithItsSnackAndARefusalComesBackAsTheActionError) {
  setAdmins({me_});
  relayAccepts(2);  // the proposal and my approval
  await(info_->runMemberAction(bob_, "appoint"));
  EXPECT_EQ(ui_.snackTexts().value(0), t("已发起提案，等管理员同意"));
  ASSERT_EQ(group_->proposals.size(), 1);
  EXPECT_EQ(group_->proposals.begin()->second.type, models::ProposalType::appointAdmin);
  EXPECT_EQ(group_->proposals.begin()->second.sid, bob_);

  // Greyed in the menu, refused again when asked for all the same.
  ui_.confirmAnswers.push_back(true);
  // The prompt is answered with yes, so what stops the removal is the rule (three members less one
  // is two) and not a dismissed question. The count of proposals stays at the one from above.
  await(info_->runMemberAction(bob_, "remove"));
  // The reason is a localised text of its own, set into the localised failure message.
  EXPECT_EQ(ui_.snackTexts().value(1), t("操作失败：{p0}", {{"p0", t("移除后成员不足 {p0} 人", {{"p0", "3"}})}}));
  EXPECT_EQ(group_->proposals.size(), 1);
}

TEST_F(GroupCommands, RemovingAsksFirstWithTheApprovalHint) {
  setAdmins({me_});
  ui_.confirmAnswers.push_back(false);
  await(info_->runMemberAction(bob_, "remove"));
  ASSERT_EQ(ui_.confirms.size(), 1);
  EXPECT_EQ(ui_.confirms[0].title, t("移除 {p0}？", {{"p0", "Bob"}}));
  EXPECT_EQ(ui_.confirms[0].content, t("需要 {p0} 名管理员同意。", {{"p0", "3"}}));
  EXPECT_EQ(ui_.confirms[0].confirmLabel, t("移除成员"));
  EXPECT_TRUE(ui_.confirms[0].icon.isEmpty());
  EXPECT_TRUE(ui_.snacks.isEmpty());
  // The question comes before any traffic: a no leaves neither a message nor a request.
  EXPECT_TRUE(http_.requests.empty());
}

TEST_F(GroupCommands, UnchangedNamesAndAnnouncementsSendNothing) {
  setAdmins({me_});
  group_->announcement = QStringLiteral("周五聚餐");
  // Used up in the order of the calls below. The first two match the current name and announcement
  // once the spaces around them are trimmed; nullopt is a prompt dismissed without an answer.
  ui_.textAnswers = {QStringLiteral("  team  "), QStringLiteral("周五聚餐 "), std::nullopt};
  await(info_->rename());
  await(info_->announce());
  await(info_->rename());
  ASSERT_EQ(ui_.texts.size(), 3);
  EXPECT_EQ(ui_.texts[0].title, t("修改群名"));
  EXPECT_EQ(ui_.texts[0].maxRunes, 64);
  EXPECT_EQ(ui_.texts[0].tooLong, t("群名最多 {p0} 个字", {{"p0", "64"}}));
  // A group must keep a name, so an empty one is not accepted, while an empty announcement is
  // allowed because it clears the old one.
  EXPECT_FALSE(ui_.texts[0].allowEmpty);
  EXPECT_EQ(ui_.texts[1].initial, "周五聚餐");
  EXPECT_EQ(ui_.texts[1].maxRunes, 1000);
  EXPECT_TRUE(ui_.texts[1].allowEmpty);
  EXPECT_TRUE(ui_.texts[1].multiline);
  EXPECT_TRUE(ui_.snacks.isEmpty());
  EXPECT_TRUE(group_->proposals.isEmpty());
  EXPECT_TRUE(http_.requests.empty());
}

TEST_F(GroupCommands, AnEmptyAnnouncementIsProposedToClearIt) {
  setAdmins({me_});
  group_->announcement = QStringLiteral("old");
  // Three spaces trim to an empty text. That differs from "old", so it counts as a change and goes
  // out as a proposal, unlike the unchanged texts in the test above.
  ui_.textAnswers.push_back(QStringLiteral("   "));
  relayAccepts(2);  // the proposal and my approval
  await(info_->announce());
  ASSERT_EQ(group_->proposals.size(), 1);
  EXPECT_EQ(group_->proposals.begin()->second.type, models::ProposalType::announce);
  EXPECT_EQ(group_->proposals.begin()->second.text, "");
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{t("已发起提案，等管理员同意")});
}

TEST_F(GroupCommands, TheConfirmationsOfLeavingDissolvingAndDeleting) {
  setAdmins({me_});
  // Every question is declined, so only the wording is tested and the group, the page and the
  // relay stay untouched.
  ui_.confirmAnswers = {false, false, false};
  await(info_->leave());
  addMembers(1);
  await(info_->dissolve());
  await(info_->deleteConversation());
  ASSERT_EQ(ui_.confirms.size(), 3);
  EXPECT_EQ(ui_.confirms[0].title, t("退出这个群？"));
  EXPECT_EQ(ui_.confirms[0].content, t("你退出后成员不足 {p0} 人，群将自动解散", {{"p0", "3"}}));
  EXPECT_TRUE(ui_.confirms[0].icon.isEmpty());
  EXPECT_EQ(ui_.confirms[1].confirmLabel, t("解散群"));
  EXPECT_FALSE(ui_.confirms[1].icon.isEmpty()) << "dissolving warns";
  EXPECT_FALSE(ui_.confirms[2].icon.isEmpty()) << "deleting warns";
  EXPECT_EQ(ui_.confirms[2].confirmLabel, t("删除"));
  EXPECT_EQ(deleted_, 0);
  EXPECT_FALSE(group_->dropped);
  EXPECT_TRUE(http_.requests.empty());

  ui_.confirmAnswers.push_back(false);
  await(info_->leave());
  EXPECT_EQ(ui_.confirms[3].content, t("退出后不再收到这个群的消息，本机的聊天记录会保留。"));
}

TEST_F(GroupCommands, DeletingLeavesThePageAtOnceAndTheGroupGoes) {
  group_->status = models::GroupStatus::dissolved;  // nothing to leave on the relay
  ui_.confirmAnswers.push_back(true);
  await(info_->deleteConversation());
  // The page's callback has run by the time the action returns. The group itself is looked at only
  // after settling, since its removal may finish later.
  EXPECT_EQ(deleted_, 1);
  settle();
  EXPECT_TRUE(group_->dropped);
}

TEST_F(GroupCommands, RemarksStayTrimmedAndAnEmptyOneRemovesIt) {
  // The three answers differ in effect: a text sets the remark, nullopt leaves it alone, and an
  // empty string removes it so that the member's own name shows again.
  ui_.textAnswers = {QStringLiteral("老鲍"), std::nullopt, QStringLiteral("")};
  await(info_->remark(bob_));
  EXPECT_EQ(state().groupState().memberName(account_, group_, bob_), "老鲍");
  await(info_->remark(bob_));
  EXPECT_EQ(ui_.texts[1].initial, "老鲍");
  EXPECT_EQ(state().groupState().memberName(account_, group_, bob_), "老鲍") << "a dismissed prompt changes nothing";
  await(info_->remark(bob_));
  EXPECT_EQ(state().groupState().memberName(account_, group_, bob_), "Bob");
  EXPECT_EQ(ui_.texts[0].hint, t("只在本机显示，不会传输"));
}

TEST_F(GroupCommands, AFriendRequestThatFailsShowsTheStatesReason) {
  account_->setDevice(std::nullopt);  // not registered on the relay
  // The first prompt is dismissed and the second answered. Only the second attempt gets as far as
  // failing, which is why a single snack is expected at the end.
  ui_.textAnswers = {std::nullopt, QStringLiteral(" 你好 ")};
  await(info_->runMemberAction(bob_, "friend"));
  EXPECT_TRUE(ui_.snacks.isEmpty()) << "a dismissed greeting sends nothing";
  await(info_->runMemberAction(bob_, "friend"));
  EXPECT_EQ(ui_.texts[0].hint, t("打个招呼（可选）"));
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{t("申请失败：{p0}", {{"p0", t("账号还没有连上中继")}})});
}

TEST_F(GroupCommands, ReportsNameTheMemberAsTheGroupNamesThem) {
  // The remark is set so that the reported name can be told from Carol's own.
  group_->remarks.insertOrAssign(carol_, QStringLiteral("卡罗"));
  await(info_->runMemberAction(carol_, "report"));
  await(info_->reportGroup());
  // An unknown key is ignored: no further report and no error.
  await(info_->runMemberAction(carol_, "no-such-key"));
  ASSERT_EQ(users_.reported.size(), 1);
  EXPECT_EQ(users_.reported[0], std::make_pair(QStringLiteral("卡罗"), carol_));
  EXPECT_EQ(groupReports_.reported, QList<QString>{group_->gid});
  EXPECT_TRUE(ui_.snacks.isEmpty());
}

TEST_F(GroupCommands, WorkThatResumesAfterThePageWentShowsNothing) {
  setAdmins({me_});
  relayAccepts(2);  // the proposal and my approval
  // The task starts running at the call and is suspended when the page's object goes away on the
  // next line. After that it may finish its work on the state, but must not reach back into the
  // freed object or show a snack.
  QCoro::Task<void> proposing = info_->runMemberAction(bob_, "appoint");
  info_.reset();
  await(std::move(proposing));
  EXPECT_TRUE(ui_.snacks.isEmpty());
  EXPECT_EQ(group_->proposals.size(), 1) << "the proposal already started completes";
}

}  // namespace
}  // namespace velaro::app::testing
