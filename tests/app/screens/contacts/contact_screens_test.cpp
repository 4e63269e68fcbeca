// Renders the home's contacts column with a friend's page in the pane
// offscreen, light and dark, and saves the pictures as PNGs in the build
// folder (screens/).
#include <gtest/gtest.h>

#include <QTest>

#include "chat_fixture.h"
#include "home_screen.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Joins the chat fixture's account and state with a real home window. A test fills the account,
// calls showContacts() to draw it, then looks items up by name and reads their properties, so it
// checks what the user would see and not only the model.
class ContactScreens : public ChatTest, protected HomeScreen {
 protected:
  ContactScreens() : HomeScreen(1280, 760) {}

  FriendPtr named(const QString& sid, const QString& nickname, const QString& username = {}) {
    FriendPtr contact = addFriend(*account_, sid);
    contact->nickname = nickname;
    contact->username = username;
    contact->markChanged();
    return contact;
  }
  // The home in the theme with its contacts section chosen; its model.
  QObject* showContacts(bool dark) {
    // The tests call this once per theme, but the state is entered and attached only on the first
    // call; later calls just draw the home again. The window gets the test's clock, against which
    // the tests date their requests, so that the ages shown do not depend on the day of the run.
    if (!root.state()) {
      state().enterMaster(identity_);
      state().switchTo(account_);
      root.attach(state(), ui);
      root.setClock(clock_);
    }
    QObject* item = showHome(dark);
    // Returns null instead of asserting, because gtest's ASSERT macros work only in functions that
    // return void. The callers assert on the result.
    if (!item) return nullptr;
    QObject* home = item->property("model").value<QObject*>();
    EXPECT_TRUE(QMetaObject::invokeMethod(home, "select", Q_ARG(QString, QStringLiteral("contacts"))));
    // Lets the queued work of the section change run, so that the column stands when the caller
    // looks for its items.
    QCoreApplication::processEvents();
    return home;
  }
};

TEST_F(ContactScreens, TheContactsColumnWithAFriendsPage) {
  peer_->nickname = QStringLiteral("周晓雨");
  peer_->username = QStringLiteral("xiaoyu");
  peer_->note = QStringLiteral("大学同学");
  peer_->markChanged();
  // The markup in the nickname is there for the picture: no check reads this row's title, but the
  // PNG shows how it is drawn.
  named("S-amy", "Amy <b>Lee</b>", "amy");
  // S-cat also has a recovery below, which therefore shows under this friend's name.
  named("S-cat", "陈可");
  named("S-dan", "Dan")->connected = false;
  await(state().receiveMessage(account_, peer_, incoming(1, "周末一起去爬山吗？"), false));
  // Gives the request entry a badge of three digits, and makes the check further down count: the
  // button in the rail must still show 0.
  for (int n = 0; n < 150; ++n) {
    account_->requests.append({.sid = QStringLiteral("S-r%1").arg(n),
                               .at = models::timeFromSeconds(clock_.nowSeconds() - 60),
                               .reqId = QStringLiteral("q%1").arg(n)});
  }
  // 7200 seconds are two hours. Without a recovery there would be no heading with the button that
  // confirms them all.
  account_->recoveries.append({.sid = QStringLiteral("S-cat"),
                               .at = models::timeFromSeconds(clock_.nowSeconds() - 7200),
                               .reqId = QStringLiteral("rec")});
  for (const bool dark : {false, true}) {
    QObject* home = showContacts(dark);
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"friend", peer_->sid}))));
    QCoreApplication::processEvents();
    ASSERT_NE(find("contacts"), nullptr);
    QQuickItem* page = find("friend-info");
    ASSERT_NE(page, nullptr);
    // The peer has a note, a nickname and a username. The note wins as the name, and the username
    // gets its own line because it differs from the shown name.
    EXPECT_EQ(find("friend-info-name")->property("text").toString(), "大学同学");
    EXPECT_EQ(find("friend-info-username")->property("text").toString(), "ID: xiaoyu");
    EXPECT_NE(find("friend-info-action-video"), nullptr) << "the state has a call service";
    // Reads the flag from the drawn body inside the row's cell and not from the model, so a
    // binding that is missing in the QML would be noticed. A row that is not found fails the test
    // and counts as not selected.
    const auto drawnSelected = [&](const QString& row) {
      QQuickItem* cell = find(row);
      EXPECT_NE(cell, nullptr) << row.toStdString();
      return cell && find("contact-row-body", cell)->property("selected").toBool();
    };
    EXPECT_TRUE(drawnSelected("contact-row-friend-S-peer")) << "the friend of the pane is drawn selected";
    EXPECT_FALSE(drawnSelected("contact-row-friend-S-amy"));
    EXPECT_FALSE(drawnSelected("contact-row-requests"));
    EXPECT_NE(find("contacts-confirm-all"), nullptr);
    EXPECT_EQ(find("rail-contacts")->property("badge").toInt(), 0) << "whatever waits, the contacts button counts nothing";
    save(QStringLiteral("home-contacts-friend"), dark);
  }
}

TEST_F(ContactScreens, AnEmptySearchResult) {
  for (const bool dark : {false, true}) {
    ASSERT_NE(showContacts(dark), nullptr);
    QQuickItem* field = find("search-field", find("contacts-search"));
    ASSERT_NE(field, nullptr);
    // An item has active focus only while its window is active, so the window has to be activated
    // before the focus is checked.
    view.requestActivate();
    // The key goes to the window and not to the field, so the focus can only come from the
    // shortcut.
    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(field->hasActiveFocus()) << "Ctrl+F goes to the column's search";
    field->setProperty("text", QStringLiteral("没有这个人"));
    QCoreApplication::processEvents();
    QQuickItem* empty = find("contacts-empty");
    ASSERT_NE(empty, nullptr);
    // The item can exist without being shown, so finding it is not enough.
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->property("text").toString(), "没有找到相关联系人");
    save(QStringLiteral("home-contacts-no-match"), dark);
  }
}

TEST_F(ContactScreens, TheChatsSidePanelShowsTheFriendsPageWhichClosesIt) {
  peer_->nickname = QStringLiteral("周晓雨");
  peer_->markChanged();
  chat();  // the pane opens an existing conversation
  for (const bool dark : {false, true}) {
    QObject* home = showContacts(dark);
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"chat", peer_->sid, ""}))));
    QCoreApplication::processEvents();
    QQuickItem* frame = find("chat-screen");
    ASSERT_NE(frame, nullptr);
    QObject* pane = frame->property("pane").value<QObject*>();
    ASSERT_TRUE(QMetaObject::invokeMethod(pane, "openInfo"));
    QCoreApplication::processEvents();
    QQuickItem* panel = find("chat-side-panel");
    ASSERT_NE(panel, nullptr);
    // Searched for below the panel only: a friend's page standing elsewhere in the window would
    // not count.
    QQuickItem* info = find("friend-info", panel);
    ASSERT_NE(info, nullptr) << "the friend's page stands in the side panel";
    EXPECT_EQ(find("friend-info-name", info)->property("text").toString(), "周晓雨");
    QQuickItem* close = find("header-close", info);
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisible()) << "beside the chat the page can close itself";
    save(QStringLiteral("home-chat-friend-panel"), dark);
    // A real click at a point just inside the button. mouseClick() wants window coordinates, hence
    // the mapping from the button to the scene. It also leaves the panel closed for the second
    // theme.
    QTest::mouseClick(&view, Qt::LeftButton, {}, close->mapToScene({4, 4}).toPoint());
    EXPECT_FALSE(frame->property("panelShown").toBool());
    EXPECT_EQ(home->property("paneKey").toStringList(), (QStringList{"chat", peer_->sid, ""}))
        << "closing the panel keeps the conversation";
  }
}

// A nickname that comes after the row was laid out (the friend's profile
// right after a request was accepted) is not cut to the username's width.
TEST_F(ContactScreens, ANameThatGrowsInPlaceShowsWhole) {
  // With no nickname the row is first laid out for the short username "bob", the width that the
  // longer name must not be held to.
  const FriendPtr bob = named("S-bob", "", "bob");
  await(state().receiveMessage(account_, bob, incoming(1, "hello"), false));
  ASSERT_NE(showContacts(false), nullptr);
  // Looked up before the name changes and used again afterwards. The fault this guards against
  // shows only in a row that stays in place, since a newly made row would be measured with the
  // long name from the start.
  QQuickItem* row = find("contact-row-friend-S-bob");
  ASSERT_NE(row, nullptr);
  bob->nickname = QStringLiteral("Bob Builder");
  bob->markChanged();
  state().notifyListeners();
  QCoreApplication::processEvents();
  QQuickItem* title = find("row-title", row);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->property("text").toString(), "Bob Builder");
  // The title is truncated when it gets less width than its text needs; on failure the message
  // gives both widths.
  EXPECT_FALSE(title->property("truncated").toBool()) << title->width() << " of " << title->implicitWidth();
  save(QStringLiteral("home-contacts-name-grown"), false);
}

}  // namespace
}  // namespace velaro::app::testing
