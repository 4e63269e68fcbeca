/*
 * Checks the model behind the proposals page without drawing anything: the cards for open
 * proposals, the history, and voting. The tests write straight into the group's proposals and
 * history, then read the cards, which are worked out anew from the group at each call. Votes run
 * as tasks against a fake relay whose answers are queued beforehand or given by hand, and dialogs
 * and snacks go to a fake UI that records them. A vote is judged by the requests sent, the votes
 * stored in the group, and what the card says afterwards.
 */
#include <gtest/gtest.h>

#include <QVariantMap>
#include <memory>

#include "group_actions/group_helpers.h"
#include "group_chat_fixture.h"
#include "l10n/localisation.h"
#include "screens/group_proposals/group_proposals_model.h"
#include "support/qt_await.h"
#include "support/run_until.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

class GroupProposals : public GroupChatTest {
 protected:
  GroupProposals() : model_(state(), ui_, account_, group_) {}

  QString name(const QString& sid) { return state().groupState().memberName(account_, group_, sid); }
  // Sets or clears the role for each of the three, so a call replaces what an earlier one set
  // among them and does not add to it.
  void setAdmins(const QList<QString>& sids) {
    for (const QString& sid : {me_, bob_, carol_}) makeAdmin(sid, sids.contains(sid));
  }
  // An open proposal of Bob's to rename the group.
  models::GroupProposal& propose(const QString& id = QStringLiteral("p1")) {
    // The raw bytes are not a payload the engine can read, so approving this proposal fails, while
    // rejecting it works. Tests that need an approval to succeed use signedProposal() instead.
    models::GroupProposal proposal{.raw = QByteArray("signed by bob"),
                                   .id = id,
                                   .type = models::ProposalType::rename,
                                   .proposer = bob_,
                                   .text = QStringLiteral("周末 <b>徒步</b>"),
                                   .expires = state().nowSeconds() + 3600};
    proposal.approvals.insertOrAssign(bob_, QByteArray("sig"));
    // Proposing again under the same id replaces the stored entry, so votes from an earlier round
    // are gone. The returned reference is to the stored entry, not the local copy, so a caller's
    // changes reach the group.
    group_->proposals.insertOrAssign(id, proposal);
    return *group_->proposals.find(id);
  }
  QVariantMap card(const QString& id) const { return cardOf(model_, id); }
  // Takes the model as an argument so that a second page's cards can be read too. An id that is
  // not listed gives an empty map, whose values read as false or empty text; a test expecting such
  // values should first check that the map is not empty.
  static QVariantMap cardOf(const GroupProposalsModel& model, const QString& id) {
    for (const QVariant& entry : model.proposals()) {
      if (entry.toMap().value("id") == id) return entry.toMap();
    }
    return {};
  }

  GroupProposalsModel model_;
};

TEST_F(GroupProposals, EachCardShowsTheVotesAndOffersButtonsOnlyToAnAdminWhoHasNotVoted) {
  struct Case {
    const char* what;
    QList<QString> admins;
    models::GroupStatus status;
    QList<QString> approvals;  // after Bob's own
    QList<std::pair<QString, QString>> rejects;
    bool canVote;
    const char* myVote;
  };
  const QList<Case> cases{
      {"open, not voted by me", {me_, bob_, carol_}, models::GroupStatus::active, {}, {}, true, ""},
      {"approved by me", {me_, bob_, carol_}, models::GroupStatus::active, {me_}, {}, false, "你已同意"},
      {"refused by me", {me_, bob_, carol_}, models::GroupStatus::active, {}, {{me_, "太早了"}}, false, "你已拒绝"},
      {"a member who is no admin", {bob_, carol_}, models::GroupStatus::active, {}, {}, false, ""},
      {"a group I left, voted before", {me_, bob_}, models::GroupStatus::left, {me_}, {}, false, "你已同意"},
      {"a dissolved group, not voted", {me_, bob_}, models::GroupStatus::dissolved, {}, {}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setAdmins(c.admins);
    group_->status = c.status;
    models::GroupProposal& proposal = propose();
    for (const QString& sid : c.approvals) proposal.approvals.insertOrAssign(sid, {});
    for (const auto& [sid, reason] : c.rejects) proposal.rejects.insertOrAssign(sid, reason);
    const QVariantMap shown = card("p1");
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.value("canVote").toBool(), c.canVote);
    EXPECT_EQ(shown.value("myVote").toString(), QString::fromUtf8(c.myVote));
    EXPECT_EQ(shown.value("title").toString(), "群名改为「周末 <b>徒步</b>」") << "the proposed name as typed";
    EXPECT_EQ(shown.value("proposer").toString(), name(bob_) + " 发起");
    EXPECT_FALSE(shown.value("hasAnnouncement").toBool());
    // Emptied so that the next case starts without this one's proposal and votes.
    group_->proposals = {};
  }
}

TEST_F(GroupProposals, TheCountHoldsOnlyTodaysAdminsAndRejectsShowTheirReasonWhenGiven) {
  setAdmins({me_, bob_});
  models::GroupProposal& proposal = propose();
  proposal.approvals.insertOrAssign(carol_, {});  // no admin now
  proposal.rejects.insertOrAssign(me_, QStringLiteral("再想想"));
  proposal.rejects.insertOrAssign(carol_, QString());
  const QVariantMap shown = card("p1");
  // Bob and Carol approved, but Carol is no admin now, so one approval counts. The three needed
  // stay three although the group has only two admins. Rejections are not filtered this way:
  // Carol's is listed, and without a reason it has no colon.
  EXPECT_EQ(shown.value("count").toString(), "同意 1/3");
  EXPECT_EQ(shown.value("approvers").toString(), name(bob_));
  EXPECT_EQ(shown.value("rejects").toStringList(),
            QStringList({name(me_) + " 拒绝：再想想", name(carol_) + " 拒绝"}));
  EXPECT_EQ(shown.value("expires").toString(), "有效期至 " + shortDateTime(proposal.expires));
  EXPECT_EQ(model_.ruleHint(), "至少 3 名管理员同意后执行，7 天内不满 3 票作废。拒绝票只做展示，不影响计票。");

  // In a group with this flag one approval is enough, so the same votes now read 1/1 and the
  // rule's wording changes too.
  group_->single = true;
  EXPECT_EQ(card("p1").value("count").toString(), "同意 1/1");
  EXPECT_EQ(model_.ruleHint(), "至少 1 名管理员同意后执行，7 天内没有管理员同意则作废。拒绝票只做展示，不影响计票。");
}

TEST_F(GroupProposals, OnlyUnexpiredProposalsAreListedInArrivalOrderAndTheListFollowsTheState) {
  int changes = 0;
  QObject::connect(&model_, &GroupProposalsModel::changed, [&] { ++changes; });
  EXPECT_TRUE(model_.proposals().isEmpty());
  propose("b");
  propose("a");
  // A proposal expiring at this very second already counts as expired, so "gone" must be missing
  // from the list.
  propose("gone").expires = state().nowSeconds();
  models::GroupProposal& announce = propose("announce");
  announce.type = models::ProposalType::announce;
  // An empty announcement text is a proposal to clear it; the card says there is none instead of
  // showing a blank.
  announce.text.clear();
  state().notifyListeners();
  EXPECT_GT(changes, 0);
  QStringList ids;
  for (const QVariant& entry : model_.proposals()) ids.append(entry.toMap().value("id").toString());
  // The ids are chosen so that sorting would show: "b" was added before "a" and must stay first.
  EXPECT_EQ(ids, QStringList({"b", "a", "announce"}));
  const QVariantMap cleared = card("announce");
  EXPECT_EQ(cleared.value("title").toString(), "修改群公告");
  EXPECT_TRUE(cleared.value("hasAnnouncement").toBool());
  EXPECT_EQ(cleared.value("announcement").toString(), "暂无公告");
}

TEST_F(GroupProposals, TheHistoryShowsHowEachProposalEndedAndEveryApprover) {
  EXPECT_TRUE(model_.history().isEmpty());
  EXPECT_EQ(model_.historyNote(), "结束的提案在本机保留 60 天");
  setAdmins({me_});
  models::ProposalRecord passed{.id = "r1",
                                .type = models::ProposalType::appointAdmin,
                                .proposer = me_,
                                .sid = carol_,
                                .approvers = {me_, bob_},  // Bob is no admin now, yet he approved
                                .end = models::ProposalEnd::executed,
                                .endedAt = 1'700'000'000};
  models::ProposalRecord expired{.id = "r2",
                                 .type = models::ProposalType::announce,
                                 .proposer = bob_,
                                 .end = models::ProposalEnd::expired,
                                 .endedAt = 1'700'000'500};
  expired.rejects.insertOrAssign(carol_, QStringLiteral("没必要"));
  // The expired record ended 500 seconds after the passed one, so it stands first.
  group_->proposalHistory = {expired, passed};
  const QVariantList cards = model_.history();
  ASSERT_EQ(cards.size(), 2);
  const QVariantMap first = cards[0].toMap();
  const QVariantMap second = cards[1].toMap();
  EXPECT_EQ(first.value("id").toString(), "r2") << "newest first";
  EXPECT_EQ(first.value("endTag").toString(), "已过期");
  EXPECT_FALSE(first.value("executed").toBool());
  EXPECT_EQ(first.value("announcement").toString(), "暂无公告");
  EXPECT_EQ(first.value("ended").toString(), shortDateTime(1'700'000'500) + " 过期");
  // With no approvers the whole line is empty, label included; otherwise the history puts a label
  // before the names, which an open card's approvers do not have.
  EXPECT_EQ(first.value("approvers").toString(), "");
  EXPECT_EQ(first.value("rejects").toStringList(), QStringList({name(carol_) + " 拒绝：没必要"}));
  EXPECT_EQ(second.value("title").toString(), "设 " + name(carol_) + " 为管理员");
  EXPECT_EQ(second.value("endTag").toString(), "已通过");
  EXPECT_TRUE(second.value("executed").toBool());
  EXPECT_EQ(second.value("ended").toString(), shortDateTime(1'700'000'000) + " 执行");
  EXPECT_EQ(second.value("approvers").toString(), "同意：" + name(me_) + "、" + name(bob_));
}

// All three are admins from the start, so each vote here begins with voting allowed and three
// approvals are within reach.
class GroupProposalVotes : public GroupProposals {
 protected:
  GroupProposalVotes() { setAdmins({me_, bob_, carol_}); }

  // A proposal as the engine signs it, approved by Bob alone, so that I
  // can approve it; its id.
  QString signedProposal() {
    relayAccepts(2);  // the proposal and its proposer's approval
    // Proposing through the state gives a payload that can be signed again for a later approval,
    // which the hand-made one from propose() cannot.
    const models::GroupProposal made = await(state().groupState().proposeRename(account_, group_, QStringLiteral("新名字")));
    models::GroupProposal* open = group_->proposals.find(made.id);
    EXPECT_NE(open, nullptr);
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded above and an empty id is returned.
    if (!open) return {};
    // The proposer's own approval came with the proposal. It is swapped for one of Bob's, so the
    // count starts at 1 of 3 and my vote is still to be cast.
    open->approvals.remove(me_);
    open->approvals.insertOrAssign(bob_, {});
    return made.id;
  }
};

TEST_F(GroupProposalVotes, AnApprovalGoesToTheGroupAndTheCardShowsMyVote) {
  const QString id = signedProposal();
  // The relay's answer has to be queued before the vote, since await returns only when the vote is
  // finished.
  relayAccepts();
  await(model_.vote(id, true));
  EXPECT_TRUE(group_->proposals.find(id)->approvals.contains(me_));
  const QVariantMap shown = card(id);
  EXPECT_EQ(shown.value("myVote").toString(), "你已同意");
  EXPECT_EQ(shown.value("count").toString(), "同意 2/3");
  EXPECT_FALSE(shown.value("voting").toBool());
  EXPECT_EQ(ui_.snackTexts(), QList<QString>()) << "a vote that went shows no snack";
}

TEST_F(GroupProposalVotes, ASecondTapWaitsForTheFirstAndAPageClosedMeanwhileLetsTheVoteFinish) {
  const QString id = signedProposal();
  // A page of its own, so that it can be destroyed in mid-vote while model_ lives on over the same
  // group.
  auto page = std::make_unique<GroupProposalsModel>(state(), ui_, account_, group_);
  const std::size_t posts = http_.requests.size();
  velaro::testing::TaskOutcome<void> first(page->vote(id, true));
  // No answer is queued, so once the request has gone out the first vote stays waiting, and the
  // checks below run while it does.
  ASSERT_TRUE(velaro::testing::runUntil([&] { return http_.requests.size() > posts; }));
  EXPECT_TRUE(cardOf(*page, id).value("voting").toBool()) << "its buttons disabled";
  EXPECT_TRUE(card(id).value("canVote").toBool()) << "another page has its own set";
  // The second call returns at once without an error or a request, which is why it can be awaited
  // although the first is still unanswered.
  await(page->vote(id, true));
  EXPECT_EQ(http_.requests.size(), posts + 1) << "no second vote while the first runs";

  // The page goes before the answer comes, so the rest of the vote must not touch the page. It
  // still has to store my approval in the group.
  page.reset();
  http_.answerNext(200, R"({"seq":1})");
  ASSERT_TRUE(velaro::testing::runUntil([&] { return first.done(); }));
  EXPECT_TRUE(group_->proposals.find(id)->approvals.contains(me_));
  EXPECT_EQ(ui_.snackTexts(), QList<QString>());
}

TEST_F(GroupProposalVotes, ARejectionAsksForTheReasonAndSendsItTrimmed) {
  propose();
  // The spaces around the reason must be gone from what is stored, as the comparison below shows.
  ui_.textAnswers.push_back(QStringLiteral("  还没商量好  "));
  relayAccepts();
  await(model_.vote("p1", false));
  ASSERT_EQ(ui_.texts.size(), 1);
  EXPECT_EQ(ui_.texts[0].title, "拒绝这个提案？");
  EXPECT_EQ(ui_.texts[0].action, "拒绝");
  EXPECT_EQ(ui_.texts[0].hint, "理由（可选），群成员都能看到");
  EXPECT_TRUE(ui_.texts[0].allowEmpty);
  const QString* reason = group_->proposals.find("p1")->rejects.find(me_);
  ASSERT_NE(reason, nullptr);
  EXPECT_EQ(*reason, "还没商量好");
  EXPECT_EQ(card("p1").value("myVote").toString(), "你已拒绝");
}

TEST_F(GroupProposalVotes, ACancelledRejectionSendsNothing) {
  propose();
  // No value means the dialog was cancelled. That differs from an empty text, which the dialog
  // allows and which would be a rejection without a reason.
  ui_.textAnswers.push_back(std::nullopt);
  const std::size_t posts = http_.requests.size();
  await(model_.vote("p1", false));
  EXPECT_EQ(http_.requests.size(), posts);
  EXPECT_FALSE(group_->proposals.find("p1")->votedBy(me_));
  EXPECT_TRUE(card("p1").value("canVote").toBool());
  EXPECT_TRUE(ui_.snackTexts().isEmpty());
}

TEST_F(GroupProposalVotes, ARefusedVoteShowsItsSnackAndKeepsTheCardUsable) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* refusal;
  };
  const QList<Case> cases{
      {"already voted", [this] { group_->proposals.find("p1")->approvals.insertOrAssign(me_, {}); },
       "已经投过票了"},
      {"no admin any more", [this] { makeAdmin(me_, false); }, "只有管理员能投票"},
      {"a payload the engine cannot sign", [] {}, "提案格式错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The second case takes my role away, so the roles are set again for each round, and propose()
    // replaces the entry the first case voted on. arrange() comes after both, as it changes what
    // they set up.
    setAdmins({me_, bob_, carol_});
    propose();
    c.arrange();
    ui_.snacks.clear();
    await(model_.vote("p1", true));
    EXPECT_EQ(ui_.snackTexts(), QList<QString>({groupActionError(t(QString::fromUtf8(c.refusal)))}));
    const QVariantMap shown = card("p1");
    ASSERT_FALSE(shown.isEmpty()) << "the proposal stays listed";
    // A failed vote must also clear the voting mark, or the card's buttons would stay disabled.
    EXPECT_FALSE(shown.value("voting").toBool());
  }
}

TEST_F(GroupProposalVotes, AVoteOnAProposalNoLongerOpenDoesNothing) {
  // The expired proposal is still in the group's map, unlike the unknown id, yet both are passed
  // over quietly: no snack and no vote.
  propose().expires = state().nowSeconds();
  await(model_.vote("p1", true));
  await(model_.vote("unknown", true));
  EXPECT_TRUE(ui_.snackTexts().isEmpty());
  EXPECT_FALSE(group_->proposals.find("p1")->votedBy(me_));
}

}  // namespace
}  // namespace velaro::app::testing
