// The phone's window in Arabic (right to left) and German (long words):
// its home's three tabs, a conversation, the settings, a link favorite's
// page, the add-account form, a new note, the account switcher, a friend's
// page, a broadcast and a record's delivery details, and the pages about
// people (a friend request, the re-apply sheet, the contact search, the
// pickers of a group call, of contacts and of people to add to a call), a
// group's @-mention sheet and the import's word cells are rendered
// offscreen at 390 x 844 (the PNGs land in the build folder's screens/) with
// no text cut off, out of the window or lying on another, and rows' second
// lines at the start side.
#include <QTest>
#include <string_view>

#include "calls/no_group_call_pages.h"
#include "language_window.h"
#include "mobile/pickers/contact_pick_model.h"
#include "runtime/pending.h"
#include "screens/calls/group_call_pickers.h"
#include "screens/pickers/window_pickers.h"
#include "support/inked_pixels.h"
#include "support/qt_await.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Drives the phone's window through its pages in one language after another. A test shows the
// window once and switches the language while it runs, so the layout has to turn round in place;
// the pages opened in a round are closed again, so that the next round starts from the same
// screen.
class MobileLanguageScreens : public LanguageWindow {
 protected:
  MobileLanguageScreens() : LanguageWindow(390, 844) {}

  // Goes from the root item through the phone's home model to the inner home that takes page keys.
  // Nothing is checked for null on the way, so the window has to be shown first.
  QObject* homeModel() {
    return find(QStringLiteral("mobile-root"))->property("homeModel").value<QObject*>()->property("home").value<QObject*>();
  }
  // The result of the call is dropped: a key that opens nothing is noticed when the page is looked
  // up afterwards. The events are run so that work queued by the opening is done on return.
  void open(const QStringList& key) {
    QMetaObject::invokeMethod(homeModel(), "open", Q_ARG(QStringList, key));
    QCoreApplication::processEvents();
  }
  // Escape serves as the phone's back key and takes back one step, so a sheet over a page needs
  // two calls.
  void back() {
    QTest::keyClick(&view, Qt::Key_Escape);
    QCoreApplication::processEvents();
  }
  // Clicks the middle of the item as it lies in the scene, which holds in either direction. A
  // missing item ends this helper but not the calling test, which goes on with the failure noted.
  void tap(const QString& objectName) {
    (void)view.grabWindow();  // lays out what the last step made
    QQuickItem* item = find(objectName);
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
    QCoreApplication::processEvents();
  }
  // The page or sheet, saved and checked.
  void check(const QString& screen, const QString& objectName, const QString& code) {
    SCOPED_TRACE(screen.toStdString());
    saveAs(QStringLiteral("mobile-language-") + screen + QStringLiteral("-") + code);
    expectEverythingFits(screen);
    expectEverythingInPlace(screen, find(objectName));
    expectSubtitlesAtTheStart(find(objectName), code == u"ar");
  }
};

TEST_F(MobileLanguageScreens, ThePhonesPagesFitInArabicAndGerman) {
  peer_->peerFkPub = QByteArray(32, 'k');
  peer_->markChanged();
  // Its id is the one the key {"fav", "fav-link"} opens below.
  account_->favorites.append({.id = QStringLiteral("fav-link"), .kind = models::FavKind::link,
                              .source = models::FavSource{.senderName = QStringLiteral("周晓雨"), .chatName = QStringLiteral("读书会")},
                              .text = QStringLiteral("https://www.example.org/books/42")});
  ASSERT_NE(showWindow(ApplicationRoot::Mobile), nullptr);
  ASSERT_NE(find(QStringLiteral("mobile-root")), nullptr);
  // Arabic comes first, so the German round also shows that a window once mirrored turns back.
  for (const Lang lang : {Lang::ar, Lang::de}) {
    const QString code = langName(lang);
    SCOPED_TRACE(code.toStdString());
    switchTo(lang);
    for (const int tab : {2, 0, 1}) {
      tap(QStringLiteral("mobile-tab-%1").arg(tab));
      check(QStringLiteral("tab-%1").arg(tab), QStringLiteral("mobile-home"), code);
    }
    // The loop above ends on tab 1; this brings the messages back under the pages opened next.
    tap(QStringLiteral("mobile-tab-2"));

    open({"chat", peer_->sid, ""});
    check(QStringLiteral("conversation"), QStringLiteral("mobile-chat-screen"), code);
    back();

    open({"friend", peer_->sid});
    check(QStringLiteral("friend"), QStringLiteral("mobile-friend-page"), code);
    back();

    open({"settings"});
    check(QStringLiteral("settings"), QStringLiteral("mobile-settings"), code);
    {
      // A row's chevron points to the end edge: its two ends lie at the start.
      QQuickItem* chevron = find(QStringLiteral("settings-row-chevron"), find(QStringLiteral("settings-lang")));
      ASSERT_NE(chevron, nullptr);
      // Judged by the pixels drawn, since an item in the right place may still hold an arrow that
      // was not turned. Equal counts fail in both languages.
      const auto [left, right] = velaro::testing::topHalvesMarked(view.grabWindow(), *chevron);
      EXPECT_TRUE(lang == Lang::ar ? right > left : left > right) << left << " against " << right;
    }
    back();

    open({"fav", "fav-link"});
    check(QStringLiteral("favorite-text"), QStringLiteral("mobile-fav-text"), code);
    back();

    open({"add-account"});
    check(QStringLiteral("add-account"), QStringLiteral("mobile-add-account-page"), code);
    back();

    open({"fav", "new"});
    check(QStringLiteral("note-editor"), QStringLiteral("mobile-note-editor"), code);
    // The format tools open inside the editor, so the second check looks at the same page. The one
    // step back that follows must lead to the home, where the identity button is tapped next.
    tap(QStringLiteral("note-tool-format"));
    check(QStringLiteral("note-editor-format"), QStringLiteral("mobile-note-editor"), code);
    back();

    tap(QStringLiteral("home-identity"));
    check(QStringLiteral("account-switcher"), QStringLiteral("mobile-account-switcher"), code);
    back();
  }
}

// A broadcast's rows keep to their sides with the lines over and under
// them, and a record's delivery details fit.
TEST_F(MobileLanguageScreens, TheBroadcastPagesFitInArabicAndGerman) {
  // The broadcast is held before the window is shown, and both rounds open it by the same id.
  const models::Broadcast broadcast = holdBroadcast();
  ASSERT_NE(showWindow(ApplicationRoot::Mobile), nullptr);
  for (const Lang lang : {Lang::ar, Lang::de}) {
    const QString code = langName(lang);
    SCOPED_TRACE(code.toStdString());
    switchTo(lang);
    open({"broadcast", broadcast.id});
    ASSERT_TRUE(until([&] { return find(QStringLiteral("message-R1")) != nullptr; }));
    check(QStringLiteral("broadcast"), QStringLiteral("mobile-broadcast-screen"), code);
    // Opens over the broadcast's page, which is why two steps back end the round.
    open({"multi-send", broadcast.id, "R1"});
    ASSERT_TRUE(until([&] { return find(QStringLiteral("delivery-S-amy")) != nullptr; }));
    check(QStringLiteral("multi-send"), QStringLiteral("mobile-multi-send"), code);
    back();
    back();
  }
}

TEST_F(MobileLanguageScreens, ThePeoplePagesFitInArabicAndGerman) {
  // Leaves exactly one request, an hour old on the test's clock; its card on the contacts tab is
  // what opens the request page below.
  account_->requests = {{.sid = "S-rita",
                         .at = models::timeFromSeconds(clock_.nowSeconds() - 3600),
                         .reqId = "r1",
                         .greeting = "你好，我是 Rita，想加你为好友",
                         .username = "rita"}};
  FriendPtr gone = addFriend(*account_, QStringLiteral("S-gone"));
  gone->nickname = QStringLiteral("Maximilian Bergmann");
  // Puts this friend on the page of disconnected contacts, where the re-apply sheet is opened from
  // the friend's row; the long name tests the room there.
  gone->connected = false;
  gone->markChanged();
  ASSERT_NE(showWindow(ApplicationRoot::Mobile), nullptr);
  // Declared before the pages that are handed it, so it is destroyed after them.
  NoGroupCallPages launcher;
  WindowGroupCallPages callPages(state(), ui, launcher, [] { return true; });
  for (const Lang lang : {Lang::ar, Lang::de}) {
    const QString code = langName(lang);
    SCOPED_TRACE(code.toStdString());
    switchTo(lang);
    // The account card, the request card and the contact search are reached from this tab, so it
    // stays selected for the rest of the round.
    tap(QStringLiteral("mobile-tab-0"));
    // Right to left, a name stands against its avatar at the right.
    const auto startsAtTheSide = [&](QQuickItem* name) {
      const QRectF drawn = drawnRect(name);
      return lang == Lang::ar ? drawn.right() > view.width() / 2 : drawn.left() < view.width() / 2;
    };
    EXPECT_TRUE(startsAtTheSide(find(QStringLiteral("account-card-name"))));
    // The unread badge sits on the tab icon's end corner.
    QQuickItem* glyph = find(QStringLiteral("mobile-tab-icon-2"));
    QQuickItem* badge = find(QStringLiteral("mobile-tab-badge-2"));
    ASSERT_TRUE(badge && badge->isVisible()) << "the friend's message is unread";
    // Middles are compared because the middle of an item is the same point whether or not it is
    // mirrored.
    const double glyphMiddle = glyph->mapToScene({glyph->width() / 2, 0}).x();
    const double badgeMiddle = badge->mapToScene({badge->width() / 2, 0}).x();
    // One comparison covers both languages: the badge must lie left of the icon's middle in Arabic
    // and must not in German.
    EXPECT_EQ(badgeMiddle < glyphMiddle, lang == Lang::ar) << badgeMiddle << " against " << glyphMiddle;
    tap(QStringLiteral("request-card-received"));
    check(QStringLiteral("request"), QStringLiteral("mobile-request-page"), code);
    back();

    open({"disconnected"});
    tap(QStringLiteral("mobile-disconnected-S-gone"));
    ASSERT_TRUE(until([&] { return find(QStringLiteral("mobile-reapply-sheet")) != nullptr; }));
    QQuickItem* counter = find(QStringLiteral("reapply-counter"));
    EXPECT_EQ(counter->mapToScene({counter->width() / 2, 0}).x() < view.width() / 2.0, lang == Lang::ar)
        << "the counter at the field's end";
    check(QStringLiteral("reapply"), QStringLiteral("mobile-reapply-sheet"), code);
    // The first step closes the sheet, the second the page of disconnected contacts under it.
    back();
    back();

    tap(QStringLiteral("mobile-contact-search"));
    // The text is set directly instead of typed. A filled field is also what makes the first step
    // back below clear the search before the second leaves it.
    find(QStringLiteral("search-field"), find(QStringLiteral("contact-search-field")))
        ->setProperty("text", "zz");
    check(QStringLiteral("contact-search"), QStringLiteral("mobile-contact-search"), code);
    back();  // clears the field first
    back();

    using Picked = std::optional<QList<QString>>;
    // The picker's answer is kept pending while the test works the page. Stepping back ends the
    // pick, and the wait below makes sure it has ended before the next picker opens.
    auto picking = Pending<Picked>::of(callPages.pickMembers(
        {peer_->sid, QStringLiteral("S-other")},
        [](const QString& sid) {
          return sid == u"S-other" ? QStringLiteral("Maximilian Bergmann") : QStringLiteral("周晓雨");
        },
        true));
    QCoreApplication::processEvents();
    tap(QStringLiteral("group-call-pick-") + peer_->sid);
    EXPECT_TRUE(startsAtTheSide(
        find(QStringLiteral("group-call-pick-name"), find(QStringLiteral("group-call-pick-") + peer_->sid))));
    check(QStringLiteral("group-call-pick"), QStringLiteral("group-call-pick"), code);
    back();
    ASSERT_TRUE(until([&] { return picking.isDone(); }));

    velaro::testing::TaskOutcome<std::optional<QList<FriendPtr>>> picked(
        pickContacts(ui, {.candidates = {peer_, amy_}}));
    ASSERT_TRUE(until([&] { return find(QStringLiteral("contact-pick")) != nullptr; }));
    // Picked before the picture is taken, so the row and the count are checked with one contact
    // chosen.
    tap(QStringLiteral("contact-pick-") + peer_->sid);
    QQuickItem* row = find(QStringLiteral("contact-pick-") + peer_->sid);
    EXPECT_TRUE(startsAtTheSide(find(QStringLiteral("contact-pick-name"), row)));
    QQuickItem* avatar = find(QStringLiteral("contact-pick-avatar"), row);
    const double avatarMiddle = avatar->mapToScene({avatar->width() / 2, 0}).x();
    EXPECT_EQ(avatarMiddle > view.width() / 2.0, lang == Lang::ar) << "the avatar at the start";
    EXPECT_TRUE(startsAtTheSide(find(QStringLiteral("contact-pick-count"))));
    check(QStringLiteral("contact-pick"), QStringLiteral("contact-pick"), code);
    back();
    // The task has to finish while its outcome still exists, and before the next picker comes up
    // over the same window.
    ASSERT_TRUE(until([&] { return picked.done(); }));

    // The peer is passed apart from the people to choose, as someone already in the call, so
    // S-other is the one the test can tick.
    velaro::testing::TaskOutcome<std::optional<QStringList>> inviting(showCallPicker(
        ui, {QStringLiteral("S-other")},
        [&](const QString& sid) { return sid == u"S-other" ? QStringLiteral("Maximilian Bergmann") : peer_->displayName({}); },
        {peer_->sid}, true));
    ASSERT_TRUE(until([&] { return find(QStringLiteral("call-picker-row-S-other")) != nullptr; }));
    tap(QStringLiteral("call-picker-row-S-other"));
    EXPECT_TRUE(startsAtTheSide(find(QStringLiteral("call-picker-name"), find(QStringLiteral("call-picker-row-S-other")))));
    // The index of letters belongs opposite the names: right of the middle in German, left of it
    // in Arabic.
    QQuickItem* letters = find(QStringLiteral("call-picker-index"));
    EXPECT_EQ(letters->mapToScene({letters->width() / 2, 0}).x() < view.width() / 2.0, lang == Lang::ar)
        << "the letter index at the end";
    check(QStringLiteral("call-member-pick"), QStringLiteral("mobile-call-member-picker"), code);
    back();
    ASSERT_TRUE(until([&] { return inviting.done(); }));
  }
}

// A group's @-mention chooser as the phone shows it, over the home: the
// sheet's title and its rows' names fit and start at the start side.
TEST_F(MobileLanguageScreens, TheMentionSheetFitsInArabicAndGerman) {
  ASSERT_NE(showWindow(ApplicationRoot::Mobile), nullptr);
  // One short Chinese and one long Latin name, neither translated, so both keep their own script
  // in a window of either direction.
  const QList<PickItem> members{
      {.id = QStringLiteral("S-zhou"), .label = QStringLiteral("周晓雨"), .avatar = {.seed = "S-zhou", .label = "周晓雨"}},
      {.id = QStringLiteral("S-max"), .label = QStringLiteral("Maximilian Bergmann"),
       .avatar = {.seed = "S-max", .label = "Maximilian Bergmann"}}};
  for (const Lang lang : {Lang::ar, Lang::de}) {
    const QString code = langName(lang);
    SCOPED_TRACE(code.toStdString());
    switchTo(lang);
    // The title is translated at this call and passed as plain text, so the sheet is opened after
    // the switch of language and anew in each round. No group is needed, as the chooser takes its
    // members directly.
    velaro::testing::TaskOutcome<std::optional<QString>> choosing(
        showChooseOne(ui, members, t(QStringLiteral("选择提醒的人")), true));
    ASSERT_TRUE(until([&] { return find(QStringLiteral("choose-one-row-S-max")) != nullptr; }));
    for (const char* row : {"choose-one-row-S-zhou", "choose-one-row-S-max"}) {
      QQuickItem* name = find(QStringLiteral("choose-one-name"), find(QString::fromLatin1(row)));
      ASSERT_NE(name, nullptr) << row;
      const QRectF drawn = drawnRect(name);
      // Takes the middle of the drawn name, so the larger part of it must lie on the start side of
      // the window.
      EXPECT_EQ(drawn.center().x() > view.width() / 2.0, lang == Lang::ar) << row;
    }
    check(QStringLiteral("mention"), QStringLiteral("choose-one-sheet"), code);
    back();
    ASSERT_TRUE(until([&] { return choosing.done(); }));
  }
}

// The import's word cells, placed in the grid by hand, mirror too: a
// cell's number at its start side, the field after it.
TEST_F(MobileLanguageScreens, TheImportCellsMirrorInArabic) {
  ASSERT_NE(showWindow(ApplicationRoot::Mobile), nullptr);
  // Leaving the identity brings up the welcome page, from which the import is opened.
  state().exitMaster();
  ASSERT_TRUE(until([&] { return find(QStringLiteral("welcome-import")) != nullptr; }));
  // Tapped once, before the loop: the consent has to last through the first round, as the second
  // opens the import again without it.
  tap(QStringLiteral("welcome-agree"));
  for (const Lang lang : {Lang::ar, Lang::de}) {
    const bool rightToLeft = lang == Lang::ar;
    const QString code = langName(lang);
    SCOPED_TRACE(code.toStdString());
    switchTo(lang);
    tap(QStringLiteral("welcome-import"));
    ASSERT_TRUE(until([&] { return find(QStringLiteral("import-cell-0")) != nullptr; }));
    check(QStringLiteral("import"), QStringLiteral("import-master"), code);
    // The first and the 24th cell, so that a slip adding up along the grid shows as well.
    for (const char* name : {"import-cell-0", "import-cell-23"}) {
      QQuickItem* field = find(QString::fromLatin1(name));
      QQuickItem* cell = field->parentItem();
      // The number has no object name of its own, so it is taken to be the cell's text child that
      // is not the field.
      QQuickItem* number = nullptr;
      for (QQuickItem* child : cell->childItems())
        if (child != field && child->inherits("QQuickText")) number = child;
      ASSERT_NE(number, nullptr) << name;
      const QRectF room = cell->mapRectToScene(QRectF(0, 0, cell->width(), cell->height()));
      const QRectF numberAt = number->mapRectToScene(QRectF(0, 0, number->width(), number->height()));
      const QRectF fieldAt = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
      EXPECT_TRUE(room.contains(numberAt) && room.contains(fieldAt)) << name;
      EXPECT_EQ(numberAt.center().x() > fieldAt.center().x(), rightToLeft) << name;
      // Rectangles that are apart or merely touch intersect with no width, so this allows contact
      // but no overlap.
      EXPECT_LE(numberAt.intersected(fieldAt).width(), 0) << name;
    }
    tap(QStringLiteral("import-cell-0"));
    // The string view leaves out the literal's closing zero, which a loop over the bare array
    // would send as one more key.
    for (const char key : std::string_view("abandon")) QTest::keyClick(&view, key);
    QQuickItem* field = find(QStringLiteral("import-cell-0"));
    // A Latin word runs left to right even in the Arabic window, so aligning it by its own script
    // would put it at the left. Its drawn edge must come within 2 pixels of the field's start
    // edge, the right one in Arabic.
    const QRectF word = drawnRect(field);
    const QRectF room = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
    EXPECT_NEAR(rightToLeft ? word.right() : word.left(), rightToLeft ? room.right() : room.left(), 2)
        << "the word beside its number";
    tap(QStringLiteral("mobile-back"));
    // The cells of this round must be gone, or the next round's search would find them instead of
    // its own.
    ASSERT_TRUE(until([&] { return find(QStringLiteral("import-cell-0")) == nullptr; }));
  }
}

// A bubble's cards keep to the start edge on the phone too.
TEST_F(MobileLanguageScreens, TheBubblesCardsStartAtTheStartEdgeInEitherDirection) {
  ASSERT_NE(showWindow(ApplicationRoot::Mobile), nullptr);
  int n = 10;
  for (const Lang lang : {Lang::de, Lang::ar}) {
    SCOPED_TRACE(langName(lang).toStdString());
    switchTo(lang);
    open({"chat", peer_->sid, ""});
    expectCardsFromTheStart(n, lang == Lang::ar);
    saveAs(QStringLiteral("mobile-language-cards-") + langName(lang));
    back();
    // Gives the second round numbers from 20 on, clear of those the first took from 10.
    n += 10;
  }
}

// What the chat places by hand mirrors in Arabic as what it anchors does:
// a reply's quote keeps its bar on the start side (the right), an upload
// lies at the trailing edge (the left).
TEST_F(MobileLanguageScreens, AQuoteAndAnUploadMirrorInArabic) {
  ASSERT_NE(showWindow(ApplicationRoot::Mobile), nullptr);
  windowRoot_->setOutbox(outbox_);
  // Moves the clock on so that the reply bears a later time than what the conversation already
  // holds.
  clock_.advance(1000);
  models::Message::Fields reply{.id = idOf(2), .at = models::timeFromMilliseconds(clock_.nowMs()),
                                .text = QStringLiteral("نعم")};
  reply.reply = idOf(1);
  await(state().receiveMessage(account_, peer_, models::Message(reply), false));
  // The upload is filed under the account's uid and the friend's sid, joined by "/f:"; under
  // another key this conversation would not show it.
  outbox_.items[account_->keys.uid + "/f:" + peer_->sid] = {
      {.id = "up1", .name = "a.jpg", .mime = "image/jpeg", .size = 2000}};
  for (const Lang lang : {Lang::ar, Lang::de}) {
    const bool rightToLeft = lang == Lang::ar;
    SCOPED_TRACE(langName(lang).toStdString());
    switchTo(lang);
    open({"chat", peer_->sid, ""});
    check(QStringLiteral("reply-and-upload"), QStringLiteral("mobile-chat-screen"), langName(lang));
    QQuickItem* quote = find(QStringLiteral("desktop-reply-quote"));
    ASSERT_NE(quote, nullptr);
    QQuickItem* bar = find(QStringLiteral("reply-quote-bar"), quote);
    ASSERT_NE(bar, nullptr);
    const double barX = bar->mapToScene({0, 0}).x();
    const double quoteX = quote->mapToScene({0, 0}).x();
    // Both positions are left edges, so in Arabic the bar's own width is taken off: a quote 200
    // wide at 100 with a bar of 3 expects it at 297.
    EXPECT_NEAR(barX, rightToLeft ? quoteX + quote->width() - bar->width() : quoteX, 1);
    QQuickItem* frame = find(QStringLiteral("outbox-frame"));
    ASSERT_NE(frame, nullptr);
    const double frameX = frame->mapToScene({0, 0}).x();
    if (rightToLeft) {
      EXPECT_LT(frameX, view.width() / 2.0) << "at the left";
    } else {
      // Left edge beyond the middle less the frame's width means that its right edge lies past the
      // middle, so a wide upload may still begin in the left half.
      EXPECT_GT(frameX, view.width() / 2.0 - frame->width()) << "at the right";
    }
    back();
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
