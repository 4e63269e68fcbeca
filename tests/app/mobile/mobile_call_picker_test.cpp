// The phone's picker of people to add to a running call, opened from the
// phone's call page through the application root, over the window at
// 390 x 844; the PNGs land in the build folder (screens/).
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <string_view>
#include <vector>

#include "chat_builders.h"
#include "held_call_service.h"
#include "home_screen.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class MobileCallPicker : public DesktopChatTest, protected HomeScreen {
 protected:
  MobileCallPicker() : HomeScreen(390, 844) {
    services_ = withHeldCalls(calls_);
    groupCall_ = &groupCalls_;
    reload();
    for (const FriendPtr& contact : account_->friends) {
      if (contact->sid == QLatin1String("S-amy")) amy_ = contact;
    }
    state().enterMaster(identity_);
    state().switchTo(account_);
    root.setPresentation(ApplicationRoot::Mobile);
    root.attach(state(), ui);
    root.setClock(clock_);
  }
  ~MobileCallPicker() override { view.setContent(QUrl(), nullptr, nullptr); }

  // The phone's home, the call page over it and the dialogs over both, as
  // the window stacks them.
  void showPhone() {
    QVariantMap pages = rootForPhone();
    pages.insert("callPages", QVariant::fromValue<QObject*>(root.callPages()));
    QObject* item = showPage("import QtQuick\nimport Sorvani.App\nItem {\n"
                             "  required property ScreenPages screenPages\n"
                             "  required property MobilePages mobilePages\n"
                             "  required property WindowCallPages callPages\n"
                             "  MobileRoot { anchors.fill: parent; screenPages: parent.screenPages;"
                             " mobilePages: parent.mobilePages; dialogView: Component { DialogView {} } }\n"
                             "  CallLayer { anchors.fill: parent; pages: parent.callPages; mobile: true }\n"
                             "  DialogLayer { anchors.fill: parent }\n}\n",
                             false, pages);
    ASSERT_NE(item, nullptr);
  }
  void tap(const QString& objectName) {
    (void)view.grabWindow();  // lays out what the last step made, so the item sits where it is drawn
    QQuickItem* item = find(objectName);
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
    clock_.advance(0);
  }
  bool shows(const QString& objectName) {
    QQuickItem* item = find(objectName);
    return item && item->isVisible();
  }
  // A voice call with the peer, talking.
  void talk() {
    calls_->show(calls::CallInfo{.callId = "call-1",
                                 .accountSid = account_->sid(),
                                 .peerSid = peer_->sid,
                                 .outgoing = true,
                                 .phase = calls::CallPhase::active});
    clock_.advance(0);
  }

  HeldCallService* calls_ = nullptr;
  ScriptedGroupCalls groupCalls_;
};

// "＋" of the phone's call page opens the phone's page "邀请加入通话" over
// the call, not the desktop's dialog; "取消", which lies over the call's
// minimise button, closes it alone, as the back keys do.
TEST_F(MobileCallPicker, TheCallsAddButtonOpensThePhonesPageWhichClosesAlone) {
  showPhone();
  talk();
  ASSERT_TRUE(until([&] { return shows("call-add"); }));
  const std::vector<std::pair<const char*, std::function<void()>>> closings = {
      {"取消", [&] { tap("call-picker-cancel"); }},
      {"Escape", [&] { QTest::keyClick(&view, Qt::Key_Escape); }},
      {"Alt+Left", [&] { QTest::keyClick(&view, Qt::Key_Left, Qt::AltModifier); }},
  };
  for (const auto& [how, close] : closings) {
    SCOPED_TRACE(how);
    tap("call-add");
    ASSERT_TRUE(until([&] { return find("mobile-call-member-picker") != nullptr; }));
    EXPECT_EQ(find("call-member-picker"), nullptr) << "not the desktop's dialog";
    EXPECT_EQ(find("call-picker-title")->property("text").toString(), "邀请加入通话");
    QQuickItem* page = find("mobile-call-member-picker");
    EXPECT_EQ(page->width(), 390) << "filling the window";
    ASSERT_TRUE(until([&] { return find("call-picker-row-S-amy") != nullptr; })) << "the list's rows come with its layout";
    EXPECT_NE(find("call-picker-row-" + peer_->sid), nullptr) << "the peer, already in the call";
    EXPECT_FALSE(find("call-picker-next")->isEnabled()) << "nobody ticked";
    tap("call-picker-row-S-amy");
    EXPECT_EQ(find("call-picker-next")->property("text").toString(), "下一步(1)");
    if (std::string_view(how) == "取消") save(QStringLiteral("mobile-call-member-picker"), false);
    close();
    ASSERT_TRUE(until([&] { return find("mobile-call-member-picker") == nullptr; }));
    clock_.advance(0);
    EXPECT_TRUE(shows("mobile-call-view")) << "the call page stays, not minimised";
    EXPECT_EQ(find("call-bubble") && find("call-bubble")->isVisible(), false);
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
