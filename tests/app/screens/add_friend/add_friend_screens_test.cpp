// Renders the home with the add-friend pane and with the own QR code page
// offscreen, light and dark, and saves the pictures as PNGs in the build
// folder (screens/).
#include <gtest/gtest.h>

#include "add_friend_fixture.h"
#include "home_screen.h"
#include "screens/kit/dialog_list_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Joins the scripted account and clock with a real home window drawn offscreen. Both bases have a
// member named ui, so the window's own host is written HomeScreen::ui throughout, and a bare ui
// would not compile.
class AddFriendScreens : public AddFriendTest, protected HomeScreen {
 protected:
  explicit AddFriendScreens(int width = 1400) : HomeScreen(width, 760) {
    account_->nickname = QStringLiteral("小安");
    // The shift makes the own code's countdown begin at 23:59:59: a one-day invite made 0.4
    // seconds past a whole second has 23 hours, 59 minutes and 59.6 seconds left, and the fraction
    // is dropped.
    clock_.advance(400);  // a fraction of a second past the whole second, as a person opens the page
    state().enterMaster(identity_);
    state().switchTo(account_);
    // The account is entered and made current before the window is attached, so the home comes up
    // with it.
    root.attach(state(), HomeScreen::ui);
    root.setClock(clock_);
  }

  // Shows the home, opens the key on its model and returns the page found, or null when the home
  // or the page is missing. The first part of the key picks the page: "new" gives the add-friend
  // pane, and the other key used here, settings and qr, gives the own code's page.
  QQuickItem* openPane(bool dark, const QStringList& key) {
    QObject* item = showHome(dark);
    if (!item) return nullptr;
    QObject* homeModel = item->property("model").value<QObject*>();
    EXPECT_TRUE(QMetaObject::invokeMethod(homeModel, "open", Q_ARG(QStringList, key)));
    QCoreApplication::processEvents();
    return find(key[0] == "new" ? "add-friend" : "my-qr-page");
  }
};

// At 900 pixels instead of 1400 the pane no longer has room for two columns.
class NarrowAddFriendScreens : public AddFriendScreens {
 protected:
  NarrowAddFriendScreens() : AddFriendScreens(900) {}
};

TEST_F(AddFriendScreens, TheAddFriendPaneWithARecognisedInviteBesideTheOwnCode) {
  invites::InviteLink link = inviteOf("S-ann", 3 * kDayMs);
  // The nickname does not reach the headline, because the invite's username is unsigned and no
  // card vouches for it. The pane shows the no-username text instead.
  link.n = QStringLiteral("安妮 <b>A</b>");
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    QQuickItem* page = openPane(dark, {"new", "1"});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width(), 720) << "a narrow page";
    EXPECT_FALSE(find("add-friend-result")->isVisible());
    QObject* model = page->property("model").value<QObject*>();
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "check", Q_ARG(QString, link.toUri())));
    ASSERT_TRUE(until([&] { return find("add-friend-headline")->property("text") != QStringLiteral("正在校验…"); }));
    EXPECT_TRUE(find("add-friend-result")->isVisible());
    EXPECT_EQ(find("add-friend-headline")->property("text").toString(), QStringLiteral("对方没有提供用户名"));
    EXPECT_TRUE(find("add-friend-send")->isVisible());
    EXPECT_TRUE(find("add-friend-link")->isVisible());
    EXPECT_EQ(find("my-qr-name")->property("text").toString(), QStringLiteral("小安"));
    save(QStringLiteral("home-add-friend"), dark);  // the picture's frame lays the pane out
    EXPECT_EQ(find("add-friend-divider")->height(), 420) << "side by side";
    // The two items sit in different parts of the page, so their positions are mapped to the scene
    // before they are compared.
    EXPECT_GT(find("my-qr-code")->mapToScene({0, 0}).x(), find("add-friend-add")->mapToScene({0, 0}).x());
  }
}

TEST_F(AddFriendScreens, ACardsAddButtonOpensThePaneWithTheCardsInvite) {
  invites::InviteLink link = inviteOf("S-ann");
  link.n = QStringLiteral("Ann");
  models::Message::Fields fields = incoming(1, QStringLiteral("card")).fields();
  fields.card = CardInfo{.sid = "S-ann", .username = "ann", .invite = link.toUri(), .avatar = {}, .nickname = "Ann"};
  // The card arrives once, ahead of the loop, so the light and the dark round both open the same
  // message.
  await(state().receiveMessage(account_, peer_, models::Message(fields), false));
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    QObject* item = showHome(dark);
    ASSERT_NE(item, nullptr);
    QObject* homeModel = item->property("model").value<QObject*>();
    ASSERT_TRUE(QMetaObject::invokeMethod(homeModel, "open", Q_ARG(QStringList, (QStringList{"chat", peer_->sid, ""}))));
    // Plays a frame after the chat is opened, before its bubble is looked up.
    clock_.advance(0);
    QQuickItem* bubble = find("bubble-" + idOf(1));
    ASSERT_NE(bubble, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(bubble->property("model").value<QObject*>(), "tap"));
    // The tap opens a dialog in the window's host, not in the scripted one. The count must be 1 in
    // both rounds, so the light round's dialog has to be gone by the dark one.
    DialogListModel* dialogs = HomeScreen::ui.dialogList();
    ASSERT_TRUE(until([&] { return dialogs->rowCount() == 1; }));
    ASSERT_TRUE(QMetaObject::invokeMethod(dialogs->at(0), "runAction"));
    ASSERT_TRUE(until([&] { return find("add-friend") != nullptr; }));
    clock_.advance(0);  // the first frame checks the card's invite
    // Here the nickname does become the headline, unlike in the pane opened without a card,
    // because the card supplied the username "ann".
    ASSERT_TRUE(until([&] { return find("add-friend-headline")->property("text") == QStringLiteral("Ann"); }));
    EXPECT_EQ(find("add-friend-id")->property("text").toString(), QStringLiteral("ID: ann"))
        << "the card's username stands in for the unsigned one";
    EXPECT_FALSE(find("add-friend-link")->isVisible()) << "a card's pane has no link input";
    EXPECT_TRUE(find("add-friend-send")->isVisible());
    save(QStringLiteral("home-add-friend-card"), dark);
    // Counted after save(), as the lines are broken when the picture's frame is laid out.
    EXPECT_EQ(find("add-friend-validity")->property("lineCount").toInt(), 1)
        << "the validity line stays whole rather than break inside a word";
  }
}

// The own code is compared by its y position with the image button, which belongs to the adding
// half, so a larger y means that it lies below.
TEST_F(NarrowAddFriendScreens, ANarrowPanePutsTheOwnCodeBelow) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    QQuickItem* page = openPane(dark, {"new", "1"});
    ASSERT_NE(page, nullptr);
    save(QStringLiteral("home-add-friend-narrow"), dark);  // the picture's frame lays the pane out
    EXPECT_EQ(find("add-friend-divider")->height(), 1) << "one above the other";
    EXPECT_GT(find("my-qr-code")->mapToScene({0, 0}).y(), find("add-friend-image")->mapToScene({0, 0}).y());
  }
}

TEST_F(AddFriendScreens, TheOwnCodeAsAPageOfItsOwn) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    QQuickItem* page = openPane(dark, {"settings", "qr"});
    ASSERT_NE(page, nullptr);
    // The code takes 260 plus 24, so 284 in all. The lookups are confined to this page, so an item
    // of the same name elsewhere in the home is not matched.
    EXPECT_EQ(find("my-qr-code", page)->width(), 260 + 24) << "the bigger code";
    EXPECT_EQ(find("my-qr-id", page)->property("text").toString(), "ID: " + account_->username());
    EXPECT_EQ(find("my-qr-expires", page)->property("text").toString(), QStringLiteral("23:59:59 后失效"));
    save(QStringLiteral("home-my-qr"), dark);
  }
}

}  // namespace
}  // namespace velaro::app::testing
