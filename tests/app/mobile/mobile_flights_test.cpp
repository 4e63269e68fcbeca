// The phone's pictures fly from their place on a page into the media
// viewer's framed box and back, in virtual time on the UI clock.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "bindings/files.h"
#include "bindings/storage.h"
#include "chat_builders.h"
#include "home_screen.h"
#include "picture_flight.h"
#include "host/qml_complaints.h"
#include "support/log_capture.h"
#include "support/png_bytes.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class PictureFlights : public DesktopChatTest, protected HomeScreen {
 protected:
  PictureFlights() : HomeScreen(390, 844) {}

  void showPhone() {
    state().enterMaster(identity_);
    state().switchTo(account_);
    root.attach(state(), ui);
    root.setClock(clock_);
    root.setOutbox(outbox_);
    root.setPresentation(ApplicationRoot::Mobile);
    QObject* item = showMobileRoot(false);
    ASSERT_NE(item, nullptr);
    home_ = item->property("homeModel").value<QObject*>();
  }
  // A picture of the friend, 640 x 480 with its thumbnail, as message n;
  // without `media`, one at an address the relay cannot fetch.
  void receivePicture(int n, MediaInfo media = {}) {
    QImage thumb(64, 48, QImage::Format_RGB32);
    thumb.fill(QColor("#3B82F6"));
    if (media.url.isEmpty()) media = {.url = QStringLiteral("blob-%1").arg(n), .name = "p.jpg", .mime = "image/jpeg"};
    media.kind = "image";
    media.width = 640;
    media.height = 480;
    media.thumb = velaro::testing::pngBytes(thumb);
    clock_.advance(1000);
    const models::Message message(
        models::Message::Fields{.id = idOf(n), .at = models::timeFromMilliseconds(clock_.nowMs()), .media = media});
    await(state().receiveMessage(account_, peer_, message, false));
  }
  void openPeer() {
    QQuickItem* row = find("chat-row-chat-S-peer-");
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(&view, Qt::LeftButton, {}, row->mapToScene({60, 30}).toPoint());
    clock_.advance(0);
    ASSERT_TRUE(until([&] { return find("mobile-chat-screen") != nullptr; }));
  }
  void tap(QQuickItem* item) {
    // The rows take their heights once their pictures are decoded.
    EXPECT_TRUE(velaro::testing::waitForPictures(view.rootObject()));
    (void)view.grabWindow();  // lays out what the last step made
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
  }
  QQuickItem* bubblePicture(int n) {
    QQuickItem* row = find("message-" + idOf(n));
    return row ? find("bubble-picture", row) : nullptr;
  }
  // The viewer's frame of the page shown.
  QQuickItem* viewerFrame() {
    QObject* viewer = find("mobile-media-viewer");
    if (!viewer) return nullptr;
    const int index = viewer->property("model").value<QObject*>()->property("index").toInt();
    QQuickItem* page = find(QStringLiteral("viewer-page-%1").arg(index));
    return page ? find("viewer-frame", page) : nullptr;
  }
  QQuickItem* flying() { return find("media-flight-picture"); }
  // The chat page's layer: shown under the viewer, or hidden by it.
  bool chatShown() {
    QQuickItem* chat = find("mobile-chat-screen");
    return chat && chat->isVisible();
  }

  // A flight under way from `from` towards the box `to` gives: halfway in
  // time, a box on the straight way between them, eased out (past the
  // middle); at the end, the box of `to`, and the flying picture gone.
  void expectFlight(const QRectF& from, const std::function<QRectF()>& to, int durationMs) {
    ASSERT_NE(flying(), nullptr);
    EXPECT_TRUE(flying()->isVisible()) << "in the air";
    EXPECT_EQ(sceneBox(flying()), from) << "taking off where the picture was";
    uiClock.advance(durationMs / 2);
    const std::optional<qreal> part = partOfWay(from, to(), sceneBox(flying()));
    ASSERT_TRUE(part.has_value()) << "on the straight way";
    EXPECT_GT(*part, 0.5) << "eased out";
    EXPECT_LT(*part, 1.0);
    uiClock.advance(durationMs / 2 + 20);
    EXPECT_EQ(sceneBox(flying()), to()) << "landed in the box";
    EXPECT_FALSE(flying()->isVisible());
  }

  QObject* home_ = nullptr;
};

// A bubble's picture flies into the viewer's frame while the viewer fades in
// over the chat, and back to the bubble when it closes; both ends are hidden
// while the picture is in the air.
TEST_F(PictureFlights, ABubblesPictureFliesIntoTheViewerAndBack) {
  velaro::testing::LogCapture log;
  receive(peer_, 1, "看这张");
  receivePicture(2);
  showPhone();
  openPeer();
  QQuickItem* bubble = bubblePicture(2);
  ASSERT_NE(bubble, nullptr);
  (void)view.grabWindow();
  const QRectF inBubble = sceneBox(bubble);

  tap(bubble);
  ASSERT_TRUE(until([&] { return viewerFrame() != nullptr; }));
  QQuickItem* frame = viewerFrame();
  const QRectF framed = sceneBox(frame);
  EXPECT_NEAR(framed.width() / framed.height(), 640.0 / 480.0, 0.01) << "the media's proportions";
  EXPECT_EQ(framed.width(), 390) << "as wide as the window";
  EXPECT_TRUE(chatShown()) << "the viewer fades in over the chat";
  EXPECT_EQ(bubble->opacity(), 0) << "the bubble's picture is in the air";
  EXPECT_EQ(frame->parentItem()->opacity(), 0) << "and not yet in the viewer";
  expectFlight(inBubble, [&] { return sceneBox(viewerFrame()); }, 250);
  EXPECT_EQ(frame->parentItem()->opacity(), 1) << "the viewer's picture shows once it landed";
  (void)view.grabWindow();
  EXPECT_FALSE(chatShown()) << "the viewer hides the chat again";

  QTest::keyClick(&view, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return find("mobile-media-viewer") == nullptr; }));
  EXPECT_TRUE(chatShown());
  EXPECT_EQ(bubble->opacity(), 0);
  expectFlight(framed, [&] { return sceneBox(bubblePicture(2)); }, 220);
  EXPECT_EQ(bubble->opacity(), 1) << "back in the bubble";
  EXPECT_EQ(velaro::testing::qmlComplaints(log.lines().join('\n')).join('\n').toStdString(), "");
}

// Closed, the viewer leaves the bubble as it was: the same picture tapped
// again opens it again, by the close button as by the back key. The relay
// serves this picture, so it loads as a user's does (one it cannot fetch
// turns expired, and a tap then only says so).
TEST_F(PictureFlights, ABubblesPictureOpensAgainOnceTheViewerClosed) {
  QImage full(640, 480, QImage::Format_RGB32);
  full.fill(QColor("#10B981"));
  const QByteArray plain = velaro::testing::pngBytes(full);
  const QByteArray key = randomKey();
  const EncryptedFile sealed = await(encryptFile({.key = key, .plaintext = plain}));
  const QString url = QStringLiteral("https://relay.invalid/o/blob1");
  blobs_.handler = [&](const BlobHttpRequest& request) {
    FakeBlobAnswer answer;
    if (request.url.toString() == url) {
      answer.body = sealed.ct;
    } else {
      answer.status = 404;
    }
    return answer;
  };
  receivePicture(1, {.url = url, .file_key = key, .ct_sha256 = sealed.ct_sha256, .ct_size = sealed.ct.size(),
                     .name = "p.png", .mime = "image/png", .size = plain.size()});
  showPhone();
  openPeer();
  for (const char* close : {"back key", "close button", "back key"}) {
    SCOPED_TRACE(close);
    tap(bubblePicture(1));
    ASSERT_TRUE(until([&] { return viewerFrame() != nullptr; }));
    uiClock.advance(300);
    if (QString(close) == "back key") {
      QTest::keyClick(&view, Qt::Key_Escape);
    } else {
      tap(find("viewer-close"));
    }
    ASSERT_TRUE(until([&] { return find("mobile-media-viewer") == nullptr; }));
    uiClock.advance(300);
    EXPECT_EQ(bubblePicture(1)->opacity(), 1) << "back in the bubble";
    EXPECT_EQ(bubblePicture(1)->property("state").toString(), "shown") << "loaded along";
  }
}

// On an album's page, an item flies into the viewer and back to the page;
// the page itself comes and goes without a flight.
TEST_F(PictureFlights, AnAlbumPagesItemFliesIntoTheViewerAndBack) {
  for (int n = 1; n <= 4; ++n) receivePicture(n);
  showPhone();
  openPeer();
  QQuickItem* tile = find("album-tile-0");
  ASSERT_NE(tile, nullptr) << "four pictures in a row make an album";
  tap(tile);
  ASSERT_TRUE(until([&] { return find("album-page") != nullptr; }));
  EXPECT_FALSE(flying()->isVisible()) << "the page opens in place";
  QQuickItem* item = find("album-item-" + idOf(2));
  ASSERT_NE(item, nullptr);
  (void)view.grabWindow();
  const QRectF onPage = sceneBox(item);

  tap(item);
  ASSERT_TRUE(until([&] { return viewerFrame() != nullptr; }));
  EXPECT_EQ(item->opacity(), 0) << "the item is in the air";
  expectFlight(onPage, [&] { return sceneBox(viewerFrame()); }, 250);
  const QRectF framed = sceneBox(viewerFrame());
  QTest::keyClick(&view, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return find("mobile-media-viewer") == nullptr; }));
  expectFlight(framed, [&] { return sceneBox(find("album-item-" + idOf(2))); }, 220);
  EXPECT_EQ(item->opacity(), 1) << "back on the page";
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
