#pragma once

#include <QTest>

#include "contacts_fixture.h"
#include "home_screen.h"
#include "qr_reading/qr_camera_scanner.h"
#include "screens/chat/chat_page_hooks.h"

namespace velaro::app::testing {

// No camera: the add-friend page waits for a tap, which shows the failure.
class AbsentCamera final : public QrCameraScanner {
 public:
  QCoro::Task<bool> authorized() override { co_return false; }
  QCoro::Task<bool> start() override { co_return false; }
  void stop() override {}
  void showPreview(QVideoSink*) override {}
};

// Before the screens, so that it outlives the pages that scan with it.
struct WithQrCamera {
  std::unique_ptr<QrCameraScanner> qrCamera = std::make_unique<AbsentCamera>();
};

// The phone's root over a real application state at 390 x 844, on its
// contacts tab or a page of it.
class MobileContactScreens : protected WithQrCamera, public ContactsTest, protected HomeScreen {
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
      root.setPresentation(ApplicationRoot::Mobile);
      root.attach(state(), ui);
      root.setClock(clock_);
      root.setQrScanner(*qrCamera);
    }
    // With the UI host's dialogs above the pages, as in the window.
    QObject* item = showPage("import QtQuick\nimport Sorvani.App\nItem {\n"
                             "  required property ScreenPages screenPages\n"
                             "  required property MobilePages mobilePages\n"
                             "  readonly property QtObject homeModel: mobile.homeModel\n"
                             "  MobileRoot { id: mobile; anchors.fill: parent;"
                             " screenPages: parent.screenPages; mobilePages: parent.mobilePages;"
                             " dialogView: Component { DialogView {} } }\n"
                             "  DialogLayer { anchors.fill: parent }\n}\n",
                             dark, rootForPhone());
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

}  // namespace velaro::app::testing
