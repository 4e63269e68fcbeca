// Renders the group's side-panel pages offscreen in a window of the panel's
// size, light and dark, and saves the pictures as PNGs in the build folder
// (screens/).
#include <gtest/gtest.h>

#include "group_info_fixture.h"
#include "group_actions/group_helpers.h"
#include "screens/group_info/group_info_model.h"
#include "screens/group_info/member_info_model.h"
#include "side_panel_screen.h"
#include "text_fit.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// The base classes are built in the order named here, so state() is there before root is attached
// to it. They are destroyed in reverse, so the screen goes while the state it shows still exists.
class GroupInfoScreens : public GroupInfoTest, protected SidePanelScreen {
 protected:
  GroupInfoScreens() {
    state().enterMaster(identity_);
    state().switchTo(account_);
    root.attach(state(), ui);
    root.setClock(clock_);
    // Made by the app's own library, whose types the root casts to.
    home_.reset(root.newHome());
  }

  // As a member of the derived class it is destroyed before the base classes, so the home goes
  // while root, which made it, is still alive.
  std::unique_ptr<QObject> home_;
};

TEST_F(GroupInfoScreens, TheInfoPageOfAnAdminAndItsInvitePage) {
  adminGroupOfFour();
  const std::int64_t now = state().nowSeconds();
  // Both proposals expire ten minutes from now, because one whose expiry has come is no longer
  // listed as open; the badge checked below needs open ones.
  group_->proposals.insertOrAssign("a", {.id = "a", .expires = now + 600});
  group_->proposals.insertOrAssign("b", {.id = "b", .expires = now + 600});
  keyedFriend("S-amy", "Amy");
  keyedFriend("S-ben", "Ben");
  keyedFriend("S-cy", "Cy")->peerFkPub.reset();
  // Ben was invited a minute ago and must still have a row on the invite page, next to Amy, who
  // was not.
  group_->invites.append({.id = "i1", .sid = "S-ben", .at = now - 60});
  for (const bool dark : {false, true}) {
    QObject* model = root.newGroupInfo(home_.get(), group_->gid, &pane_, &pages_);
    ASSERT_NE(model, nullptr);
    QQuickItem* panel = show("DesktopGroupInfo", model, dark);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(find("group-info-name")->property("text").toString(), group_->name);
    EXPECT_EQ(find("group-info-status")->property("text").toString(), "成员（4）");
    QQuickItem* badge = find("group-info-proposals-badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_NE(find("group-info-rename"), nullptr);
    EXPECT_NE(find("group-member-" + bob_), nullptr);
    save(QStringLiteral("group-info-admin"), dark);

    // The invite page is opened through the page's own function, called by name: the assertion
    // fails if QML has no such function. Events are then processed so that the new page is there
    // to be found.
    QQuickItem* page = find("group-info-page");
    ASSERT_TRUE(QMetaObject::invokeMethod(page, "invite"));
    QCoreApplication::processEvents();
    QQuickItem* invite = find("group-invite");
    ASSERT_NE(invite, nullptr);
    EXPECT_NE(find("group-invite-S-amy"), nullptr);
    EXPECT_NE(find("group-invite-S-ben"), nullptr);
    save(QStringLiteral("group-invite"), dark);
  }
}

// Mirrored as the Arabic window is, the announcement (a member's own text,
// here Chinese, which runs from the left by itself) starts at the right.
TEST_F(GroupInfoScreens, MirroredTheAnnouncementStartsAtTheRight) {
  adminGroupOfFour();
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "left to right");
    QObject* model = root.newGroupInfo(home_.get(), group_->gid, &pane_, &pages_);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(show("DesktopGroupInfo", model, false, mirrored), nullptr);
    (void)view.grabWindow();
    QQuickItem* announcement = find("group-info-announcement");
    ASSERT_NE(announcement, nullptr);
    // A line as wide as its item would touch both edges and pass whichever side it started from.
    // At least 20 pixels must stay free, so that the gap of at most 2 at the start says something.
    ASSERT_LT(drawnRect(announcement).width(), announcement->width() - 20) << "one short line";
    EXPECT_NEAR(gapAtTheStart(announcement, mirrored), 0, 2);
  }
}

TEST_F(GroupInfoScreens, ADissolvedGroupKeepsOnlyReportAndDelete) {
  setAdmins({me_});
  group_->status = models::GroupStatus::dissolved;
  for (const bool dark : {false, true}) {
    QObject* model = root.newGroupInfo(home_.get(), group_->gid, &pane_, &pages_);
    ASSERT_NE(show("DesktopGroupInfo", model, dark), nullptr);
    EXPECT_FALSE(find("group-info-buttons")->isVisible());
    // The buttons' row exists but is hidden, while the leave row must not be in the tree at all,
    // hence the null check instead of isVisible().
    EXPECT_EQ(find("group-info-leave"), nullptr);
    EXPECT_NE(find("group-info-delete"), nullptr);
    EXPECT_EQ(find("group-info-status")->property("text").toString(), *groupStatusNote(*group_));
    save(QStringLiteral("group-info-dissolved"), dark);
  }
}

TEST_F(GroupInfoScreens, TheMemberPageOfSomeoneAlreadyAsked) {
  // The value stays empty: the entry under Carol's id is enough for the row to say she was asked
  // and to be disabled.
  account_->pending.insertOrAssign(carol_, {});
  for (const bool dark : {false, true}) {
    QObject* model = root.newMemberInfo(group_->gid, carol_, &pane_, &pages_);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(show("DesktopMemberInfo", model, dark), nullptr);
    QQuickItem* row = find("member-add-friend");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->property("title").toString(), "已申请，等待对方同意");
    EXPECT_FALSE(row->property("enabled").toBool());
    save(QStringLiteral("group-member-info"), dark);
  }
  EXPECT_EQ(root.newMemberInfo(group_->gid, "S-stranger", &pane_, &pages_), nullptr) << "only members";
}

}  // namespace
}  // namespace velaro::app::testing
