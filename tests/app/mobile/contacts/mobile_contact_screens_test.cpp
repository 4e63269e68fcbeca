// The phone's contacts tab, a friend's page, the requests and disconnected
// pages rendered offscreen at 390 x 844, light and dark (the PNGs land in
// the build folder's screens/), and the taps that reach them.
#include <gtest/gtest.h>

#include <QTest>

#include "contacts_fixture.h"
#include "desktop/chat/chat_page_hooks.h"
#include "home_screen.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class MobileContactScreens : public ContactsTest, protected HomeScreen {
 protected:
  MobileContactScreens() : HomeScreen(390, 844) {
    peer_->nickname = QStringLiteral("周晓雨");
    peer_->username = QStringLiteral("xiaoyu");
    peer_->markChanged();
  }

  // The mobile root in the theme on its contacts tab, with that key's page
  // pushed when one is given.
  bool showMobile(bool dark, const QStringList& key = {}) {
    if (!root.state()) {
      state().enterMaster(identity_);
      state().switchTo(account_);
      root.attach(state(), ui);
      root.setClock(clock_);
    }
    QObject* item = showPage("import Sorvani.App\nMobileRoot {}\n", dark);
    if (!item) return false;
    QObject* mobileHome = item->property("homeModel").value<QObject*>();
    pages_ = static_cast<MobilePageStack*>(mobileHome->property("pages").value<QObject*>());
    EXPECT_TRUE(QMetaObject::invokeMethod(mobileHome, "select", Q_ARG(int, 0)));
    if (!key.isEmpty()) {
      QObject* homeModel = mobileHome->property("home").value<QObject*>();
      EXPECT_TRUE(QMetaObject::invokeMethod(homeModel, "open", Q_ARG(QStringList, key)));
    }
    QCoreApplication::processEvents();
    return true;
  }
  void tap(const QString& objectName) {
    QQuickItem* target = find(objectName);
    ASSERT_NE(target, nullptr) << objectName.toStdString();
    QTest::mouseClick(&view, Qt::LeftButton, {}, target->mapToScene({target->width() / 2, target->height() / 2}).toPoint());
    QCoreApplication::processEvents();
  }
  // The page stack of the module the home's code lives in.
  MobilePageStack& pages() { return *pages_; }
  void arrange() {
    friendNamed("S-amy", "Amy", "amy");
    friendNamed("S-cat", "陈可");
    FriendPtr dan = friendNamed("S-dan", "Dan");
    dan->connected = false;
    dan->reapplyNote = QStringLiteral("还记得我吗？上次聚会见过");
    received("S-r1", "Rita", 3600);
    account_->requests.last().greeting = QStringLiteral("你好，我是 Rita，想加你为好友");
    sent("S-s1", 7200);
    account_->pending["S-s1"].peerName = QStringLiteral("Sam");
    account_->pending["S-s1"].note = QStringLiteral("同事 Sam");
    await(state().receiveMessage(account_, peer_, incoming(1, "周末一起去爬山吗？"), false));
  }

  MobilePageStack* pages_ = nullptr;
};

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
  tap("friend-page-mute-switch");
  EXPECT_TRUE(peer_->muted);
  tap("friend-page-mute");
  EXPECT_FALSE(peer_->muted) << "a tap on the row turns it over";
}

TEST_F(MobileContactScreens, SendMessageFromTheChatGoesBackToIt) {
  ASSERT_TRUE(showMobile(false));
  pages().push({"chat", peer_->sid, ""});
  pages().push({"friend", peer_->sid});
  QCoreApplication::processEvents();
  ASSERT_EQ(pages().depth(), 2);
  tap("friend-page-action-chat");
  EXPECT_EQ(pages().depth(), 1) << "the chat below is the one with this friend";
}

TEST_F(MobileContactScreens, TheRequestsAndDisconnectedPages) {
  arrange();
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(showMobile(dark, {"requests"}));
    ASSERT_NE(find("mobile-requests"), nullptr);
    EXPECT_NE(find("mobile-request-accept"), nullptr) << "a received card answers on the card";
    save(QStringLiteral("mobile-requests-received"), dark);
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
  ASSERT_NE(find("mobile-request-chip"), nullptr) << "the sent tab is chosen";
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
