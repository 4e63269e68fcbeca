/*
 * Checks the helper functions that turn a group's state into the words a reader sees: status
 * notes, message previews, proposal titles, approval hints and dates. The tests change the
 * fixture's group in place or hand messages to it, then compare the result with the exact text.
 * Previews follow the group as it stands at the call, so one test can walk through several states
 * in turn. The last test looks at the other direction, namely what a text dialog passes on to the
 * scripted window.
 */
#include "group_actions/group_helpers.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "group_actions/group_text_dialog.h"
#include "group_actions/mention_tokens.h"
#include "group_actions/proposal_texts.h"
#include "group_chat_fixture.h"
#include "runtime/errors.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using models::GroupStatus;
using models::ProposalType;

class GroupHelpersTest : public GroupChatTest {};

// Active is the one status here without a note; the others pair a reason with being unusable.
TEST_F(GroupHelpersTest, OnlyAnActiveGroupStillOnThisDeviceIsUsable) {
  const std::vector<std::tuple<GroupStatus, bool, std::optional<QString>>> cases{
      {GroupStatus::active, true, std::nullopt},    {GroupStatus::left, false, "你已退出这个群"},
      {GroupStatus::abnormal, false, "群状态异常"}, {GroupStatus::removed, false, "你已不在这个群里"},
      {GroupStatus::dissolved, false, "群已解散"},  {GroupStatus::expired, false, "离线太久，需要重新入群"},
  };
  for (const auto& [status, usable, note] : cases) {
    SCOPED_TRACE(note.value_or("active").toStdString());
    group_->status = status;
    EXPECT_EQ(groupUsable(*group_), usable);
    EXPECT_EQ(groupStatusNote(*group_), note);
  }
  // Back to active first, so that dropped alone is what makes the group unusable.
  group_->status = GroupStatus::active;
  group_->dropped = true;
  EXPECT_FALSE(groupUsable(*group_));
}

// The preview follows the newest message, so each step builds on the ones before it.
TEST_F(GroupHelpersTest, ThePreviewNamesTheSenderOfAMembersMessageOnly) {
  EXPECT_EQ(groupPreview(state(), account_, group_), "还没有消息");
  receive(bob_, "hello");
  EXPECT_EQ(groupPreview(state(), account_, group_), "Bob: hello");
  // Carol is the sender here too, but a system message stands without a name.
  receive(carol_, "note", [](models::Message::Fields& f) { f.system = true; });
  EXPECT_EQ(groupPreview(state(), account_, group_), "note");
  sent("mine");
  EXPECT_EQ(groupPreview(state(), account_, group_), "mine");
  receive(bob_, "again");
  // The block comes after the message arrived: what is already stored gets hidden as well, and
  // Bob's name goes with it.
  state().block(account_, bob_, "Bob");
  EXPECT_EQ(groupPreview(state(), account_, group_), "已屏蔽的消息");
  EXPECT_TRUE(blockedInGroup(*account_, group_->messages().last()));
  // Index 2 is "mine" in the order hello, note, mine, again.
  EXPECT_FALSE(blockedInGroup(*account_, group_->messages()[2])) << "my own message";
}

TEST_F(GroupHelpersTest, ThePreviewShowsMentionsAsTheMembersNamesAsTheBubbleDoes) {
  receive(bob_, "hi " + mentionToken(carol_), [&](models::Message::Fields& f) { f.mentions = {carol_}; });
  EXPECT_EQ(groupPreview(state(), account_, group_), "Bob: hi @Carol");
  // With burnTtl set, the text and its mention give way to a placeholder, while the sender's name
  // stays.
  receive(bob_, "burning " + mentionToken(carol_), [&](models::Message::Fields& f) {
    f.mentions = {carol_};
    f.burnTtl = 10;
  });
  EXPECT_EQ(groupPreview(state(), account_, group_), "Bob: [阅后即焚]") << "protected content stays hidden";
}

TEST_F(GroupHelpersTest, ProposalsAreTitledByTheirKindAndTheMembersName) {
  struct Case {
    ProposalType type;
    bool rejoin;
    QString text;
    QString expected;
  };
  const std::vector<Case> cases{
      {ProposalType::addMember, true, {}, "Bob 换设备后重新入群"},
      {ProposalType::addMember, false, {}, "邀请 Bob 入群"},
      {ProposalType::removeMember, false, {}, "移除 Bob"},
      {ProposalType::appointAdmin, false, {}, "设 Bob 为管理员"},
      {ProposalType::revokeAdmin, false, {}, "取消 Bob 的管理员"},
      {ProposalType::rename, false, "New name", "群名改为「New name」"},
      {ProposalType::announce, false, "text", "修改群公告"},
      {ProposalType::dissolve, false, {}, "解散群"},
  };
  // Bob is passed for each kind, though the titles for rename, announce and dissolve leave him
  // out. The text shows up for rename alone; an announcement's text is not quoted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    EXPECT_EQ(proposalTitleOf(state(), account_, group_, c.type, c.rejoin, bob_, c.text), c.expected);
  }
  models::GroupProposal proposal;
  proposal.type = ProposalType::removeMember;
  proposal.sid = carol_;
  // Carol instead of Bob shows that the name comes from the proposal's own sid.
  EXPECT_EQ(proposalTitle(state(), account_, group_, proposal), "移除 Carol");
}

TEST_F(GroupHelpersTest, AFailedGroupActionIsShownWithItsReason) {
  EXPECT_EQ(groupActionError(std::make_exception_ptr(StateError("只有管理员可以置顶"))),
            "操作失败：只有管理员可以置顶");
  EXPECT_EQ(groupTagText(), "群组");
  EXPECT_EQ(groupAvatar(*group_), (chat::AvatarFace{.seed = group_->gid, .label = "team"}));
}

TEST_F(GroupHelpersTest, ASingleAdminGroupNeedsOneApprovalAndAnyOtherThree) {
  group_->single = true;
  EXPECT_EQ(groupTypeName(group_->single), "单群主群");
  EXPECT_EQ(needApprovalHint(*group_), "需要 1 名管理员同意。");
  EXPECT_EQ(inviteProposalHint(*group_), "好友同意后会发起入群提案，1 名管理员同意后入群。");
  EXPECT_EQ(dissolveHint(*group_), "需要 1 名管理员同意。解散后所有成员都不能再收发消息，不能恢复。");
  // The wording changes along with the number: a lone approval lapses when no admin agrees within
  // the 7 days, three lapse when fewer than 3 votes come in.
  EXPECT_EQ(proposalRuleHint(*group_, 7),
            "至少 1 名管理员同意后执行，7 天内没有管理员同意则作废。拒绝票只做展示，不影响计票。");
  group_->single = false;
  EXPECT_EQ(groupTypeName(group_->single), "普通群");
  EXPECT_EQ(needApprovalHint(*group_), "需要 3 名管理员同意。");
  EXPECT_EQ(inviteProposalHint(*group_), "好友同意后会发起入群提案，3 名管理员同意后入群。");
  EXPECT_EQ(dissolveHint(*group_), "需要 3 名管理员同意。解散后所有成员都不能再收发消息，不能恢复。");
  EXPECT_EQ(proposalRuleHint(*group_, 7),
            "至少 3 名管理员同意后执行，7 天内不满 3 票作废。拒绝票只做展示，不影响计票。");
}

TEST_F(GroupHelpersTest, AShortDateIsMonthAndDayUnpaddedAndTheTimePadded) {
  // A QDateTime built without a zone is local time, so the expected text need not know the
  // machine's zone.
  const QDateTime local(QDate(2026, 3, 7), QTime(9, 5));
  EXPECT_EQ(shortDateTime(local.toSecsSinceEpoch()), "3/7 09:05");
  EXPECT_EQ(shortDateTime(QDateTime(QDate(2026, 12, 25), QTime(23, 59)).toSecsSinceEpoch()), "12/25 23:59");
}

TEST_F(GroupHelpersTest, TheGroupTextDialogAsksTheWindowWithEveryRule) {
  // The answers are used up in order, one for each dialog; nullopt stands for a dismissed one.
  ui_.textAnswers = {"  new name  ", std::nullopt};
  const GroupTextDialogOptions options{
      .hint = "hint", .initial = "old", .max = 64, .tooLong = "群名最多 64 个字"};
  EXPECT_EQ(await(showGroupTextDialog(ui_, "保存", "群名称", options)), "  new name  ") << "callers trim";
  EXPECT_EQ(await(showGroupTextDialog(ui_, "保存", "群公告", {.allowEmpty = true, .multiline = true})),
            std::nullopt);
  ASSERT_EQ(ui_.texts.size(), 2);
  const TextDialogRequest& name = ui_.texts[0];
  EXPECT_EQ(std::tie(name.title, name.action, name.initial, name.hint, name.tooLong),
            std::tie("群名称", "保存", "old", "hint", "群名最多 64 个字"));
  EXPECT_EQ(name.maxRunes, 64);
  EXPECT_FALSE(name.allowEmpty || name.multiline);
  EXPECT_TRUE(ui_.texts[1].allowEmpty && ui_.texts[1].multiline);
  // No max was given, so the window is told of no limit rather than of a default number.
  EXPECT_EQ(ui_.texts[1].maxRunes, std::nullopt);
}

}  // namespace
}  // namespace velaro::app::testing
