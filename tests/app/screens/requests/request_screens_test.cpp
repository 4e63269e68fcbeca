// Renders the home with the requests and the disconnected pages in its pane
// offscreen, light and dark, and saves the pictures as PNGs in the build
// folder (screens/).
#include <gtest/gtest.h>

#include "home_screen.h"
#include "request_pages_fixture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Puts the fixture's records behind a real QML home, opens a page in it by key and checks single
// items found by object name, next to the saved pictures. A test stores its records first, then
// calls showAccount, and then shows the home once per theme. Pages are opened and switched through
// the models' invokable methods, as the QML does it.
class RequestScreens : public RequestPagesTest, protected HomeScreen {
 protected:
  RequestScreens() : HomeScreen(1400, 720) {}

  // The account is made current before the root is attached. The root gets the virtual clock
  // because the records' ages are counted from it; another clock would show other times and
  // expiries.
  void showAccount() {
    state().enterMaster(identity_);
    state().switchTo(account_);
    root.attach(state(), ui);
    root.setClock(clock_);
  }
  static void openKey(QObject* item, const QString& key) {
    // As the contacts column opens them.
    QObject* home = item->property("model").value<QObject*>();
    // The contacts section is selected before the key is opened in it. A failed assertion leaves
    // just this helper, and the test goes on to its own check for the page.
    ASSERT_TRUE(QMetaObject::invokeMethod(home, "select", Q_ARG(QString, QStringLiteral("contacts"))));
    ASSERT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, QStringList{key})));
    QCoreApplication::processEvents();
  }
};

TEST_F(RequestScreens, TheRequestsPageWithReceivedAndSentRequests) {
  // The second name contains markup, so the picture shows how the row draws such a name.
  account_->requests = {
      {.sid = "S-ann", .at = ago(3 * kHourMs), .reqId = "r1", .greeting = "你好，我是周晓雨", .username = "周晓雨"},
      {.sid = "S-amy", .at = ago(2 * kDayMs), .reqId = "r2", .username = "Amy <b>Lee</b>"}};
  account_->pending["S-bob"] = {.peerSid = "S-bob", .note = "大学同学", .peerName = "Bob", .sentAt = ago(kHourMs)};
  showAccount();
  for (const bool dark : {false, true}) {
    QObject* item = showHome(dark);
    ASSERT_NE(item, nullptr);
    openKey(item, "requests");
    QQuickItem* page = find("requests-page");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width(), 720) << "the requests are a narrow page";
    save(QStringLiteral("home-requests"), dark);
    // The row's object name ends in the item's key: the kind, the sid and, for a received request,
    // the request id. A sent row has no request id.
    QQuickItem* ann = find("request-row-received/S-ann/r1");
    ASSERT_NE(ann, nullptr);
    EXPECT_TRUE(find("request-accept", ann)->isVisible());
    EXPECT_TRUE(find("request-more", ann)->isVisible());
    EXPECT_FALSE(find("requests-empty")->isVisible());

    // The same page switches its filter. Events run before the picture so that the sent rows
    // exist.
    QMetaObject::invokeMethod(page->property("model").value<QObject*>(), "showSent", Q_ARG(bool, true));
    QCoreApplication::processEvents();
    save(QStringLiteral("home-requests-sent"), dark);
    QQuickItem* bob = find("request-row-sent/S-bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_FALSE(find("request-answers", bob)->isVisible()) << "a sent request has nothing to answer";
  }
}

TEST_F(RequestScreens, TheDisconnectedPageAndItsEmptyState) {
  for (const char* sid : {"S-amy", "S-cat"}) {
    FriendPtr contact = addFriend(*account_, sid);
    contact->nickname = sid == QByteArray("S-amy") ? QStringLiteral("王小明") : QStringLiteral("Cat");
    contact->connected = false;
  }
  // An hour old, so cat's request still waits for an answer; the button to reapply is expected on
  // the row all the same.
  account_->pending["S-cat"] = {.peerSid = "S-cat", .sentAt = ago(kHourMs)};
  showAccount();
  for (const bool dark : {false, true}) {
    QObject* item = showHome(dark);
    ASSERT_NE(item, nullptr);
    openKey(item, "disconnected");
    ASSERT_NE(find("disconnected-page"), nullptr);
    // The picture's frame lays the rows out.
    save(QStringLiteral("home-disconnected"), dark);
    QQuickItem* cat = find("disconnected-row-S-cat");
    ASSERT_NE(cat, nullptr);
    EXPECT_TRUE(find("disconnected-reapply", cat)->isVisible());
    EXPECT_FALSE(find("row-title", cat)->property("truncated").toBool()) << "a short title shows whole";
    EXPECT_FALSE(find("disconnected-empty")->isVisible());
  }
  // Uses the dark home left from the last round: with both friends connected the list runs empty,
  // and the open page must follow the notification.
  for (const FriendPtr& contact : account_->friends) contact->connected = true;
  state().notifyListeners();
  QCoreApplication::processEvents();
  EXPECT_TRUE(find("disconnected-empty")->isVisible());
}

}  // namespace
}  // namespace velaro::app::testing
