// The phone's contacts tab, a friend's page, the requests and disconnected
// pages rendered offscreen at 390 x 844, light and dark (the PNGs land in
// the build folder's screens/), and the taps that reach them.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <cstring>

#include "contacts_fixture.h"
#include "desktop/chat/chat_page_hooks.h"
#include "desktop/composer/desktop_chat_sheets.h"
#include "home_screen.h"
#include "desktop/cards/qr_matrix.h"
#include "invites/invite_link.h"
#include "qr_reading/qr_camera_scanner.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// A camera that may be there and shows a code on a desk in the preview.
class DeskCamera final : public QrCameraScanner {
 public:
  QCoro::Task<bool> authorized() override { co_return there; }
  QCoro::Task<bool> start() override {
    if (there && preview_) preview_->setVideoFrame(deskPicture());
    co_return there;
  }
  void stop() override {}
  void showPreview(QVideoSink* sink) override { preview_ = sink; }
  void hold(const QString& code) { emit detected(code); }

  bool there = false;

 private:
  QPointer<QVideoSink> preview_;

  static QVideoFrame deskPicture() {
    QImage desk(640, 480, QImage::Format_RGBA8888);
    desk.fill(QColor(0x8a, 0x80, 0x74));
    QPainter painter(&desk);
    paintQr(painter, QRectF(200, 120, 240, 240), QrMatrix::encode(QStringLiteral("im://add?v=1")));
    painter.end();
    QVideoFrame frame(QVideoFrameFormat(desk.size(), QVideoFrameFormat::Format_RGBA8888));
    if (!frame.map(QVideoFrame::WriteOnly)) return {};
    for (int line = 0; line < desk.height(); ++line) {
      std::memcpy(frame.bits(0) + line * frame.bytesPerLine(0), desk.constScanLine(line),
                  static_cast<std::size_t>(desk.bytesPerLine()));
    }
    frame.unmap();
    return frame;
  }
};

// Before the screens, so that it outlives the pages that scan with it.
struct WithDeskCamera {
  DeskCamera camera;
};

class MobileContactScreens : protected WithDeskCamera, public ContactsTest, protected HomeScreen {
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
      root.setQrScanner(camera);
    }
    // With the UI host's dialogs above the pages, as in the window.
    QObject* item = showPage("import QtQuick\nimport Sorvani.App\nItem {\n  property QtObject appRoot\n"
                             "  readonly property QtObject homeModel: mobile.homeModel\n"
                             "  MobileRoot { id: mobile; anchors.fill: parent; appRoot: parent.appRoot }\n"
                             "  DialogLayer { anchors.fill: parent }\n}\n",
                             dark);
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

TEST_F(MobileContactScreens, TheAddFriendPageGivesItsPlaceToTheOwnQrCode) {
  ASSERT_TRUE(showMobile(false, {"new", "1"}));
  tap("add-friend-my-qr");
  EXPECT_EQ(pages().keys(), (QList<QStringList>{{"settings", "qr"}}));
  EXPECT_NE(find("my-qr-code"), nullptr) << "the own QR code";
}

TEST_F(MobileContactScreens, ReportingAFriendAsksInThePhonesSheet) {
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(showMobile(dark, {"friend", peer_->sid}));
    QObject* info = find("mobile-friend-page")->property("model").value<QObject*>();
    ASSERT_TRUE(QMetaObject::invokeMethod(info, "run", Q_ARG(QString, QStringLiteral("report"))));
    QCoreApplication::processEvents();
    ASSERT_NE(find("report-sheet"), nullptr);
    EXPECT_EQ(find("report-title")->property("text").toString(), QStringLiteral("举报\"周晓雨\""));
    EXPECT_TRUE(find("report-block")->property("checked").toBool()) << "blocking is offered ticked";
    save(QStringLiteral("mobile-report-sheet"), dark);
    tap("report-cancel");
    EXPECT_EQ(find("report-sheet"), nullptr);
    EXPECT_FALSE(account_->isBlocked(peer_->sid));
  }
}

TEST_F(MobileContactScreens, TheAvatarPageChoosesTheDefaultAgain) {
  for (const bool dark : {false, true}) {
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
    tap("avatar-edit-save");
    EXPECT_EQ(find("avatar-edit-screen"), nullptr);
    EXPECT_EQ(peer_->avatar, QString()) << "the friend's own avatar again";
  }
}

TEST_F(MobileContactScreens, TheShareContactsPage) {
  arrange();
  friendNamed("S-old", "Olga");
  DesktopChatSheets sheets(
      ui, [](const AccountPtr&) { return CardInfo{}; }, DesktopChatSheets::Form::sheets);
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(showMobile(dark));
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
    EXPECT_FALSE(await(picking.result()).has_value()) << "closed: nothing is sent";
  }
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

TEST_F(MobileContactScreens, TheAddFriendPageFromTheSquareToTheResult) {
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

    tap("add-friend-square");
    clock_.advance(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(find("add-friend-square-text")->property("text").toString(),
              QStringLiteral("无法打开摄像头，请用下方粘贴链接添加"));
    save(QStringLiteral("mobile-add-friend-no-camera"), dark);

    QObject* invite = find("mobile-add-friend-page")->property("invite").value<QObject*>();
    ASSERT_NE(invite, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(invite, "check", Q_ARG(QString, link.toUri())));
    ASSERT_TRUE(until([&] { return find("add-friend-headline")->property("text").toString() != "正在校验…"; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(find("add-friend-result")->isVisible());
    EXPECT_EQ(find("add-friend-headline")->property("text").toString(), QStringLiteral("对方没有提供用户名"));
    EXPECT_EQ(find("add-friend-square-text")->property("text").toString(), QStringLiteral("已识别二维码"));
    EXPECT_FALSE(find("add-friend-paste")->isVisible());
    save(QStringLiteral("mobile-add-friend-result"), dark);
    tap("add-friend-rescan");
    EXPECT_FALSE(find("add-friend-result")->isVisible());
  }
}

TEST_F(MobileContactScreens, TheAddFriendPageScansWithTheCamera) {
  invites::InviteLink link{.h = QStringLiteral("S-ann"),
                           .e = models::timeFromMilliseconds(clock_.nowMs() + 26 * 3'600'000),
                           .t = "token"};
  camera.there = true;
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(showMobile(dark, {"new", "1"}));
    clock_.advance(0);  // the frame after the preview shows
    QCoreApplication::processEvents();
    ASSERT_NE(find("mobile-add-friend-page"), nullptr);
    EXPECT_TRUE(find("add-friend-preview")->isVisible()) << "a camera that is there opens by itself";
    // The software renderer draws no video; the picture reached the square's sink.
    auto* sink = find("add-friend-preview")->property("videoSink").value<QVideoSink*>();
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->videoFrame().size(), QSize(640, 480));
    EXPECT_TRUE(find("add-friend-scan-frame")->isVisible());
    EXPECT_TRUE(find("add-friend-hint")->isVisible());
    save(QStringLiteral("mobile-add-friend-scanning"), dark);

    camera.hold(link.toUri());
    ASSERT_TRUE(until([&] { return find("add-friend-result")->isVisible(); }));
    EXPECT_FALSE(find("add-friend-preview")->isVisible());
    EXPECT_EQ(find("add-friend-square-text")->property("text").toString(), QStringLiteral("已识别二维码"));
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
