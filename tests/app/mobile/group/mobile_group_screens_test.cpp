// Renders the phone's group pages at 390 x 844 offscreen, light and dark:
// the chat list with invitations and a draft, a group conversation, its
// info page with a member's sheet, a member's page, the proposals and their
// history, the invite page, a draft and the proposal banner; the PNGs land
// in the build folder (screens/).
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <vector>

#include "fake_media_outbox.h"
#include "group_info_fixture.h"
#include "home_screen.h"
#include "screens/chat/chat_page_hooks.h"
#include "support/run_until.h"
#include "text_fit.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Joins the group fixture's account, group and fake clock to a window the size of a phone. A test
// prepares the data, calls showMobile() to build the interface over it, then moves about with
// open() and tap() and reads the result with find(), textOf() and shows().
class MobileGroupScreens : public GroupInfoTest, protected HomeScreen {
 protected:
  // The account is entered before the root is attached, so the interface starts on a signed-in
  // state. The root also gets the test's clock, and its timers then move when a test advances
  // clock_, not with real time.
  MobileGroupScreens() : HomeScreen(390, 844) {
    state().enterMaster(identity_);
    state().switchTo(account_);
    root.setPresentation(ApplicationRoot::Mobile);
    root.attach(state(), ui);
    root.setClock(clock_);
    root.setOutbox(outbox_);
  }

  // The mobile root in the theme, the UI host's dialogs and sheets above it.
  // Mirrored as the Arabic window is when asked.
  void showMobile(bool dark, bool mirrored = false) {
    // childrenInherit carries the mirroring down from the outer item to the pages inside it;
    // without it the outer item alone would be mirrored.
    const QByteArray mirroring = mirrored ? "  LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true\n" : "";
    // The wrapper passes the two sets of pages on to MobileRoot and exposes its homeModel, through
    // which the C++ side reaches the page stack. DialogLayer is declared last and therefore paints
    // above the root.
    QObject* item = showPage(QByteArray("import QtQuick\nimport Sorvani.App\nItem {\n") + mirroring +
                             "  required property ScreenPages screenPages\n"
                             "  required property MobilePages mobilePages\n"
                             "  readonly property QtObject homeModel: mobile.homeModel\n"
                             "  MobileRoot { id: mobile; anchors.fill: parent;"
                             " screenPages: parent.screenPages; mobilePages: parent.mobilePages;"
                             " dialogView: Component { DialogView {} } }\n"
                             "  DialogLayer { anchors.fill: parent }\n}\n",
                             dark, rootForPhone());
    ASSERT_NE(item, nullptr);
    // Replaced on every showMobile(), because each call builds a new root. It is null before the
    // first one, so pages() and open() need showMobile() to have run.
    home_ = item->property("homeModel").value<QObject*>();
  }
  // The page stack of the module the home's code lives in.
  MobilePageStack& pages() { return *static_cast<MobilePageStack*>(home_->property("pages").value<QObject*>()); }
  // Shows the page of the key over the home.
  QQuickItem* open(const QStringList& key, const QString& objectName) {
    // Pushing is followed by the timers due at once and by one turn of the event loop, so the page
    // can be looked up on return. The result is null when no item has that name, which the callers
    // assert.
    pages().push(key);
    clock_.advance(0);
    QCoreApplication::processEvents();
    return find(objectName);
  }
  // Clicks the middle of the item. The optional starting item narrows the search to one row or
  // page, for names that occur several times, such as the avatar in each bubble.
  void tap(const QString& objectName, QQuickItem* from = nullptr) {
    (void)view.grabWindow();  // lays out what the last step made, so the item sits where it is drawn
    QQuickItem* item = find(objectName, from);
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
    clock_.advance(0);
  }
  // A missing item fails the test and gives an empty string, so the caller can go on without
  // touching a null pointer.
  QString textOf(const QString& objectName, QQuickItem* from = nullptr) {
    QQuickItem* item = find(objectName, from);
    EXPECT_NE(item, nullptr) << objectName.toStdString();
    return item ? item->property("text").toString() : QString();
  }
  // Also in the window's overlay, where pop-ups go; none while it is closed.
  QQuickItem* inOverlay(const QString& objectName) {
    // A pop-up may stay in the tree while it is closed, so a hidden item counts as none.
    QQuickItem* item = velaro::testing::findItem(view.contentItem(), objectName);
    return item && item->isVisible() ? item : nullptr;
  }
  // False both for an item that does not exist and for one that is hidden. Tests that need to tell
  // the two apart use find() and compare with null.
  bool shows(const QString& objectName) {
    QQuickItem* item = find(objectName);
    return item && item->isVisible();
  }
  // An open proposal with Bob's approval.
  void openProposal(const QString& id, models::ProposalType type, const QString& text = {}) {
    // The sid names Carol as the member concerned, which matters for kinds such as appointAdmin.
    // The proposal runs for three days, 259,200 s, so it is still open on both passes of a test.
    models::GroupProposal proposal{.id = id, .type = type, .proposer = bob_, .sid = carol_, .text = text,
                                   .expires = state().nowSeconds() + 3 * 86'400};
    // Recorded as Bob's vote alone, which leaves mine to be given.
    proposal.approvals.insertOrAssign(bob_, QByteArray("sig"));
    group_->proposals.insertOrAssign(id, proposal);
  }

  // Built before the constructor's body runs, so the root receives a finished outbox. The callback
  // it is given redraws the interface through the state's listeners.
  FakeMediaOutbox outbox_{[this] { state().notifyListeners(); }};
  QObject* home_ = nullptr;
};

// Rows are looked up by name with the invitation's index or the draft's id, so the order in which
// the two invitations are appended decides which one is invite-0 and which is invite-1.
TEST_F(MobileGroupScreens, TheChatListAnswersInvitationsAndSwipesAwayAnAcceptedOne) {
  group_->name = QStringLiteral("周末徒步小队");
  receive(bob_, "周六早上八点集合 🥾");
  addFriend(*account_, "S-amy")->nickname = "Amy";
  account_->groupInvites.append({.id = "I1", .from = "S-amy", .name = "读书会"});
  // Already replied to, unlike the first. That one flag separates the two rows: the open
  // invitation has buttons and cannot be swiped, the accepted one has no buttons and can.
  account_->groupInvites.append({.id = "I2", .single = true, .from = "S-amy", .name = "摄影分享",
                                 .kpState = QByteArray("kp"), .replied = true});
  // One of the three invitees has accepted, which gives the 1/3 in the preview.
  account_->groupDrafts.append({.id = "D1", .name = "Amy、Ben、Cy", .sentAt = state().nowSeconds(),
                                .invitees = {"S-amy", "S-ben", "S-cy"}, .accepted = {{.sid = "S-amy"}}});
  // The data is set once and the interface is built anew for each theme, so the steps inside must
  // leave the account as they found it.
  for (const bool dark : {false, true}) {
    showMobile(dark);
    QQuickItem* pending = find("chat-row-invite-0");
    ASSERT_NE(pending, nullptr);
    EXPECT_TRUE(find("chat-row-invite-buttons", pending)->isVisible());
    EXPECT_FALSE(find("chat-row-invite-buttons", find("chat-row-invite-1"))->isVisible())
        << "an accepted invitation has no buttons";
    EXPECT_EQ(textOf("chat-row-preview", find("chat-row-draft-D1")), "建群中：1/3 位已同意");
    EXPECT_TRUE(find("chat-swipe-invite-1")->property("swipeEnabled").toBool());
    EXPECT_FALSE(find("chat-swipe-invite-0")->property("swipeEnabled").toBool());
    save(QStringLiteral("mobile-group-list"), dark);
  }
  // Runs once, on the interface left by the dark pass.
  tap("chat-row-draft-D1");
  EXPECT_EQ(pages().keys().last(), (QStringList{"draft", "D1"}));
  ASSERT_NE(find("mobile-group-draft"), nullptr);
}

TEST_F(MobileGroupScreens, AGroupConversationNamesItsSendersAndLeadsToItsPages) {
  setAdmins({me_, bob_});
  group_->name = QStringLiteral("周末徒步小队");
  // The returned message is Carol's. Its id finds her bubble, in which the name and the avatar are
  // then looked up.
  const models::Message carol = talkOfThree();
  openProposal("p1", models::ProposalType::rename, "山友会");
  for (const bool dark : {false, true}) {
    showMobile(dark);
    ASSERT_NE(open({"group", group_->gid}, "mobile-group-screen"), nullptr);
    EXPECT_EQ(textOf("mobile-bar-title"), "周末徒步小队");
    QQuickItem* bubble = find("message-" + carol.id());
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(textOf("sender-name", bubble), "Carol");
    EXPECT_TRUE(find("sender-avatar", bubble)->isVisible());
    EXPECT_TRUE(shows("pinned-bar"));
    EXPECT_TRUE(shows("group-proposals-banner"));
    EXPECT_TRUE(shows("group-call-menu"));
    EXPECT_FALSE(shows("group-closed-note"));
    save(QStringLiteral("mobile-group-chat"), dark);

    tap("group-call-menu");
    // The menu need not be there the moment the click returns, so the test waits for one entry
    // before it checks the other.
    ASSERT_TRUE(velaro::testing::runUntil([&] { return inOverlay("popover-video") != nullptr; }));
    EXPECT_NE(inOverlay("popover-voice"), nullptr);
    save(QStringLiteral("mobile-group-call-menu"), dark);
    // Half of the 390 wide window and well down the page, clear of the menu that opens from the
    // bar.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(195, 600));  // a press outside closes it
    // Waited for, since the next tap has to reach the bubble and not a menu that is still closing.
    EXPECT_TRUE(velaro::testing::runUntil([&] { return inOverlay("popover-video") == nullptr; }));

    tap("sender-avatar", bubble);
    EXPECT_EQ(pages().keys().last(), (QStringList{"group-member", group_->gid, carol_}))
        << "a sender who is not a friend opens the member's page";
    EXPECT_NE(find("mobile-group-member"), nullptr);
    // Back to the same conversation page, so the bubble and the banner found on it can still be
    // used.
    pages().pop();
    tap("group-proposals-banner");
    EXPECT_EQ(pages().keys().last(), (QStringList{"group-proposals", group_->gid}));
    pages().pop();
    tap("mobile-bar-title");
    EXPECT_EQ(pages().keys().last(), (QStringList{"group-info", group_->gid})) << "the title is the way to the info";
    pages().clear();
  }
}

// The phone's group page keeps its own rules: a held picture offers no
// download, the composer offers no place, and a dissolved group keeps its
// call menu.
TEST_F(MobileGroupScreens, ThePhonesGroupPageOffersNoDownloadNorPlaceAndKeepsItsCallsInADissolvedGroup) {
  MediaInfo media;
  media.kind = "image";
  media.url = QStringLiteral("https://relay.test/o/1");
  media.name = "p.jpg";
  media.mime = "image/jpeg";
  // The text is empty and the lambda adds the picture to the message's fields, so the bubble holds
  // nothing but the image.
  const models::Message shot = receive(bob_, QString(), [&](models::Message::Fields& f) { f.media = media; });
  showMobile(false);
  ASSERT_NE(open({"group", group_->gid}, "mobile-group-screen"), nullptr);
  QQuickItem* row = find("message-" + shot.id());
  ASSERT_NE(row, nullptr);
  // The bubble's outer item goes by one of two names, so the frame is tried first and the box is
  // taken when there is none.
  QQuickItem* box = find("bubble-frame", row) ? find("bubble-frame", row) : find("bubble-box", row);
  ASSERT_NE(box, nullptr);
  (void)view.grabWindow();
  // The right button opens the same action bar that holding a message does on a phone. The window
  // is grabbed just before so that the bubble's position is final.
  QTest::mouseClick(&view, Qt::RightButton, {}, box->mapToScene({box->width() / 2, box->height() / 2}).toPoint());
  ASSERT_TRUE(velaro::testing::runUntil([&] { return find("message-action-bar") != nullptr; }));
  QStringList labels;
  // The entries are numbered from 0 without gaps, so the first number that finds nothing ends the
  // loop.
  for (int i = 0; QQuickItem* entry = find(QStringLiteral("message-menu-entry-%1").arg(i)); ++i)
    labels.append(entry->property("modelData").toMap().value("label").toString());
  // Checked first because an empty menu would also lack the download entry; this shows that the
  // labels were really read.
  EXPECT_TRUE(labels.contains("收藏")) << labels.join(' ').toStdString();
  EXPECT_FALSE(labels.contains("下载原图")) << labels.join(' ').toStdString();
  QTest::keyClick(&view, Qt::Key_Escape);
  ASSERT_TRUE(velaro::testing::runUntil([&] { return find("message-action-bar") == nullptr; }));

  tap("composer-add");
  ASSERT_TRUE(velaro::testing::runUntil([&] { return shows("composer-panel"); }));
  // The file tile proves that the panel has been filled, which gives the missing place its
  // meaning.
  EXPECT_NE(find("composer-tile-file"), nullptr);
  EXPECT_EQ(find("composer-tile-location"), nullptr) << "no place in a group";
  pages().clear();

  // The status is changed while no page is open, and the page opened next reads it, so no listener
  // has to be told.
  group_->status = models::GroupStatus::dissolved;
  ASSERT_NE(open({"group", group_->gid}, "mobile-group-screen"), nullptr);
  EXPECT_TRUE(shows("group-closed-note"));
  EXPECT_TRUE(shows("group-call-menu")) << "calls stay in a group that can no longer be written to";
  pages().clear();
}

// The phone's @-mention chooser is a sheet on the page stack of the members
// other than me; a tap inserts the name and a blank, a dismissal leaves the
// "@" alone, and the tap that dismisses it opens nothing below.
TEST_F(MobileGroupScreens, TypingAnAtOpensTheMembersSheetWhoseRowInsertsTheName) {
  showMobile(false);
  ASSERT_NE(open({"group", group_->gid}, "mobile-group-screen"), nullptr);
  QQuickItem* field = find("composer-field");
  ASSERT_NE(field, nullptr);
  tap("composer-field");
  // Types the character and waits for Bob's row, so a true result means that the sheet is open and
  // filled. It returns the outcome instead of asserting, which lets each caller stop its own test.
  const auto typeAt = [&] {
    QTest::keyClick(&view, '@');
    clock_.advance(0);
    // The list's rows come with its layout.
    return velaro::testing::runUntil([&] { return find("choose-one-row-" + bob_) != nullptr; });
  };
  ASSERT_TRUE(typeAt());
  EXPECT_EQ(find("desktop-choose-one"), nullptr) << "not the desktop's dialog";
  // The group's page and the sheet.
  EXPECT_EQ(pages().rowCount(), 2) << "the sheet lies on the phone's stack, over the group";
  EXPECT_EQ(textOf("choose-one-title"), "选择提醒的人");
  EXPECT_EQ(find("choose-one-row-" + me_), nullptr) << "not me";
  save(QStringLiteral("mobile-group-mention"), false);
  // Taken from the same state the interface uses, so the expected text follows the name shown for
  // Carol in this group.
  const QString carol = state().groupState().memberName(account_, group_, carol_);
  tap("choose-one-row-" + carol_);
  ASSERT_TRUE(velaro::testing::runUntil([&] { return find("choose-one-sheet") == nullptr; }));
  EXPECT_EQ(field->property("text").toString(), "@" + carol + " ");
  // Choosing a row must also take the sheet off the stack and leave the conversation alone on it.
  EXPECT_EQ(pages().keys(), (QList<QStringList>{{"group", group_->gid}}));

  // A back key, or a tap above the sheet: the group's title lies there and
  // would open the info page.
  QQuickItem* title = find("mobile-bar-title");
  ASSERT_NE(title, nullptr);
  // Worked out while the title is uncovered and used again later, when the sheet lies over the
  // page and must take the press itself.
  const QPoint overTitle = title->mapToScene({title->width() / 2, title->height() / 2}).toPoint();
  // Held as functions so that the three ways out go through exactly the same steps and checks.
  // Each lambda refers to locals of this test, so the list must not outlive it.
  const std::vector<std::pair<const char*, std::function<void()>>> dismissals = {
      {"Escape", [&] { QTest::keyClick(&view, Qt::Key_Escape); }},
      {"Alt+Left", [&] { QTest::keyClick(&view, Qt::Key_Left, Qt::AltModifier); }},
      {"a tap above", [&] { QTest::mouseClick(&view, Qt::LeftButton, {}, overTitle); }},
  };
  for (const auto& [how, dismiss] : dismissals) {
    SCOPED_TRACE(how);
    // Empties the field by selecting everything and deleting it. The first round still holds
    // Carol's name and the later ones the "@" left by the dismissal before, and either would spoil
    // the comparison below.
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Backspace);
    ASSERT_EQ(field->property("text").toString(), "");
    ASSERT_TRUE(typeAt());
    dismiss();
    clock_.advance(0);
    ASSERT_TRUE(velaro::testing::runUntil([&] { return find("choose-one-sheet") == nullptr; }));
    EXPECT_EQ(field->property("text").toString(), "@") << "nothing inserted";
    EXPECT_EQ(pages().keys(), (QList<QStringList>{{"group", group_->gid}})) << "nothing opened below";
    // The field has the keys again, to go on typing.
    tap("composer-field");
  }
  pages().clear();
}

TEST_F(MobileGroupScreens, AGroupILeftShowsItsNoteInsteadOfTheComposer) {
  // Set before the page is opened, so that both themes start from a group that can no longer be
  // written to.
  group_->status = models::GroupStatus::left;
  for (const bool dark : {false, true}) {
    showMobile(dark);
    ASSERT_NE(open({"group", group_->gid}, "mobile-group-screen"), nullptr);
    EXPECT_TRUE(shows("group-closed-note"));
    EXPECT_EQ(textOf("group-closed-text"), "你已退出这个群，不能再发消息");
    EXPECT_FALSE(shows("group-proposals-banner"));
    EXPECT_TRUE(shows("chat-local-only"));
    save(QStringLiteral("mobile-group-left"), dark);
    pages().clear();
  }
}

TEST_F(MobileGroupScreens, TheInfoPageItsMemberSheetAndAMembersPage) {
  // Four members with me as an admin: the rename and dissolve rows need the role, and removing one
  // member leaves three, the least a group may keep.
  adminGroupOfFour();
  // Two open proposals, so the page has something to show its badge for.
  openProposal("p1", models::ProposalType::rename, "山友会");
  openProposal("p2", models::ProposalType::appointAdmin);
  for (const bool dark : {false, true}) {
    showMobile(dark);
    ASSERT_NE(open({"group-info", group_->gid}, "mobile-group-info"), nullptr);
    EXPECT_EQ(textOf("group-info-name"), group_->name);
    EXPECT_EQ(textOf("group-info-members-title"), "成员（4）");
    EXPECT_TRUE(shows("group-info-proposals-badge"));
    EXPECT_NE(find("group-info-rename"), nullptr);
    EXPECT_NE(find("group-info-dissolve"), nullptr);
    save(QStringLiteral("mobile-group-info"), dark);

    tap("group-member-" + me_);
    // The tap has already run the timers due at once, so a sheet opened by it would be found here.
    EXPECT_EQ(find("member-actions-sheet"), nullptr) << "my own row opens nothing";
    tap("group-member-" + carol_);
    ASSERT_TRUE(velaro::testing::runUntil([&] { return find("member-actions-sheet") != nullptr; }));
    EXPECT_EQ(textOf("member-actions-title"), "卡罗");
    EXPECT_TRUE(find("member-action-remove")->isEnabled()) << "a group of four can lose a member";
    save(QStringLiteral("mobile-group-member-sheet"), dark);
    // Closes the sheet before the stack is cleared, and the member's page is then opened by its
    // own key, independent of the sheet.
    QTest::keyClick(&view, Qt::Key_Escape);
    pages().clear();

    ASSERT_NE(open({"group-member", group_->gid, carol_}, "mobile-group-member"), nullptr);
    EXPECT_EQ(textOf("member-info-name"), "卡罗");
    EXPECT_TRUE(shows("member-add-friend"));
    save(QStringLiteral("mobile-group-member"), dark);
    pages().clear();
  }
}

// Mirrored as the Arabic window is, the announcement (a member's own text,
// here Chinese, which runs from the left by itself) starts at the right.
TEST_F(MobileGroupScreens, MirroredTheInfoPagesAnnouncementStartsAtTheRight) {
  adminGroupOfFour();
  // The pass from left to right is the control: the same text and page must start at the left
  // there, so a gap of zero at the right can come from the mirroring alone.
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "left to right");
    showMobile(false, mirrored);
    ASSERT_NE(open({"group-info", group_->gid}, "mobile-group-info"), nullptr);
    (void)view.grabWindow();
    QQuickItem* announcement = find("group-info-announcement");
    ASSERT_NE(announcement, nullptr);
    // A line as wide as its item would touch both edges, and the gap below would be near zero
    // whichever side it started from. More than 20 pixels must be free for the check to tell the
    // sides apart.
    ASSERT_LT(drawnRect(announcement).width(), announcement->width() - 20) << "one short line";
    // The gap is measured on the side where reading starts, the right when mirrored, and may be
    // off by 2 pixels.
    EXPECT_NEAR(gapAtTheStart(announcement, mirrored), 0, 2);
    pages().clear();
  }
}

// A member's page as the phone draws it: "举报" in the bar, the add-friend
// tile that asks for a greeting, inert with its reason once asked, and the
// friend page, its title in the middle of the bar, in its place once the
// member is a friend.
TEST_F(MobileGroupScreens, AMembersPageAsksForFriendshipAndBecomesTheFriendPage) {
  showMobile(false);
  // Kept as the root of the later searches. The test stays on this one page while the relation to
  // Carol changes under it.
  QQuickItem* page = open({"group-member", group_->gid, carol_}, "mobile-group-member");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(textOf("mobile-bar-title", page), "联系人信息");
  EXPECT_NE(find("member-info-report", find("mobile-bar-actions", page)), nullptr) << "举报 sits in the bar";
  EXPECT_EQ(textOf("member-add-friend-label"), "加为好友");
  // The depth before the tap, so the checks say what the tap added: one entry while the greeting
  // is asked, none after Escape.
  const int rows = pages().rowCount();
  tap("member-add-friend");
  ASSERT_TRUE(velaro::testing::runUntil([&] { return find("text-dialog") != nullptr; })) << "the greeting is asked";
  EXPECT_EQ(pages().rowCount(), rows + 1) << "on the stack";
  QTest::keyClick(&view, Qt::Key_Escape);
  ASSERT_TRUE(velaro::testing::runUntil([&] { return pages().rowCount() == rows; }));

  // Escape sent no request, so one is entered by hand. An empty record under Carol's id is enough
  // to count as asked.
  account_->pending.insertOrAssign(carol_, {});
  state().notifyListeners();
  clock_.advance(0);
  EXPECT_EQ(textOf("member-add-friend-label"), "已申请，等待对方同意");
  tap("member-add-friend");
  // The tile is still there to be tapped, but must not open the greeting a second time.
  EXPECT_EQ(pages().rowCount(), rows) << "asked already: the tile does nothing";

  // The request goes and the friend arrives before the listeners are told, so the page sees the
  // finished change and never a state between.
  account_->pending.remove(carol_);
  addFriend(*account_, carol_)->nickname = QStringLiteral("卡罗尔");
  state().notifyListeners();
  clock_.advance(0);
  // Searched inside the member's page: the friend page replaces its content without a new entry on
  // the stack.
  QQuickItem* friendPage = find("mobile-friend-page", page);
  ASSERT_NE(friendPage, nullptr) << "the member became a friend";
  EXPECT_TRUE(friendPage->isVisible());
  EXPECT_EQ(textOf("friend-page-name", friendPage), "卡罗尔");
  QQuickItem* title = find("mobile-bar-title", friendPage);
  ASSERT_NE(title, nullptr);
  // The middle of the title in window coordinates against half the window's width, 195 of 390, to
  // within one pixel.
  EXPECT_NEAR(title->mapToScene({title->width() / 2, 0}).x(), view.width() / 2.0, 1.0) << "the friend page's title is centred";
  // The member page's own button still exists beneath and must be hidden, or the friend page would
  // show it too.
  EXPECT_FALSE(find("member-info-report", page)->isVisible());
  tap("mobile-back", friendPage);
  // A depth of 0 is the home itself, so one press of back has left both the friend page and the
  // member page that holds it.
  EXPECT_EQ(pages().depth(), 0) << "its back leaves the page";
}

TEST_F(MobileGroupScreens, TheProposalsTheirHistoryAndTheInvitePage) {
  setAdmins({me_, bob_});
  addMembers(1);
  openProposal("p1", models::ProposalType::rename, "山友会");
  openProposal("p2", models::ProposalType::appointAdmin);
  group_->proposalHistory.append({.id = "h1", .type = models::ProposalType::announce, .proposer = bob_,
                          .approvers = {bob_, me_}, .endedAt = state().nowSeconds() - 3'600});
  // Three friends for three states of the invite page: Amy can be invited, Ben has an invitation
  // 60 s old, and Cy lacks the peer's key, so his row shows the exchange of keys in progress.
  keyedFriend("S-amy", "Amy");
  keyedFriend("S-ben", "Ben");
  keyedFriend("S-cy", "Cy")->peerFkPub.reset();
  group_->invites.append({.id = "i1", .sid = "S-ben", .at = state().nowSeconds() - 60});
  for (const bool dark : {false, true}) {
    showMobile(dark);
    ASSERT_NE(open({"group-proposals", group_->gid}, "mobile-group-proposals"), nullptr);
    ASSERT_NE(find("proposal-p1"), nullptr);
    EXPECT_TRUE(find("proposal-approve", find("proposal-p1"))->isVisible()) << "an admin who has not voted";
    save(QStringLiteral("mobile-group-proposals"), dark);
    // The history is reached through its button, which tests the way there as well as the page.
    tap("group-proposals-history");
    EXPECT_EQ(pages().keys().last(), (QStringList{"group-history", group_->gid}));
    ASSERT_NE(find("mobile-proposal-history"), nullptr);
    EXPECT_NE(find("proposal-record-h1"), nullptr);
    save(QStringLiteral("mobile-group-history"), dark);
    pages().clear();

    ASSERT_NE(open({"group-invite", group_->gid}, "mobile-group-invite"), nullptr);
    EXPECT_NE(find("group-invite-S-amy"), nullptr);
    EXPECT_FALSE(find("group-invite-button", find("group-invite-S-ben"))->isVisible()) << "invited a minute ago";
    EXPECT_EQ(textOf("group-invite-progress", find("group-invite-S-cy")), "正在和对方交换密钥");
    save(QStringLiteral("mobile-group-invite"), dark);
    pages().clear();
  }
}

TEST_F(MobileGroupScreens, ADraftPageAndTheProposalBannerOverIt) {
  addFriend(*account_, "S-amy")->nickname = "Amy";
  addFriend(*account_, "S-ben")->nickname = "Ben";
  // Amy and Ben have accepted and Cy has declined, so everyone has answered and two agreements are
  // enough to offer the creation.
  account_->groupDrafts.append({.id = "D1", .name = "Amy、Ben、Cy", .single = true, .sentAt = state().nowSeconds(),
                                .invitees = {"S-amy", "S-ben", "S-cy"}, .accepted = {{.sid = "S-amy"}, {.sid = "S-ben"}}});
  account_->groupDrafts[0].declined.insert("S-cy");
  group_->name = QStringLiteral("周末徒步小队");
  for (const bool dark : {false, true}) {
    showMobile(dark);
    ASSERT_NE(open({"draft", "D1"}, "mobile-group-draft"), nullptr);
    EXPECT_TRUE(shows("group-draft-type"));
    EXPECT_TRUE(shows("group-draft-create")) << "two agreed";
    save(QStringLiteral("mobile-group-draft"), dark);

    // Each theme gets its own id, so the second alert is a new proposal and not a repeat of the
    // first.
    state().groupState().alertProposal(group_, {.id = dark ? "p-dark" : "p-light",
                                                .type = models::ProposalType::rename, .proposer = bob_,
                                                .text = "山友会", .expires = state().nowSeconds() + 600});
    QQuickItem* card = find("proposal-toast");
    ASSERT_NE(card, nullptr);
    // Waits until the card is fully opaque and at its resting place, 8 pixels from the top. The
    // picture then shows it whole, and the tap aims at a card that no longer moves.
    ASSERT_TRUE(velaro::testing::runUntil([&] { return card->opacity() == 1 && card->y() == 8; }));
    EXPECT_EQ(textOf("proposal-toast-title"), "周末徒步小队 有新的管理提案");
    EXPECT_EQ(textOf("proposal-toast-detail"), "Bob：群名改为「山友会」");
    save(QStringLiteral("mobile-proposal-toast"), dark);
    tap("proposal-toast");
    // The draft was on top when the banner came, and the proposals are pushed over it as the last
    // key.
    EXPECT_EQ(pages().keys().last(), (QStringList{"group-proposals", group_->gid})) << "over the page on top";
    pages().clear();
  }
}

// Every key of a group's pages has its phone page, not the fallback, and
// Escape takes each away.
TEST_F(MobileGroupScreens, EveryGroupKeyHasItsOwnPhonePage) {
  // The draft page is looked up by id, so its key needs a draft of that id in the account; the
  // other keys use the group the fixture provides.
  account_->groupDrafts.append({.id = "D1", .name = "Amy、Ben、Cy", .sentAt = state().nowSeconds(),
                                .invitees = {"S-amy", "S-ben", "S-cy"}});
  showMobile(false);
  const QString gid = group_->gid;
  // A new kind of group page belongs in this list too, with the ids its key takes after the name:
  // a group's id, and for a member's page the member's as well.
  const QList<QStringList> keys{{"group", gid},           {"group-info", gid},    {"group-member", gid, carol_},
                                {"group-proposals", gid}, {"group-history", gid}, {"group-invite", gid},
                                {"draft", "D1"}};
  expectPhonePagesFor(pages(), clock_, keys);
}

}  // namespace
}  // namespace velaro::app::testing
