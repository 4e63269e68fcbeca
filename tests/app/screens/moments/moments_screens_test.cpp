// Renders the home's moments column offscreen, light and dark, with posts of
// one, four and nine pictures, a moment's pane with its comment thread, the
// notices and the composer with its audience question, and saves the
// pictures as PNGs in the build folder (screens/).
#include <gtest/gtest.h>

#include "app/media/test_image.h"
#include "chat_fixture.h"
#include "home_screen.h"
#include "screens/kit/dialog_list_model.h"
#include "staged_moments.h"
#include "support/log_capture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Stages posts, notices and feeds in an account, shows them in the real home at 1280 by 760, and
// saves a picture of most pages in both themes. The tests check that named items exist and leave
// the look to the saved PNGs. Data goes in first, then showAccount() enters the identity and
// attaches the state to the root, and homeAt() shows the home, selects the moments section, opens
// a pane key and waits for the thumbnails, so that a picture is not taken half loaded.
class MomentScreens : public ChatTest, protected HomeScreen {
 protected:
  MomentScreens() : HomeScreen(1280, 760) {}

  void post(const QString& id, const QString& author, int pictures, const QString& text, qint64 ageMs) {
    // The widths grow by 8 from 64, so nine pictures run from 64x64 to 128x64 and the grid has to
    // deal with differing proportions.
    stageMoment(*account_, id, author, text, models::timeFromMilliseconds(clock_.nowMs() - ageMs), pictures,
                [](int i) { return imageOf(64 + 8 * i, 64, "PNG"); });
  }
  void showAccount() {
    peer_->nickname = QStringLiteral("周晓雨");
    peer_->markChanged();
    // The identity is entered and the account made current before the root is attached, so the
    // home meets a complete state when it is shown.
    state().enterMaster(identity_);
    state().switchTo(account_);
    root.attach(state(), ui);
    root.setClock(clock_);
  }
  // The home in the theme, the moments section shown and the pane at the key.
  QObject* homeAt(bool dark, const QStringList& key, bool withDialogs = false) {
    QObject* item = showHome(dark, withDialogs);
    // A null item is handed back instead of asserted on here, because ASSERT macros need a void
    // function; the callers assert on the result.
    if (!item) return nullptr;
    QObject* home = item->property("model").value<QObject*>();
    // The model is reached as a plain QObject, so its methods are called by name. invokeMethod
    // returns false when no method fits, which turns a renamed method into a test failure.
    EXPECT_TRUE(QMetaObject::invokeMethod(home, "select", Q_ARG(QString, QStringLiteral("moments"))));
    if (!key.isEmpty()) {
      EXPECT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, key)));
    }
    // Gives the new page a turn of the event loop before the wait. Without its thumbnail items in
    // the tree, the wait would find nothing loading and end at once.
    QCoreApplication::processEvents();
    waitForPictures();
    return item;
  }
  // Pictures decode on the image loader's thread.
  void waitForPictures() {
    // The wait ends when no thumbnail reports the loading status, so one that failed to decode
    // ends it as well.
    EXPECT_TRUE(until([this] { return !anyMomentThumbLoading(view.rootObject()); }));
    QCoreApplication::processEvents();
  }
};

TEST_F(MomentScreens, TheMomentsColumnWithOneFourAndNinePictures) {
  peer_->nickname = QStringLiteral("周晓雨");
  peer_->markChanged();
  post("one", peer_->sid, 1, QStringLiteral("周末去爬山了 ⛰️"), 3'600'000);
  post("four", account_->sid(), 4, QStringLiteral("四张照片"), 600'000);
  post("nine", peer_->sid, 9,
       QStringLiteral(
           "九张照片，一段很长的文字会在第二行结束并且用省略号截断，这样行的高度不会随着文字变长而变高。"),
       60'000);
  // Index 1 follows the order of staging: it is "four", the account's own post, whichever row it
  // lands in.
  account_->moments[1].unsent = {peer_->sid};
  account_->moments[1].likes.insertOrAssign(peer_->sid, {.on = true, .ts = 1});
  showAccount();
  for (const bool dark : {false, true}) {
    // An empty key skips the open call, so the section is selected without asking for a page.
    ASSERT_NE(homeAt(dark, {}), nullptr);
    ASSERT_NE(find("moments"), nullptr);
    EXPECT_NE(find("moment-row-one"), nullptr);
    EXPECT_NE(find("moment-row-nine"), nullptr);
    save(QStringLiteral("home-moments"), dark);
  }
}

TEST_F(MomentScreens, AMomentsPaneWithItsCommentThread) {
  post("four", account_->sid(), 4,
       QStringLiteral("四张照片，周末的山顶 https://example.org/trip 还有 https://maps.example.com/peak"),
       600'000);
  // The reference stays good because no further moment is appended while it is in use.
  models::Moment& moment = account_->moments.last();
  moment.viewers = {peer_->sid};
  moment.likes.insertOrAssign(peer_->sid, {.on = true, .ts = 1});
  const models::Time at = models::timeFromMilliseconds(clock_.nowMs() - 300'000);
  // The re field names the comment being answered: c3 answers c2, c2 answers c1, and c1 has none.
  // The peer is the friend throughout, also on the account's own reply.
  moment.comments = {
      {.cid = "c1",
       .from = peer_->sid,
       .peer = peer_->sid,
       .text = QStringLiteral("好美！在哪里？"),
       .at = at,
       .re = {}},
      {.cid = "c2",
       .from = account_->sid(),
       .peer = peer_->sid,
       .text = QStringLiteral("北山，下次一起去"),
       .at = at,
       .re = QStringLiteral("c1")},
      {.cid = "c3",
       .from = peer_->sid,
       .peer = peer_->sid,
       .text = QStringLiteral("好呀 👍"),
       .at = at,
       .re = QStringLiteral("c2")},
  };
  showAccount();
  for (const bool dark : {false, true}) {
    ASSERT_NE(homeAt(dark, {"moment", "four"}), nullptr);
    ASSERT_NE(find("moment-detail"), nullptr);
    EXPECT_NE(find("moment-comment-c3"), nullptr);
    save(QStringLiteral("home-moment-detail"), dark);
  }
}

TEST_F(MomentScreens, TheNoticesPane) {
  // One post with pictures and one with text alone, so the notices have both kinds of preview to
  // draw.
  post("pictured", account_->sid(), 2, QStringLiteral("两张"), 900'000);
  post("plain", account_->sid(), 0, QStringLiteral("只有文字的一条朋友圈，预览只显示三行"), 800'000);
  // Builds an unread notice from the friend about one of the account's own moments; the like
  // passes an empty text.
  const auto notice = [&](const QString& moment, const QString& kind, const QString& text, qint64 ageMs) {
    account_->notices.append({.momentId = moment,
                              .momentAuthor = account_->sid(),
                              .from = peer_->sid,
                              .kind = kind,
                              .cid = {},
                              .text = text,
                              .at = models::timeFromMilliseconds(clock_.nowMs() - ageMs),
                              .unread = true});
  };
  notice("pictured", "like", {}, 600'000);
  notice("plain", "comment", QStringLiteral("说得对，下次带上我"), 300'000);
  notice("pictured", "comment", QStringLiteral("第二张拍得真好"), 60'000);
  showAccount();
  for (const bool dark : {false, true}) {
    ASSERT_NE(homeAt(dark, {"moments", "notices"}), nullptr);
    // Notice names count from 0, so finding number 2 means that the three staged notices got their
    // rows.
    EXPECT_NE(find("moment-notice-2"), nullptr);
    save(QStringLiteral("home-moment-notices"), dark);
  }

  // A notice opens its moment in the same pane.
  velaro::testing::LogCapture log;
  // The log capture begins just before this step, so it holds what is written while the notices
  // page gives way to the moment and nothing from the rendering above.
  QObject* home = view.rootObject()->property("model").value<QObject*>();
  // The extra parentheses round the list are needed: the preprocessor does not see braces as
  // grouping and would split the macro's arguments at the comma.
  ASSERT_TRUE(
      QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"moment", "pictured"}))));
  QCoreApplication::processEvents();
  EXPECT_NE(find("moment-detail"), nullptr);
  // "Unable to assign" is how QML reports a binding whose value does not fit its property, which
  // can happen while a page's model is being exchanged.
  EXPECT_TRUE(log.lines().filter(QStringLiteral("Unable to assign")).isEmpty())
      << log.lines().join(u'\n').toStdString();
}

TEST_F(MomentScreens, AFriendsPageWithItsFeedAndTheFeedsMoments) {
  post("feed", peer_->sid, 3, QStringLiteral("公开的一条朋友圈"), 7'200'000);
  models::FriendFeed feed;
  feed.upd = 1;
  // takeLast moves the post out of the account's own list, so the row found below can come from
  // the feed alone.
  feed.moments = {account_->moments.takeLast()};
  feed.notes = {{.id = "n1", .title = QStringLiteral("读书笔记"), .at = {}, .p = {}}};
  account_->feeds.insertOrAssign(peer_->sid, feed);
  showAccount();
  for (const bool dark : {false, true}) {
    ASSERT_NE(homeAt(dark, {"friend", peer_->sid}), nullptr);
    ASSERT_NE(find("friend-feed-moments"), nullptr);
    save(QStringLiteral("home-friend-feed"), dark);
    ASSERT_NE(homeAt(dark, {"friend-moments", peer_->sid}), nullptr);
    EXPECT_NE(find("moment-row-feed"), nullptr);
    save(QStringLiteral("home-friend-moments"), dark);
  }
}

TEST_F(MomentScreens, TheFriendsPageBesideTheirChatHasTheFeedRows) {
  // The feed has a note but no moments, and the row for moments is expected all the same.
  models::FriendFeed feed;
  feed.upd = 1;
  feed.notes = {{.id = "n1", .title = QStringLiteral("读书笔记"), .at = {}, .p = {}}};
  account_->feeds.insertOrAssign(peer_->sid, feed);
  showAccount();
  ASSERT_NE(homeAt(false, {"chat", peer_->sid, ""}), nullptr);
  click(find("chat-info"));
  QQuickItem* panel = find("chat-side-panel");
  ASSERT_NE(panel, nullptr);
  // The search starts at the side panel, so an item of the same name elsewhere in the home cannot
  // satisfy it.
  ASSERT_NE(find("friend-info", panel), nullptr) << "the info button opens the friend's page beside the chat";
  EXPECT_NE(find("friend-feed-moments", panel), nullptr);
  EXPECT_NE(find("friend-feed-notes", panel), nullptr);
}

TEST_F(MomentScreens, TheComposerWithItsAudienceQuestion) {
  showAccount();
  for (const bool dark : {false, true}) {
    // Dialogs are switched on for this page, as the audience question is drawn as one.
    ASSERT_NE(homeAt(dark, {"moments", "compose"}, true), nullptr);
    QQuickItem* page = find("moment-compose");
    ASSERT_NE(page, nullptr);
    QObject* composer = page->property("model").value<QObject*>();
    find("moment-compose-text")->setProperty("text", QStringLiteral("今天的晚霞"));
    EXPECT_EQ(composer->property("text"), QStringLiteral("今天的晚霞")) << "typing reaches the model";
    QCoreApplication::processEvents();
    save(QStringLiteral("home-moment-compose"), dark);
    ASSERT_TRUE(QMetaObject::invokeMethod(composer, "publish"));
    // The question opens some time after publish returns, so its item is waited for.
    ASSERT_TRUE(until([&] { return find("moment-audience") != nullptr; }));
    QCoreApplication::processEvents();
    save(QStringLiteral("home-moment-audience"), dark);
    // Closes the question before the dark round. Left open, it would still be at index 0 when that
    // round comes to dismiss its own.
    ui.dialogList()->at(0)->dismiss();
    QCoreApplication::processEvents();
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
