// Renders the group's proposals page and its history offscreen in a window
// of the side panel's size, light and dark, and saves the pictures as PNGs
// in the build folder (screens/).
#include <gtest/gtest.h>

#include "group_chat_fixture.h"
#include "side_panel_screen.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// GroupChatTest comes first among the bases, so the chat data is built before the screen that
// shows it and is destroyed after it.
class GroupProposalsScreens : public GroupChatTest, protected SidePanelScreen {
 protected:
  GroupProposalsScreens() {
    // The account is made current before root is attached, so root starts from a state it can
    // show.
    state().enterMaster(identity_);
    state().switchTo(account_);
    root.attach(state(), ui);
    root.setClock(clock_);
  }
};

TEST_F(GroupProposalsScreens, AnAdminsProposalsAndTheirHistory) {
  makeAdmin(me_, true);
  makeAdmin(bob_, true);
  const std::int64_t now = state().nowSeconds();
  // The tags are part of the proposed name, so the saved picture shows how the page treats markup
  // in a name.
  models::GroupProposal waiting{.id = "p1", .type = models::ProposalType::rename, .proposer = bob_,
                                .text = QStringLiteral("周末 <b>徒步</b> 小队"), .expires = now + 3600};
  // Votes are keyed by member. A reject carries its reason as the value, and an approval's value
  // stays empty.
  waiting.approvals.insertOrAssign(bob_, {});
  waiting.rejects.insertOrAssign(carol_, QStringLiteral("名字太长了"));
  models::GroupProposal voted{.id = "p2", .type = models::ProposalType::announce, .proposer = me_,
                              .text = QStringLiteral("周六早上八点在地铁站集合。"), .expires = now + 7200};
  voted.approvals.insertOrAssign(me_, {});
  // Only bob_ and carol_ have voted on p1, so it still offers me_ a vote. p2 already has the
  // approval of me_, so it shows that vote instead of the button.
  group_->proposals.insertOrAssign("p1", waiting);
  group_->proposals.insertOrAssign("p2", voted);
  group_->proposalHistory = {{.id = "r1", .type = models::ProposalType::removeMember, .proposer = me_, .sid = carol_,
                              .approvers = {me_, bob_}, .end = models::ProposalEnd::executed, .endedAt = now - 60},
                             {.id = "r2", .type = models::ProposalType::dissolve, .proposer = bob_,
                              .end = models::ProposalEnd::expired, .endedAt = now - 7200}};
  for (const bool dark : {false, true}) {
    // Each theme gets a model and a page of its own, so the second pass starts on the proposals
    // again and not on the history.
    QObject* model = root.newGroupProposals(group_->gid, &pane_, &pages_);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(show("DesktopGroupProposals", model, dark), nullptr);
    QQuickItem* open = find("proposal-p1");
    ASSERT_NE(open, nullptr);
    // Both cards use the same object names inside, so the search is limited to one card.
    EXPECT_TRUE(find("proposal-approve", open)->isVisible());
    EXPECT_FALSE(find("proposal-my-vote", open)->isVisible());
    QQuickItem* mine = find("proposal-p2");
    ASSERT_NE(mine, nullptr);
    EXPECT_FALSE(find("proposal-approve", mine)->isVisible());
    EXPECT_EQ(find("proposal-my-vote", mine)->property("text").toString(), "你已同意");
    EXPECT_FALSE(find("group-proposals-empty")->isVisible());
    save(QStringLiteral("group-proposals"), dark);

    // The page is driven by method name, and the call returns false if the page has no such
    // method.
    ASSERT_TRUE(QMetaObject::invokeMethod(find("group-proposals-page"), "history"));
    // Gives the page a turn of the event loop to show the history before it is searched.
    QCoreApplication::processEvents();
    QQuickItem* history = find("group-proposal-history");
    ASSERT_NE(history, nullptr);
    ASSERT_NE(find("proposal-record-r1", history), nullptr);
    EXPECT_EQ(find("proposal-end-tag", find("proposal-record-r2", history))->isVisible(), true);
    save(QStringLiteral("group-proposal-history"), dark);
  }
  // An unknown group gives no model at all, which differs from a known group with nothing to show.
  EXPECT_EQ(root.newGroupProposals("no-such-group", &pane_, &pages_), nullptr);
}

TEST_F(GroupProposalsScreens, NoProposalsAndNoHistory) {
  // The group is used as the fixture made it, with no proposals or records added, so both empty
  // notes must show.
  QObject* model = root.newGroupProposals(group_->gid, &pane_, &pages_);
  ASSERT_NE(show("DesktopGroupProposals", model, false), nullptr);
  EXPECT_TRUE(find("group-proposals-empty")->isVisible());
  ASSERT_TRUE(QMetaObject::invokeMethod(find("group-proposals-page"), "history"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(find("group-proposal-history-empty")->isVisible());
  save(QStringLiteral("group-proposal-history-empty"), false);
}

}  // namespace
}  // namespace velaro::app::testing
