// Renders the group's proposals page and its history offscreen in a window
// of the side panel's size, light and dark, and the banner of a new
// proposal over the home, and saves the pictures as PNGs in the build
// folder (screens/).
#include <gtest/gtest.h>

#include <QTest>

#include "group_chat_fixture.h"
#include "side_panel_screen.h"
#include "support/run_until.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// GroupChatTest comes first among the bases, so its state is built before the constructor attaches
// root to it and outlives the screen when the test ends.
class GroupProposalsScreens : public GroupChatTest, protected SidePanelScreen {
 protected:
  GroupProposalsScreens() {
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
  // The angle brackets are part of the proposed name, so the picture shows how the page draws text
  // that looks like markup. With Bob's approval and Carol's rejection but no vote of mine, this
  // card must offer the approve button and hide my vote.
  models::GroupProposal waiting{.id = "p1", .type = models::ProposalType::rename, .proposer = bob_,
                                .text = QStringLiteral("周末 <b>徒步</b> 小队"), .expires = now + 3600};
  waiting.approvals.insertOrAssign(bob_, {});
  waiting.rejects.insertOrAssign(carol_, QStringLiteral("名字太长了"));
  models::GroupProposal voted{.id = "p2", .type = models::ProposalType::announce, .proposer = me_,
                              .text = QStringLiteral("周六早上八点在地铁站集合。"), .expires = now + 7200};
  // My id as a key is what counts as my vote; the signature stays empty. This card therefore shows
  // my approval in place of the button.
  voted.approvals.insertOrAssign(me_, {});
  group_->proposals.insertOrAssign("p1", waiting);
  group_->proposals.insertOrAssign("p2", voted);
  // The records are stored newest first: r1 ended a minute ago, r2 two hours ago. They cover both
  // an executed and an expired end.
  group_->proposalHistory = {{.id = "r1", .type = models::ProposalType::removeMember, .proposer = me_, .sid = carol_,
                              .approvers = {me_, bob_}, .end = models::ProposalEnd::executed, .endedAt = now - 60},
                             {.id = "r2", .type = models::ProposalType::dissolve, .proposer = bob_,
                              .end = models::ProposalEnd::expired, .endedAt = now - 7200}};
  for (const bool dark : {false, true}) {
    QObject* model = root.newGroupProposals(group_->gid, &pane_, &pages_);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(show("DesktopGroupProposals", model, dark), nullptr);
    QQuickItem* open = find("proposal-p1");
    ASSERT_NE(open, nullptr);
    // The search starts from the card, since both cards hold objects of the same names and a
    // search from the root could find the other card's.
    EXPECT_TRUE(find("proposal-approve", open)->isVisible());
    EXPECT_FALSE(find("proposal-my-vote", open)->isVisible());
    QQuickItem* mine = find("proposal-p2");
    ASSERT_NE(mine, nullptr);
    EXPECT_FALSE(find("proposal-approve", mine)->isVisible());
    EXPECT_EQ(find("proposal-my-vote", mine)->property("text").toString(), "你已同意");
    EXPECT_FALSE(find("group-proposals-empty")->isVisible());
    save(QStringLiteral("group-proposals"), dark);

    ASSERT_TRUE(QMetaObject::invokeMethod(find("group-proposals-page"), "history"));
    QCoreApplication::processEvents();
    QQuickItem* history = find("group-proposal-history");
    ASSERT_NE(history, nullptr);
    ASSERT_NE(find("proposal-record-r1", history), nullptr);
    EXPECT_EQ(find("proposal-end-tag", find("proposal-record-r2", history))->isVisible(), true);
    save(QStringLiteral("group-proposal-history"), dark);
  }
  // A group id the account does not have gives no model, so a caller must be ready for null.
  EXPECT_EQ(root.newGroupProposals("no-such-group", &pane_, &pages_), nullptr);
}

TEST_F(GroupProposalsScreens, NoProposalsAndNoHistory) {
  QObject* model = root.newGroupProposals(group_->gid, &pane_, &pages_);
  ASSERT_NE(show("DesktopGroupProposals", model, false), nullptr);
  EXPECT_TRUE(find("group-proposals-empty")->isVisible());
  ASSERT_TRUE(QMetaObject::invokeMethod(find("group-proposals-page"), "history"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(find("group-proposal-history-empty")->isVisible());
  save(QStringLiteral("group-proposal-history-empty"), false);
}

TEST_F(GroupProposalsScreens, TheBannerOfANewProposalOpensItsGroupInTheHomesPane) {
  group_->name = QStringLiteral("周末徒步小队");
  view.resize(1100, 720);  // the home's window, not the panel's
  for (const bool dark : {false, true}) {
    QObject* item = showHome(dark);
    ASSERT_NE(item, nullptr);
    QObject* home = item->property("model").value<QObject*>();
    // The id differs between the two passes, so the second banner is for a new proposal and not a
    // repeat of the first. The proposal is only announced, never added to the group's own list.
    state().groupState().alertProposal(group_, {.id = dark ? "p-dark" : "p-light", .type = models::ProposalType::rename,
                                                .proposer = bob_, .text = QStringLiteral("山友会"),
                                                .expires = state().nowSeconds() + 600});
    QQuickItem* card = find("proposal-toast");
    ASSERT_NE(card, nullptr);
    // The banner moves and fades in. Waiting until it is opaque and at rest keeps the picture from
    // catching it halfway and the click from missing it.
    ASSERT_TRUE(velaro::testing::runUntil([&] { return card->opacity() == 1 && card->y() == 8; }));
    EXPECT_EQ(find("proposal-toast-detail")->property("text").toString(), "Bob：群名改为「山友会」");
    save(QStringLiteral("home-proposal-toast"), dark);
    QTest::mouseClick(&view, Qt::LeftButton, {}, card->mapToScene({card->width() / 2, card->height() / 2}).toPoint());
    // The click must both open the group in the pane and leave the home in its chats section.
    EXPECT_EQ(home->property("paneKey").toStringList(), (QStringList{"group", group_->gid}));
    EXPECT_EQ(home->property("section").toString(), "chats");
  }
}

}  // namespace
}  // namespace velaro::app::testing
