// Renders the home with a group conversation of several senders offscreen,
// light and dark, and saves the pictures as PNGs in the build folder
// (screens/).
#include <gtest/gtest.h>

#include "group_pane_fixture.h"
#include "home_screen.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// The test data comes from the group fixture, the rendering from HomeScreen. A test prepares
// messages, friends and group status first, then calls attachRoot(), then openGroup().
class GroupScreens : public GroupPaneTest, protected HomeScreen {
 protected:
  GroupScreens() {
    state().enterMaster(identity_);
    state().switchTo(account_);
  }
  void attachRoot() {
    root.attach(state(), ui);
    root.setClock(clock_);
    root.setOutbox(outbox_);
  }
  // Shows the home in one theme, opens the group through the home model's own "open" and looks the
  // screen up by name. The result is null when the home or the group screen did not come up, so
  // callers assert on it.
  QQuickItem* openGroup(bool dark) {
    QObject* item = showHome(dark);
    if (!item) return nullptr;
    QObject* home = item->property("model").value<QObject*>();
    // Invoked by name, so a renamed or changed "open" fails here at run time and not at compile
    // time.
    EXPECT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"group", group_->gid}))));
    clock_.advance(0);
    QCoreApplication::processEvents();
    return find("group-screen");
  }
};

TEST_F(GroupScreens, AGroupConversationWithSeveralSenders) {
  const models::Message carol = talkOfThree();
  attachRoot();
  for (const bool dark : {false, true}) {
    QQuickItem* screen = openGroup(dark);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(find("pinned-bar")->isVisible());
    QQuickItem* bubble = find("message-" + carol.id());
    ASSERT_NE(bubble, nullptr);
    // The search is limited to Carol's bubble, as other senders' bubbles can carry a name too.
    EXPECT_EQ(find("sender-name", bubble)->property("text").toString(), "Carol");
    EXPECT_FALSE(find("group-closed-note")->isVisible());
    save(QStringLiteral("home-group-pane"), dark);
  }
}

TEST_F(GroupScreens, TheSidePanelShowsTheGroupsInfoAFriendsPageOrAMembersPage) {
  // Bob becomes a friend and Carol does not; that alone decides which of the two person pages
  // opens below.
  addFriend(*account_, bob_)->nickname = "Bob";
  attachRoot();
  QQuickItem* screen = openGroup(false);
  ASSERT_NE(screen, nullptr);
  QObject* pane = screen->property("pane").value<QObject*>();
  // The default argument is Qt's empty one, meaning no argument, so one helper serves methods with
  // and without a parameter.
  const auto open = [&](const char* method, QGenericArgument argument = QGenericArgument()) {
    EXPECT_TRUE(QMetaObject::invokeMethod(pane, method, argument)) << method;
    QCoreApplication::processEvents();
  };
  struct Shown {
    bool groupInfo, friendInfo, memberInfo, proposals;
  };
  const auto shown = [&] {
    return Shown{find("group-info") != nullptr, find("friend-info") != nullptr, find("member-info") != nullptr,
                 find("group-proposals") != nullptr};
  };
  // All four pages are compared each time, so a page left open beside the new one fails as well as
  // a missing one.
  const auto expect = [&](const char* what, Shown want) {
    SCOPED_TRACE(what);
    const Shown got = shown();
    EXPECT_EQ(got.groupInfo, want.groupInfo);
    EXPECT_EQ(got.friendInfo, want.friendInfo);
    EXPECT_EQ(got.memberInfo, want.memberInfo);
    EXPECT_EQ(got.proposals, want.proposals);
  };
  open("toggleInfo");
  expect("the info button", {true, false, false, false});
  save(QStringLiteral("home-group-side-panel"), false);
  open("openPerson", Q_ARG(QString, bob_));
  expect("a friend", {false, true, false, false});
  open("openPerson", Q_ARG(QString, carol_));
  expect("a member who is no friend", {false, false, true, false});
  open("openProposals");
  expect("the proposals", {false, false, false, true});
  // Carol's page was open before the proposals, yet closing them leads to the group's info and not
  // back to her.
  ASSERT_TRUE(QMetaObject::invokeMethod(find("group-proposals"), "closed"));
  QCoreApplication::processEvents();
  expect("back from the proposals", {true, false, false, false});
}

TEST_F(GroupScreens, ADissolvedGroupShowsItsNoteInPlaceOfTheComposer) {
  receive(bob_, "群要解散了");
  group_->status = models::GroupStatus::dissolved;
  attachRoot();
  for (const bool dark : {false, true}) {
    QQuickItem* screen = openGroup(dark);
    ASSERT_NE(screen, nullptr);
    QQuickItem* note = find("group-closed-note");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(find("group-video-call")->isVisible());
    save(QStringLiteral("home-group-closed"), dark);
  }
}

}  // namespace
}  // namespace velaro::app::testing
