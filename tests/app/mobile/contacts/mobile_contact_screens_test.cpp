// The phone's contacts tab, a friend's page, the requests and disconnected
// pages rendered offscreen at 390 x 844, light and dark (the PNGs land in
// the build folder's screens/), and the taps that reach them.
#include <gtest/gtest.h>

#include "invites/invite_link.h"
#include "mobile_contact_screens.h"
#include "screens/composer/window_chat_sheets.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Opens the contacts tab or one of its pages with showMobile(), finds items by object name, taps
// them and compares the outcome with the models or with the keys in pages(). arrange() supplies
// the requests and friends for the tests that need a filled list. Light and dark passes of a loop
// share one application state, so whatever a pass changes must be put back or set again before the
// next. Work that finishes later is awaited with until() before its result is read.
TEST_F(MobileContactScreens, TheContactsTabWithItsStrips) {
  arrange();
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(showMobile(dark));
    ASSERT_NE(find("mobile-contacts"), nullptr);
    EXPECT_NE(find("request-card-received"), nullptr);
    EXPECT_NE(find("request-card-sent"), nullptr);
    EXPECT_NE(find("peer-card"), nullptr) << "the disconnected friend's card";
    save(QStringLiteral("mobile-contacts"), dark);
  }
}

TEST_F(MobileContactScreens, TheFriendPageWithItsFeedAndMute) {
  // The note wins over the nickname 周晓雨 set by the fixture, which is why the page's name is
  // expected to be 大学同学.
  peer_->note = QStringLiteral("大学同学");
  peer_->markChanged();
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(showMobile(dark, {"friend", peer_->sid}));
    ASSERT_NE(find("mobile-friend-page"), nullptr);
    EXPECT_EQ(find("friend-page-name")->property("text").toString(), QStringLiteral("大学同学"));
    EXPECT_EQ(find("friend-page-username")->property("text").toString(), QStringLiteral("ID: xiaoyu"));
    EXPECT_NE(find("friend-feed"), nullptr) << "the friend's moments and notes";
    save(QStringLiteral("mobile-friend-page"), dark);
  }
  // Runs once, on the page left by the dark pass. The switch and the row around it turn over the
  // same flag: the first tap sets muted, the second clears it.
  tap("friend-page-mute-switch");
  EXPECT_TRUE(peer_->muted);
  tap("friend-page-mute");
  EXPECT_FALSE(peer_->muted) << "a tap on the row turns it over";
}

TEST_F(MobileContactScreens, TheNotesRowOpensTheFriendsNotesAndBackReturnsToTheFriend) {
  models::FriendFeed feed;
  feed.upd = 1;
  feed.notes = {{.id = "n1", .title = QStringLiteral("读书笔记"), .at = {}, .p = {}}};
  // Stored under the friend's sid before the page opens; its single note is what the row counts as
  // 1 篇.
  account_->feeds.insertOrAssign(peer_->sid, feed);
  ASSERT_TRUE(showMobile(false, {"friend", peer_->sid}));
  ASSERT_NE(find("friend-feed-notes"), nullptr);
  // The value is looked up inside the notes row, so a value of the same name in another row cannot
  // be picked up.
  EXPECT_EQ(find("friend-feed-value", find("friend-feed-notes"))->property("text").toString(), QStringLiteral("1 篇"));
  tap("friend-feed-notes");
  // Keys run from the bottom of the stack to the top: the notes page lies over the friend page and
  // does not replace it.
  EXPECT_EQ(pages().keys(), (QList<QStringList>{{"friend", peer_->sid}, {"friend-notes", peer_->sid}}));
  ASSERT_NE(find("friend-notes-page"), nullptr);
  EXPECT_EQ(find("mobile-bar-title", find("friend-notes-page"))->property("text").toString(),
            QStringLiteral("周晓雨的笔记"));
  EXPECT_NE(find("friend-note-n1"), nullptr);
  tap("mobile-back");
  EXPECT_EQ(pages().keys(), (QList<QStringList>{{"friend", peer_->sid}}));
  // The page must be gone from the scene, not just hidden, since find() is expected to return
  // null.
  EXPECT_EQ(find("friend-notes-page"), nullptr);
  EXPECT_NE(find("mobile-friend-page"), nullptr);
}

TEST_F(MobileContactScreens, TheOwnQrCodeOpensOverTheAddFriendPageAndBackReturnsThere) {
  ASSERT_TRUE(showMobile(false, {"new", "1"}));
  tap("add-friend-my-qr");
  // The code is a settings page pushed over the add-friend page, so one step back uncovers the
  // page with its key unchanged.
  EXPECT_EQ(pages().keys(), (QList<QStringList>{{"new", "1"}, {"settings", "qr"}}));
  EXPECT_NE(find("my-qr-code"), nullptr) << "the own QR code";
  tap("mobile-back");
  EXPECT_EQ(pages().keys(), (QList<QStringList>{{"new", "1"}}));
  EXPECT_NE(find("mobile-add-friend-page"), nullptr);
}

TEST_F(MobileContactScreens, ReportingAFriendAsksInThePhonesSheet) {
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(showMobile(dark, {"friend", peer_->sid}));
    QObject* info = find("mobile-friend-page")->property("model").value<QObject*>();
    // Starts the report through the page's model by action name, so the test does not depend on
    // where the page places that action.
    ASSERT_TRUE(QMetaObject::invokeMethod(info, "run", Q_ARG(QString, QStringLiteral("report"))));
    QCoreApplication::processEvents();
    ASSERT_NE(find("report-sheet"), nullptr);
    EXPECT_EQ(find("report-title")->property("text").toString(), QStringLiteral("举报\"周晓雨\""));
    EXPECT_TRUE(find("report-block")->property("checked").toBool()) << "blocking is offered ticked";
    save(QStringLiteral("mobile-report-sheet"), dark);
    tap("report-cancel");
    EXPECT_EQ(find("report-sheet"), nullptr);
    // The block box was ticked when the sheet was cancelled, so this proves that the tick alone
    // blocks nobody. It also leaves the friend as the dark pass needs him.
    EXPECT_FALSE(account_->isBlocked(peer_->sid));
  }
}

TEST_F(MobileContactScreens, TheAvatarPageChoosesTheDefaultAgain) {
  for (const bool dark : {false, true}) {
    // Set again in each pass because the save below clears it. Otherwise the dark pass would open
    // with the default already in use, and choosing that tile would change nothing to save.
    peer_->avatar = QStringLiteral("monster_04");
    peer_->markChanged();
    ASSERT_TRUE(showMobile(dark, {"friend", peer_->sid}));
    tap("friend-page-avatar");
    ASSERT_NE(find("avatar-edit-screen"), nullptr);
    EXPECT_EQ(find("avatar-from-photos"), nullptr) << "a friend's editor has no picture tile";
    EXPECT_FALSE(find("avatar-edit-save")->isEnabled()) << "nothing changed yet";
    save(QStringLiteral("mobile-avatar-edit"), dark);
    tap("avatar-tile-");
    EXPECT_TRUE(find("avatar-edit-save")->isEnabled());
    // Saving writes the choice to the friend and closes the editor, both before tap() returns, so
    // nothing is awaited here.
    tap("avatar-edit-save");
    EXPECT_EQ(find("avatar-edit-screen"), nullptr);
    EXPECT_EQ(peer_->avatar, QString()) << "the friend's own avatar again";
  }
}

TEST_F(MobileContactScreens, TheShareContactsPage) {
  arrange();
  friendNamed("S-old", "Olga");
  WindowChatSheets sheets(
      ui, [](const AccountPtr&) { return CardInfo{}; }, WindowChatSheets::Form::sheets);
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(showMobile(dark));
    // The pick ends only when the page closes, so it is kept pending while the test taps. Awaiting
    // it here would block before the first tap could be made.
    const Pending<std::optional<QList<CardInfo>>> picking =
        Pending<std::optional<QList<CardInfo>>>::of(sheets.pickContactCards(account_, peer_->sid));
    QCoreApplication::processEvents();
    ASSERT_NE(find("share-contacts-screen"), nullptr);
    EXPECT_FALSE(find("share-contacts-send")->isEnabled());
    tap("share-contact-S-amy");
    EXPECT_EQ(find("share-contacts-counter")->property("text").toString(), QStringLiteral("已选 1"));
    EXPECT_TRUE(find("share-contacts-send")->isEnabled());
    save(QStringLiteral("mobile-share-contacts"), dark);
    tap("share-contacts-close");
    ASSERT_TRUE(until([&] { return picking.isDone(); }));
    // Closing yields no value at all, although one contact was ticked, so a caller can tell it
    // from a list that was sent.
    EXPECT_FALSE(await(picking.result()).has_value()) << "closed: nothing is sent";
  }
}

TEST_F(MobileContactScreens, SendMessageFromTheChatGoesBackToIt) {
  ASSERT_TRUE(showMobile(false));
  // Pushed directly because showMobile() opens a single key, and this case needs the friend page
  // lying over the chat.
  pages().push({"chat", peer_->sid, ""});
  pages().push({"friend", peer_->sid});
  QCoreApplication::processEvents();
  ASSERT_EQ(pages().depth(), 2);
  tap("friend-page-action-chat");
  // Going back to the chat takes the depth from 2 to 1. Pushing a second chat page would give 3,
  // and replacing the friend page would leave 2.
  EXPECT_EQ(pages().depth(), 1) << "the chat below is the one with this friend";
}

TEST_F(MobileContactScreens, TheRequestsAndDisconnectedPages) {
  arrange();
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(showMobile(dark, {"requests"}));
    ASSERT_NE(find("mobile-requests"), nullptr);
    EXPECT_NE(find("mobile-request-accept"), nullptr) << "a received card answers on the card";
    save(QStringLiteral("mobile-requests-received"), dark);
    // arrange() supplies both kinds of request and the page opens on the received ones, so the
    // sent cards need a tap on the second tab.
    tap("pill-tab-1");
    ASSERT_NE(find("mobile-request-chip"), nullptr);
    EXPECT_EQ(find("mobile-request-chip")->property("text").toString(), QStringLiteral("申请中"));
    save(QStringLiteral("mobile-requests-sent"), dark);

    ASSERT_TRUE(showMobile(dark, {"disconnected"}));
    ASSERT_NE(find("mobile-disconnected"), nullptr);
    EXPECT_NE(find("mobile-disconnected-S-dan"), nullptr);
    save(QStringLiteral("mobile-disconnected"), dark);
  }
}

TEST_F(MobileContactScreens, WithoutReceivedRequestsThePageOpensOnTheSentOnes) {
  sent("S-s1", 60);
  ASSERT_TRUE(showMobile(false, {"requests"}));
  // The chip belongs to a sent card. Finding it without tapping pill-tab-1, as the test above has
  // to, shows which tab the page opened on.
  ASSERT_NE(find("mobile-request-chip"), nullptr) << "the sent tab is chosen";
}

TEST_F(MobileContactScreens, TheAddFriendPageFromTheSquareToTheResult) {
  // The time is counted from the test clock, 26 x 3,600,000 = 93,600,000 ms ahead, so the link is
  // equally far from its time on every run.
  invites::InviteLink link{.h = QStringLiteral("S-ann"),
                           .e = models::timeFromMilliseconds(clock_.nowMs() + 26 * 3'600'000),
                           .t = "token"};
  link.n = QStringLiteral("安妮");
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(showMobile(dark, {"new", "1"}));
    ASSERT_NE(find("mobile-add-friend-page"), nullptr);
    EXPECT_EQ(find("add-friend-square-text")->property("text").toString(), QStringLiteral("点击开启摄像头扫码"))
        << "without a camera it is not opened on its own";
    save(QStringLiteral("mobile-add-friend"), dark);

    // AbsentCamera answers false both when asked for permission and when started, so the tap ends
    // in the failure text that points to pasting a link.
    tap("add-friend-square");
    clock_.advance(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(find("add-friend-square-text")->property("text").toString(),
              QStringLiteral("无法打开摄像头，请用下方粘贴链接添加"));
    save(QStringLiteral("mobile-add-friend-no-camera"), dark);

    QObject* invite = find("mobile-add-friend-page")->property("invite").value<QObject*>();
    ASSERT_NE(invite, nullptr);
    // Hands the link straight to the page's invite model, as there is no camera to read it. The
    // result card then looks the same as after a scan, down to the square's text.
    ASSERT_TRUE(QMetaObject::invokeMethod(invite, "check", Q_ARG(QString, link.toUri())));
    // The headline reads 正在校验… while the check runs, so any other text means that it has ended;
    // which text it is gets checked below.
    ASSERT_TRUE(until([&] { return find("add-friend-headline")->property("text").toString() != "正在校验…"; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(find("add-friend-result")->isVisible());
    EXPECT_EQ(find("add-friend-headline")->property("text").toString(), QStringLiteral("对方没有提供用户名"));
    EXPECT_EQ(find("add-friend-square-text")->property("text").toString(), QStringLiteral("已识别二维码"));
    EXPECT_FALSE(find("add-friend-paste")->isVisible());
    save(QStringLiteral("mobile-add-friend-result"), dark);
    // Scanning again must put the result card away. It stays in the scene, so its visibility is
    // checked and not its absence.
    tap("add-friend-rescan");
    EXPECT_FALSE(find("add-friend-result")->isVisible());
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
