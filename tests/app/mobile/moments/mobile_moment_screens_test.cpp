// Renders the mobile moment pages offscreen at 390 x 844, light and dark:
// the timeline, a comment thread with its sheet, and the composer with the
// audience sheet; the PNGs land in the build folder (screens/).
#include <gtest/gtest.h>

#include <QTest>

#include "app/media/test_image.h"
#include "chat_fixture.h"
#include "home_screen.h"
#include "picture_flight.h"
#include "l10n/localisation.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/kit/dialog_list_model.h"
#include "screens/moments/friend_feed_model.h"
#include "staged_moments.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Puts moments straight into the account's state, opens a page of the QML mobile root by its key,
// and checks named items in the resulting scene, saving pictures at the stops worth seeing. A test
// stages its data first, then calls mobileAt(), which builds a new scene over the one shared
// application root; tap(), find() and save() then work on that scene. Most tests run once light
// and once dark over the same account, so a state change made in the light pass is still there in
// the dark one. The page stack is cleared before each scene and in the destructor, so no key
// carries over.
class MobileMomentScreens : public ChatTest, protected HomeScreen {
 protected:
  MobileMomentScreens() : HomeScreen(390, 844) {}
  ~MobileMomentScreens() override { mobilePages().clear(); }

  // The age is taken off the test clock, so a larger value means an older moment: 600'000 puts it
  // ten minutes back. The first size argument grows by 8 with the picture's index (64, 72, 80),
  // which keeps the pictures of one moment different from each other.
  void post(const QString& id, const QString& author, int pictures, const QString& text, qint64 ageMs) {
    stageMoment(*account_, id, author, text, models::timeFromMilliseconds(clock_.nowMs() - ageMs), pictures,
                [](int i) { return imageOf(64 + 8 * i, 64, "PNG"); });
  }
  // The mobile root with the dialogs above it, in the theme, at the page of the key.
  QObject* mobileAt(bool dark, const QStringList& key) {
    // Runs only while the root has no state, so the second theme reuses the signed-in account and
    // whatever the first pass changed in it. The nickname is set before the account is entered, so
    // the first scene already shows it.
    if (!root.state()) {
      peer_->nickname = QStringLiteral("周晓雨");
      peer_->markChanged();
      state().enterMaster(identity_);
      state().switchTo(account_);
      root.attach(state(), ui);
      root.setClock(clock_);
    }
    mobilePages().clear();
    // The wrapper exposes the inner homeModel as its own property because C++ can reach only the
    // properties of the item it gets back. DialogLayer is declared after MobileRoot, and later
    // siblings paint on top, so dialogs cover the pages.
    QObject* item = showPage("import QtQuick\nimport Sorvani.App\nItem {\n"
                             "  required property ScreenPages screenPages\n"
                             "  required property MobilePages mobilePages\n"
                             "  readonly property QtObject homeModel: mobile.homeModel\n"
                             "  MobileRoot { id: mobile; anchors.fill: parent;"
                             " screenPages: parent.screenPages; mobilePages: parent.mobilePages;"
                             " dialogView: Component { DialogView {} } }\n"
                             "  DialogLayer { anchors.fill: parent }\n}\n",
                             dark, rootForPhone());
    if (!item) return nullptr;
    // Two hops lead from the scene to the object that opens pages. The call goes by name and
    // returns false when no method takes these arguments, so a changed signature shows up here at
    // run time and not when compiling.
    QObject* home = item->property("homeModel").value<QObject*>()->property("home").value<QObject*>();
    EXPECT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, key)));
    QCoreApplication::processEvents();
    waitForPictures();
    return item;
  }
  // Pictures decode on the image loader's thread; the list lays its tiles out
  // at their final heights only in the next frame, so one is drawn here.
  void waitForPictures() {
    // A timeout is reported but does not stop the helper, so the frame is still drawn and the test
    // goes on to its own checks.
    EXPECT_TRUE(until([this] { return !anyMomentThumbLoading(view.rootObject()); }));
    QCoreApplication::processEvents();
    view.grabWindow();
  }
  // The fatal check needs a void function and ends only this helper: when the item is missing, the
  // calling test carries on without the click having happened.
  void tap(const QString& objectName) {
    QQuickItem* item = find(objectName);
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    // Clicks the item's centre in scene coordinates: an unscaled 100 by 40 item at (10, 20) is hit
    // at (60, 40). The click goes to the window, not to the item, so something lying on top would
    // receive it instead.
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
    QCoreApplication::processEvents();
  }
};

TEST_F(MobileMomentScreens, TheTimelineWithOneFourAndNinePictures) {
  post("one", peer_->sid, 1, QStringLiteral("周末去爬山了 ⛰️ https://example.org/trip"), 3'600'000);
  post("four", account_->sid(), 4, QStringLiteral("四张照片"), 600'000);
  post("nine", peer_->sid, 9, QStringLiteral("九张照片"), 60'000);
  // Index 1 is the second moment posted, "four", the account's own. Naming the peer as both viewer
  // and unsent is what makes the unsent row appear on its tile.
  account_->moments[1].unsent = {peer_->sid};
  account_->moments[1].viewers = {peer_->sid};
  account_->moments[1].likes.insertOrAssign(peer_->sid, {.on = true, .ts = 1});
  // Set once, before the loop, so the light pass is the one that shows the count dropping from 2
  // to 0; the dark pass starts at 0.
  account_->unseen = 2;
  for (const bool dark : {false, true}) {
    ASSERT_NE(mobileAt(dark, {"moments"}), nullptr);
    ASSERT_NE(find("mobile-moments"), nullptr);
    EXPECT_NE(find("moment-tile-" + peer_->sid + "/nine"), nullptr);
    EXPECT_EQ(account_->unseen, 0) << "shown means seen";
    QQuickItem* mine = find("moment-tile-" + account_->sid() + "/four");
    ASSERT_NE(mine, nullptr);
    // The search starts at this tile because object names such as "moment-actions" are not unique
    // to one tile; a search of the whole scene could return another moment's button.
    EXPECT_TRUE(find("moment-tile-unsent", mine)->isVisible());
    EXPECT_FALSE(find("moment-actions", mine)->isVisible()) << "no action button on one's own moment";
    save(QStringLiteral("mobile-moments"), dark);
  }
}

TEST_F(MobileMomentScreens, ACommentThreadAndItsSheet) {
  post("four", peer_->sid, 4, QStringLiteral("四张照片，周末的山顶"), 600'000);
  models::Moment& moment = account_->moments.last();
  moment.likes.insertOrAssign(account_->sid(), {.on = true, .ts = 1});
  const models::Time at = models::timeFromMilliseconds(clock_.nowMs() - 300'000);
  // Both comments carry the account as peer, whoever wrote them, which puts them in one thread.
  // The second names "c1" in re, making it an answer to the first. They share one time, five
  // minutes ago, later than the moment itself at ten.
  moment.comments = {
      {.cid = "c1", .from = account_->sid(), .peer = account_->sid(), .text = QStringLiteral("好美！在哪里？"), .at = at, .re = {}},
      {.cid = "c2", .from = peer_->sid, .peer = account_->sid(), .text = QStringLiteral("北山，下次一起去"), .at = at,
       .re = QStringLiteral("c1")},
  };
  for (const bool dark : {false, true}) {
    ASSERT_NE(mobileAt(dark, {"moment", "four"}), nullptr);
    ASSERT_NE(find("mobile-moment-detail"), nullptr);
    EXPECT_NE(find("moment-comment-c2"), nullptr);
    save(QStringLiteral("mobile-moment-thread"), dark);

    // The bar has to be opened first, since the like and comment buttons tapped or read below
    // belong to it. Choosing the comment button then closes the bar and opens the sheet in one
    // step.
    tap("moment-actions");
    ASSERT_TRUE(find("moment-action-bar")->isVisible()) << "the action bar opens";
    EXPECT_EQ(find("moment-like")->property("label"), t("取消||赞")) << "the account likes it";
    save(QStringLiteral("mobile-moment-actions"), dark);
    tap("moment-comment");
    EXPECT_FALSE(find("moment-action-bar")->isVisible());
    QQuickItem* input = find("comment-input");
    ASSERT_TRUE(input && input->isVisible()) << "the comment sheet opens";
    EXPECT_EQ(input->property("placeholderText"), t("评论"));
    save(QStringLiteral("mobile-moment-comment-sheet"), dark);
    // tap() hits the centre of the named item, and the check below counts that point as outside
    // the input panel.
    tap("moment-comment-sheet");
    EXPECT_FALSE(find("comment-input")->isVisible()) << "a tap above the sheet drops it";
  }
}

TEST_F(MobileMomentScreens, TheComposerAndItsAudienceSheet) {
  for (const bool dark : {false, true}) {
    ASSERT_NE(mobileAt(dark, {"moments", "compose"}), nullptr);
    QQuickItem* page = find("mobile-moment-compose");
    ASSERT_NE(page, nullptr);
    QObject* composer = page->property("model").value<QObject*>();
    // The text is set on the QML item and read back from the composer model, so the check covers
    // the way from the field to the model.
    find("moment-compose-text")->setProperty("text", QStringLiteral("今天的晚霞"));
    EXPECT_EQ(composer->property("text"), QStringLiteral("今天的晚霞")) << "typing reaches the model";
    QCoreApplication::processEvents();
    save(QStringLiteral("mobile-moment-compose"), dark);
    tap("moment-compose-next");
    ASSERT_TRUE(until([&] { return find("moment-audience-sheet") != nullptr; }));
    QCoreApplication::processEvents();
    save(QStringLiteral("mobile-moment-audience"), dark);
    // The sheet has to go before the next tap, because that click is aimed at a point in the
    // window and the sheet lies over the page.
    mobilePages().back();  // the sheet, as Back closes it
    QCoreApplication::processEvents();

    tap("moment-compose-add");
    ASSERT_TRUE(until([&] { return find("option-sheet") != nullptr; })) << "the camera or the gallery";
    EXPECT_NE(find("option-camera"), nullptr);
    EXPECT_NE(find("option-gallery"), nullptr);
    QCoreApplication::processEvents();
    save(QStringLiteral("mobile-moment-source"), dark);
    mobilePages().back();  // the sheet, as Back closes it
    QCoreApplication::processEvents();
  }
}

TEST_F(MobileMomentScreens, TheNoticesAndAFriendsFeedPages) {
  post("pictured", account_->sid(), 2, QStringLiteral("两张"), 900'000);
  account_->notices.append({.momentId = "pictured",
                            .momentAuthor = account_->sid(),
                            .from = peer_->sid,
                            .kind = "comment",
                            .cid = {},
                            .text = QStringLiteral("第二张拍得真好"),
                            .at = models::timeFromMilliseconds(clock_.nowMs() - 60'000),
                            .unread = true});
  post("feed", peer_->sid, 3, QStringLiteral("公开的一条朋友圈"), 7'200'000);
  models::FriendFeed feed;
  feed.upd = 1;
  // takeLast() moves the peer's moment out of the timeline list, so it exists only in the friend's
  // feed and the account keeps just "pictured", the one the notice points to.
  feed.moments = {account_->moments.takeLast()};
  feed.notes = {{.id = "n1", .title = QStringLiteral("读书笔记"), .at = {}, .p = {}}};
  account_->feeds.insertOrAssign(peer_->sid, feed);
  for (const bool dark : {false, true}) {
    ASSERT_NE(mobileAt(dark, {"moments", "notices"}), nullptr);
    EXPECT_NE(find("moment-notice-0"), nullptr);
    // Reading is marked some time after the page shows, hence the wait. The notice stays read, so
    // only the light pass sees it change.
    EXPECT_TRUE(until([&] { return account_->notices[0].unread == false; })) << "shown means read";
    save(QStringLiteral("mobile-moment-notices"), dark);

    ASSERT_NE(mobileAt(dark, {"friend-moments", peer_->sid}), nullptr);
    QQuickItem* tile = find("moment-tile-" + peer_->sid + "/feed");
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(find("moment-actions", tile)->isVisible()) << "a friend's feed is read only";
    save(QStringLiteral("mobile-friend-moments"), dark);

    ASSERT_NE(mobileAt(dark, {"friend-notes", peer_->sid}), nullptr);
    EXPECT_NE(find("friend-note-n1"), nullptr);
  }
  // The friend page's section in the mobile style, over the last page.
  QObject* page = mobileAt(false, {"friend-notes", peer_->sid});
  ASSERT_NE(page, nullptr);
  QObject* home = page->property("homeModel").value<QObject*>()->property("home").value<QObject*>();
  QObject* feedRows = root.newFriendFeed(home, peer_->sid, page);
  ASSERT_NE(feedRows, nullptr);
  QQmlComponent component(&engine);
  component.setData("import Sorvani.App\nMobileFriendFeedSection {}\n", QUrl());
  // The pointer owns the section; setParentItem() below gives it a place in the scene but no
  // owner. As a later local it is destroyed before the fixture's view.
  std::unique_ptr<QObject> made(component.createWithInitialProperties({{"model", QVariant::fromValue(feedRows)}}));
  auto* section = qobject_cast<QQuickItem*>(made.get());
  // The cast also yields null when creation failed, so a QML error ends the test here with the
  // component's own error text.
  ASSERT_NE(section, nullptr) << component.errorString().toStdString();
  section->setParentItem(qobject_cast<QQuickItem*>(page));
  section->setWidth(358);
  QCoreApplication::processEvents();
  ASSERT_NE(find("friend-feed-moments", section), nullptr);
  // The value counts moments, not pictures: the feed holds one moment with three pictures, so it
  // reads 1.
  EXPECT_EQ(find("friend-feed-value", find("friend-feed-moments", section))->property("text"),
            t("{p0} 条", {{"p0", "1"}}));
}

// A moment's picture flies from its cell into the phone's viewer, in a
// straight line on the UI clock.
TEST_F(MobileMomentScreens, AMomentsPictureFliesFromItsCellIntoTheViewer) {
  post("four", peer_->sid, 4, QStringLiteral("四张照片"), 600'000);
  root.setPresentation(ApplicationRoot::Mobile);
  ASSERT_NE(mobileAt(false, {"moments"}), nullptr);
  QQuickItem* cell = find("moment-media-1");
  ASSERT_NE(cell, nullptr);
  // Measured before the tap, while the cell is at rest, as the starting box the flight is compared
  // with.
  const QRectF inCell = sceneBox(cell);
  tap("moment-media-1");
  // Looked up anew on each call because the viewer's page appears only after the tap; null means
  // it is not there yet. Index 1 is used for both the cell and the page, so the viewer must open
  // at the tapped picture.
  const auto frame = [&]() -> QQuickItem* {
    QQuickItem* page = find("viewer-page-1");
    return page ? find("viewer-frame", page) : nullptr;
  };
  ASSERT_TRUE(until([&] { return frame() != nullptr; })) << "the viewer at the cell's picture";
  QQuickItem* flying = find("media-flight-picture");
  ASSERT_NE(flying, nullptr);
  // The UI clock has not moved since the tap, so the flying picture must still cover the cell
  // exactly.
  EXPECT_EQ(sceneBox(flying), inCell);
  EXPECT_EQ(cell->opacity(), 0) << "the cell's picture is in the air";
  // Stops the flight partway. partOfWay() gives no value when the box is off the straight line
  // between cell and frame, and a part above 0 shows that the picture has left the cell.
  uiClock.advance(125);
  const std::optional<qreal> part = partOfWay(inCell, sceneBox(frame()), sceneBox(flying));
  ASSERT_TRUE(part.has_value()) << "on the straight way";
  EXPECT_GT(*part, 0);
  // With 275 ms gone in total the flight is over: the flying picture sits on the viewer's frame
  // and hides, and the cell gets its own picture back.
  uiClock.advance(150);
  EXPECT_EQ(sceneBox(flying), sceneBox(frame()));
  EXPECT_FALSE(flying->isVisible());
  EXPECT_EQ(cell->opacity(), 1);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
