// Renders the mobile presentation at 390 x 844 offscreen, light and dark:
// the home's three tabs and a conversation; the PNGs land in the build
// folder (screens/).
#include <gtest/gtest.h>

#include <QTest>
#include <string_view>

#include "chat_builders.h"
#include "desktop/chat/chat_page_hooks.h"
#include "desktop/chat/new_chat_flows.h"
#include "home_screen.h"
#include "mobile/mobile_home_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class MobileScreens : public DesktopChatTest, protected HomeScreen {
 protected:
  MobileScreens() : HomeScreen(390, 844) {}

  // The mobile root in the theme over the test's state; its home's model.
  QObject* showMobile(bool dark) {
    if (!root.state()) {
      state().enterMaster(identity_);
      state().switchTo(account_);
      root.attach(state(), ui);
      root.setClock(clock_);
      root.setOutbox(outbox_);
    }
    QQmlComponent component(&engine);
    component.setData("import Sorvani.App\nMobileRoot {}\n", QUrl());
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    if (!component.isReady()) return nullptr;
    AppTheme::of(engine).setDark(dark);
    QObject* item = component.createWithInitialProperties({{"appRoot", QVariant::fromValue(static_cast<QObject*>(&root))}});
    EXPECT_NE(item, nullptr) << component.errorString().toStdString();
    if (!item) return nullptr;
    view.setContent(QUrl(), &component, item);  // the previous theme's home goes
    view.show();
    QCoreApplication::processEvents();
    home_ = item->property("homeModel").value<QObject*>();
    return home_;
  }
  // The page stack of the module the home's code lives in.
  MobilePageStack& pages() { return *static_cast<MobilePageStack*>(home_->property("pages").value<QObject*>()); }
  QString textOf(const QString& objectName, QQuickItem* from = nullptr) {
    QQuickItem* item = find(objectName, from);
    EXPECT_NE(item, nullptr) << objectName.toStdString();
    return item ? item->property("text").toString() : QString();
  }

  QObject* home_ = nullptr;
};

TEST_F(MobileScreens, TheHomesThreeTabs) {
  receive(peer_, 1, "你好！明天下午三点见 😊");
  receive(amy_, 2, "通知的回复", "B1");
  receive(amy_, 3, "Amy 的消息 ❤️ 😂 👍");
  const AccountPtr other = addAccount(*identity_, "u-other");
  state().conversationWith(other, addFriend(*other, "S-other-friend"))->unread = 2;
  for (const bool dark : {false, true}) {
    QObject* home = showMobile(dark);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(find("mobile-messages-tab"), nullptr);
    EXPECT_TRUE(find("mobile-messages-tab")->isVisible()) << "the messages tab shows first";
    EXPECT_EQ(textOf("mobile-tab-badge-text-2"), "3");
    EXPECT_TRUE(find("identity-other-unread", find("home-identity"))->isVisible()) << "another account has unread messages";
    ASSERT_NE(find("chat-row-chat-S-amy-B1"), nullptr) << "the notice thread has a row of its own";
    EXPECT_TRUE(find("chat-row-tag", find("chat-row-chat-S-amy-B1"))->isVisible());
    save(QStringLiteral("mobile-home-messages"), dark);

    QTest::mouseClick(&view, Qt::LeftButton, {}, find("mobile-tab-0")->mapToScene({20, 20}).toPoint());
    EXPECT_TRUE(find("mobile-contacts-tab")->isVisible());
    EXPECT_FALSE(find("mobile-messages-tab")->isVisible());
    save(QStringLiteral("mobile-home-contacts"), dark);
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("mobile-tab-1")->mapToScene({20, 20}).toPoint());
    EXPECT_TRUE(find("mobile-calls-tab")->isVisible());
    save(QStringLiteral("mobile-home-calls"), dark);
  }
}

TEST_F(MobileScreens, ARowOpensTheConversationWhoseComposerSendsAndBackReturnsHome) {
  peer_->peerFkPub = QByteArray(32, 'k');
  peer_->demo = true;  // sends stay local: no relay here
  peer_->markChanged();
  receive(peer_, 1, "你好！明天下午三点见 😊");
  receive(peer_, 2, "https://example.org/plan");
  receive(peer_, 3, "<b>not bold</b> stays as typed");
  for (const bool dark : {false, true}) {
    QObject* home = showMobile(dark);
    ASSERT_NE(home, nullptr);
    QQuickItem* row = find("chat-row-chat-S-peer-");
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(&view, Qt::LeftButton, {}, row->mapToScene({60, 30}).toPoint());
    ASSERT_EQ(pages().depth(), 1) << "the row goes through the chat page hook";
    clock_.advance(0);
    ASSERT_NE(find("mobile-chat-screen"), nullptr);
    EXPECT_EQ(textOf("mobile-bar-title"), "Bob");
    ASSERT_NE(find("message-" + idOf(3)), nullptr);
    EXPECT_NE(find("row-avatar", find("message-" + idOf(3))), nullptr) << "incoming rows carry the friend's avatar";
    EXPECT_EQ(chat()->unread, 0) << "the open thread is read";
    save(QStringLiteral("mobile-chat"), dark);

    QQuickItem* field = find("composer-field");
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(&view, Qt::LeftButton, {}, field->mapToScene({10, 10}).toPoint());
    for (const char key : std::string_view("see you")) QTest::keyClick(&view, key);
    EXPECT_NE(find("composer-send"), nullptr) << "typed text turns the microphone into the send button";
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_TRUE(field->property("text").toString().startsWith("see you")) << "return adds a line, it does not send";
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("composer-send")->mapToScene({10, 10}).toPoint());
    EXPECT_TRUE(until([&] { return field->property("text").toString().isEmpty(); })) << "the send empties the field";
    EXPECT_TRUE(until([&] { return !chat()->messages.isEmpty() && chat()->messages.last().text() == "see you"; }))
        << "the text went out without the new line around it";

    QTest::mouseClick(&view, Qt::LeftButton, {}, find("mobile-back")->mapToScene({10, 10}).toPoint());
    EXPECT_EQ(pages().depth(), 0);
    EXPECT_EQ(find("mobile-chat-screen"), nullptr);
  }
}

TEST_F(MobileScreens, TheCallLogItsSelectionPageAndTheNewCallPage) {
  using models::CallResult;
  // A call service, so the new call page can start what it ticks.
  ScriptedCalls oneToOne;
  oneToOne_ = &oneToOne;
  reload();
  amy_ = *std::ranges::find(account_->friends, QStringLiteral("S-amy"), &models::Friend::sid);
  const auto record = [this](const char* id, const FriendPtr& peer, CallResult result, bool out, bool video,
                             qint64 ageMs, qint64 ms = 0) {
    account_->callLogs.append({.id = id, .peer = peer->sid, .out = out, .video = video,
                               .at = models::timeFromMilliseconds(clock_.nowMs() - ageMs), .result = result, .ms = ms});
  };
  record("1", peer_, CallResult::missed, false, false, 60'000);
  record("2", amy_, CallResult::talked, true, true, 3'600'000, 754'000);
  record("3", peer_, CallResult::declined, true, false, 2 * 86'400'000);
  record("4", amy_, CallResult::noAnswer, true, false, 3 * 86'400'000);
  for (const bool dark : {false, true}) {
    QObject* home = showMobile(dark);
    ASSERT_NE(home, nullptr);
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("mobile-tab-1")->mapToScene({20, 20}).toPoint());
    ASSERT_NE(find("mobile-call-log"), nullptr);
    EXPECT_TRUE(find("call-log-edit")->isVisible());
    EXPECT_FALSE(find("call-log-empty")->isVisible());
    save(QStringLiteral("mobile-call-log"), dark);

    QObject* log = find("mobile-call-log")->property("model").value<QObject*>();
    ASSERT_TRUE(QMetaObject::invokeMethod(log, "edit", Q_ARG(QString, QStringLiteral("1"))));  // the menu's "选择通话"
    clock_.advance(0);
    ASSERT_NE(find("mobile-call-select"), nullptr);
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("call-select-row-1")->mapToScene({120, 30}).toPoint());
    EXPECT_EQ(textOf("call-select-delete"), "删除(1)");
    save(QStringLiteral("mobile-call-select"), dark);
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("mobile-back")->mapToScene({10, 10}).toPoint());
    EXPECT_EQ(pages().depth(), 0);

    newChatFlows().newCall(nullptr, account_, true);
    ASSERT_TRUE(until([&] { return find("mobile-new-call") != nullptr; })) << "the phone's own page, after the network check";
    EXPECT_EQ(textOf("mobile-bar-title"), "拨打视频");
    view.grabWindow();  // the page just pushed takes taps once a frame has drawn it
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("new-call-row-0")->mapToScene({120, 30}).toPoint());
    EXPECT_TRUE(find("new-call-start")->isEnabled());
    save(QStringLiteral("mobile-new-call"), dark);
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("mobile-back")->mapToScene({10, 10}).toPoint());
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
