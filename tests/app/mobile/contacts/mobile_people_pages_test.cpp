// The phone's own forms of the pages about people, driven by taps in the
// phone's window at 390 x 844: the picker of whom a group call rings, the
// friend request's page, the account card with its note and QR pill, and
// the contact search. Light and dark pictures land in the build folder's
// screens/.
#include <gtest/gtest.h>

#include "calls/no_group_call_pages.h"
#include "mobile_contact_screens.h"
#include "runtime/pending.h"
#include "screens/calls/group_call_pickers.h"
#include "support/inked_pixels.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Drives the phone's pages through their object names: a test shows the window, taps items, then
// reads QML properties, the page stack and the account to see what came of it. The call picker
// answers later, so pickMembers() hands back a Pending that stays open while the test taps. It is
// finished by the call button or by Escape, and only then is its result awaited. Many tests run a
// light and a dark round over the same account, so a round has to leave behind what the next one
// starts from.
class MobilePeoplePages : public MobileContactScreens {
 protected:
  using Picked = std::optional<QList<QString>>;

  // The phone's picker over the contacts tab, for that many members named
  // "Member 1" and on.
  Pending<Picked> pickMembers(int members, bool video, bool dark = false) {
    // EXPECT and not ASSERT, because an ASSERT can only return from a function without a result.
    EXPECT_TRUE(showMobile(dark));
    QStringList sids;
    for (int at = 1; at <= members; ++at) sids << QStringLiteral("S-m%1").arg(at);
    // Starts the picker without waiting for its answer, which needs the taps still to come. The
    // name lookup drops the three characters "S-m", so "S-m2" becomes "Member 2".
    auto picking = Pending<Picked>::of(callPages.pickMembers(
        sids, [](const QString& sid) { return QStringLiteral("Member ") + sid.mid(3); }, video));
    QCoreApplication::processEvents();
    return picking;
  }
  QString text(const QString& objectName) {
    QQuickItem* item = find(objectName);
    // A missing item gives a text that names it, so a failed comparison says what was not found
    // instead of reading through a null pointer.
    return item ? item->property("text").toString() : QStringLiteral("<none: %1>").arg(objectName);
  }
  bool checked(const QString& sid) {
    QQuickItem* row = find(QStringLiteral("group-call-pick-") + sid);
    // The check is looked up inside its row, since the rows share that object name. A row that is
    // not in the list counts as unchecked.
    return row && find(QStringLiteral("group-call-pick-check"), row)->property("selected").toBool();
  }
  void type(const QString& objectName, const QString& text) {
    QQuickItem* field = find(QStringLiteral("search-field"), find(objectName));
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    ASSERT_NE(field, nullptr) << objectName.toStdString();
    // Sets the text as a whole instead of sending keys, so Chinese queries work too and the field
    // needs no focus.
    field->setProperty("text", text);
    QCoreApplication::processEvents();
    (void)view.grabWindow();  // lays the list out
  }
  QString snack() { return ui.snackController()->text(); }

  NoGroupCallPages launcher;
  // Takes launcher, so launcher must stay declared above it: members are built in the order they
  // are declared.
  WindowGroupCallPages callPages{state(), ui, launcher, [] { return true; }};
};

TEST_F(MobilePeoplePages, TheCallPickerIsAPageOfThePhoneStack) {
  for (const bool dark : {false, true}) {
    Pending<Picked> picking = pickMembers(3, true, dark);
    ASSERT_NE(find("group-call-pick"), nullptr);
    EXPECT_EQ(find("call-picker"), nullptr) << "not the desktop's dialog";
    EXPECT_EQ(pages().rowCount(), 1) << "on the page stack";
    EXPECT_EQ(text("mobile-bar-title"), "选择成员");
    EXPECT_FALSE(find("group-call-pick-call")->isEnabled()) << "nobody chosen yet";
    // One member is chosen before leaving, so the empty optional below shows that Escape drops a
    // choice already made, not merely that nothing was picked.
    tap("group-call-pick-S-m2");
    save(QStringLiteral("mobile-group-call-pick"), dark);
    QTest::keyClick(&view, Qt::Key_Escape);
    ASSERT_TRUE(until([&] { return picking.isDone(); }));
    EXPECT_FALSE(await(picking.result()).has_value()) << "Back rings nobody";
    EXPECT_EQ(pages().rowCount(), 0);
  }
}

TEST_F(MobilePeoplePages, TheCallPickerRingsTheChosenInTheOrderChosen) {
  Pending<Picked> picking = pickMembers(4, false);
  // Tapped against the list's order, so that a result sorted by list would differ from the
  // expected S-m3, S-m1.
  tap("group-call-pick-S-m3");
  tap("group-call-pick-S-m1");
  // The count is rich text with its number in bold; matching the tags keeps a 2 inside a larger
  // number from passing.
  EXPECT_TRUE(find("group-call-pick-count")->property("text").toString().contains("<b>2</b>"));
  EXPECT_TRUE(find("group-call-pick-call")->isEnabled());
  EXPECT_EQ(text("group-call-pick-call-label"), "语音通话");
  EXPECT_EQ(text("group-call-pick-call-glyph"), "📞");
  tap("group-call-pick-call");
  ASSERT_TRUE(until([&] { return picking.isDone(); }));
  EXPECT_EQ(await(picking.result()), Picked(QList<QString>{"S-m3", "S-m1"}));
  EXPECT_EQ(find("group-call-pick"), nullptr) << "the page closed before the call";
}

TEST_F(MobilePeoplePages, SelectAllStopsAtTheCallsSize) {
  struct Case {
    const char* name;
    bool video;
    int members;
    int chosen;
    const char* snack;
  };
  // The number chosen is one below the limit the snack names: 11 of 15 members for a voice call of
  // 12, 8 of 12 members for a video call of 9. Both lists are longer than their limit, or select
  // all would not run into it.
  for (const Case& c : {Case{"voice", false, 15, 11, "多人通话最多 12 人"},
                        Case{"video", true, 12, 8, "多人通话最多 9 人"}}) {
    SCOPED_TRACE(c.name);
    // Clears the snack of the round before, so the text checked below comes from this round's tap.
    ui.snackController()->dismiss();
    Pending<Picked> picking = pickMembers(c.members, c.video);
    EXPECT_EQ(text("group-call-pick-all"), "全选");
    tap("group-call-pick-all");
    EXPECT_EQ(snack(), c.snack);
    EXPECT_TRUE(find("group-call-pick-count")
                    ->property("text")
                    .toString()
                    .contains(QStringLiteral("<b>%1</b>").arg(c.chosen)));
    EXPECT_TRUE(checked(QStringLiteral("S-m%1").arg(c.chosen))) << "the first in list order";
    // The refused tap is expected to show the same text again, so the first snack has to go or the
    // second check would prove nothing.
    ui.snackController()->dismiss();
    // The first member left out: S-m12 in the voice round, S-m9 in the video round.
    tap(QStringLiteral("group-call-pick-S-m%1").arg(c.chosen + 1));
    EXPECT_FALSE(checked(QStringLiteral("S-m%1").arg(c.chosen + 1))) << "full: one more is refused";
    EXPECT_EQ(snack(), c.snack);
    tap("group-call-pick-S-m1");
    EXPECT_FALSE(checked("S-m1")) << "a chosen one still goes";
    // Ends this picker before the next round opens another over the same window.
    QTest::keyClick(&view, Qt::Key_Escape);
    ASSERT_TRUE(until([&] { return picking.isDone(); }));
  }
}

TEST_F(MobilePeoplePages, TheSearchNarrowsWhatSelectAllTakesAndKeepsTheHidden) {
  Pending<Picked> picking = pickMembers(12, false);
  // Chosen while still in view; the query below then hides it, which makes it the hidden choice
  // the counts are about.
  tap("group-call-pick-S-m2");
  type("group-call-pick-search", "  MEMBER 1");
  EXPECT_NE(find("group-call-pick-S-m11"), nullptr) << "case and blanks do not count";
  EXPECT_EQ(find("group-call-pick-S-m2"), nullptr);
  tap("group-call-pick-all");
  // The label looks at the shown rows alone: it turns although seven of the hidden members are not
  // chosen.
  EXPECT_EQ(text("group-call-pick-all"), "取消全选");
  EXPECT_TRUE(find("group-call-pick-count")->property("text").toString().contains("<b>5</b>"))
      << "1, 10, 11, 12 and the hidden 2";
  // Takes away only the four shown, so five chosen become one.
  tap("group-call-pick-all");
  EXPECT_TRUE(find("group-call-pick-count")->property("text").toString().contains("<b>1</b>"))
      << "the hidden one stays chosen";
  type("group-call-pick-search", "nobody");
  EXPECT_TRUE(find("group-call-pick-empty")->isVisible());
  EXPECT_EQ(text("group-call-pick-empty"), "没有找到");
  EXPECT_FALSE(find("group-call-pick-all")->isVisible());
  // Brings the whole list back before calling; the result then holds just the member whose choice
  // outlived both queries.
  type("group-call-pick-search", "");
  tap("group-call-pick-call");
  ASSERT_TRUE(until([&] { return picking.isDone(); }));
  EXPECT_EQ(await(picking.result()), Picked(QList<QString>{"S-m2"}));
}

TEST_F(MobilePeoplePages, ARequestCardOpensThePhonesPageWithEveryAnswer) {
  // Supplies the received request from Rita, S-r1, whose card is tapped below.
  arrange();
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(showMobile(dark));
    tap("request-card-received");
    ASSERT_NE(find("mobile-request-page"), nullptr);
    EXPECT_EQ(find("request-dialog"), nullptr) << "not the desktop's dialog";
    EXPECT_EQ(pages().rowCount(), 1) << "on the page stack";
    EXPECT_EQ(text("mobile-request-name"), "Rita");
    EXPECT_EQ(text("mobile-request-report"), "举报");
    EXPECT_EQ(text("mobile-request-block"), "拒绝并加入黑名单");
    EXPECT_EQ(text("mobile-request-close"), "关闭");
    save(QStringLiteral("mobile-request-page"), dark);
    tap("mobile-request-close");
    EXPECT_EQ(find("mobile-request-page"), nullptr);
    EXPECT_EQ(pages().rowCount(), 0);
    // The request also has to stay for the dark round, which taps the same card again.
    EXPECT_EQ(account_->requests.size(), 1) << "closing answers nothing";
  }
}

TEST_F(MobilePeoplePages, ReportingFromTheRequestPageAsksInTheReportSheet) {
  arrange();
  ASSERT_TRUE(showMobile(false));
  tap("request-card-received");
  tap("mobile-request-report");
  EXPECT_EQ(find("mobile-request-page"), nullptr);
  // The request page is gone right after the tap, while the sheet that replaces it is waited for.
  ASSERT_TRUE(until([&] { return find("report-sheet") != nullptr; }));
  EXPECT_EQ(text("report-title"), "举报\"Rita\"");
  // Cancelling must leave the sender as before, so the block list is checked afterwards.
  tap("report-cancel");
  EXPECT_FALSE(account_->isBlocked("S-r1"));
}

TEST_F(MobilePeoplePages, DecliningAndBlockingFromTheRequestPage) {
  arrange();
  ASSERT_TRUE(showMobile(false));
  tap("request-card-received");
  tap("mobile-request-block");
  EXPECT_EQ(find("mobile-request-page"), nullptr);
  // One tap does two things, blocking the sender and dropping the request, and both are checked
  // without a wait.
  EXPECT_TRUE(account_->isBlocked("S-r1"));
  EXPECT_TRUE(account_->requests.isEmpty());
  EXPECT_EQ(snack(), "已拒绝并加入黑名单");
}

TEST_F(MobilePeoplePages, TheAccountCardEditsTheNoteAndOpensTheQrCodeAndTheAccount) {
  for (const bool dark : {false, true}) {
    // The placeholder asking for a note shows only while the note is empty, so each round starts
    // by clearing it.
    account_->note.clear();
    ASSERT_TRUE(showMobile(dark));
    ASSERT_NE(find("account-card"), nullptr);
    EXPECT_EQ(text("account-card-name"), account_->username());
    EXPECT_EQ(text("account-card-note"), "添加备注");
    EXPECT_EQ(text("account-card-qr-label"), "二维码");
    save(QStringLiteral("mobile-account-card"), dark);
    QQuickItem* qr = find("account-card-qr-icon");
    ASSERT_NE(qr, nullptr);
    // Searched inside the QR icon, because the shape's object name belongs to the glyph in general
    // and not to this one.
    QQuickItem* drawing = find("theme-glyph-shape", qr);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->property("name").toString(), "qr");
    EXPECT_TRUE(velaro::testing::drawnIcon(view.grabWindow(), drawing, 20)) << "beside its label";
  }
  // The light and dark rounds are over; from here the test goes on in the dark window the loop
  // left open.
  tap("account-card-note");
  ASSERT_TRUE(until([&] { return find("text-dialog") != nullptr; }));
  // The dialog's title is held by its model object, not by the dialog item, hence the two steps.
  EXPECT_EQ(find("text-dialog")->property("model").value<QObject*>()->property("title").toString(),
            "账号备注");
  EXPECT_TRUE(pages().keys().isEmpty()) << "the note line opens the question, not the account's page";
  find("text-dialog-field")->setProperty("text", QStringLiteral("  工作号  "));
  tap("text-dialog-action");
  ASSERT_TRUE(until([&] { return account_->note == "工作号"; })) << "trimmed";
  // Waited for apart from the stored note: the account changes, and the card's line then has to
  // follow it.
  ASSERT_TRUE(until([&] { return text("account-card-note") == "工作号"; }));

  tap("account-card-qr");
  // One page whose key has two parts, not two pages.
  EXPECT_EQ(pages().keys(), (QList<QStringList>{{"settings", "qr"}}));
  // Leaves the QR page, since the name tapped next is on the card beneath it.
  QTest::keyClick(&view, Qt::Key_Escape);
  QCoreApplication::processEvents();
  tap("account-card-name");
  EXPECT_EQ(pages().keys(), (QList<QStringList>{{"account-info", account_->keys.uid}}));
}

TEST_F(MobilePeoplePages, TheIslandTakesOverOnceTheCardHasScrolledAway) {
  // Thirty friends make the list longer than the window, so there is something to scroll.
  for (int at = 0; at < 30; ++at)
    friendNamed(QStringLiteral("S-f%1").arg(at), QStringLiteral("Friend %1").arg(at));
  ASSERT_TRUE(showMobile(false));
  QQuickItem* island = find("account-island");
  ASSERT_NE(island, nullptr);
  EXPECT_FALSE(island->isEnabled()) << "hidden, it takes no taps";
  QQuickItem* rows = find("mobile-contacts-rows");
  // Measured from originY because a list view's content need not start at zero; 101 is then the
  // distance scrolled from the real top.
  rows->setProperty("contentY", rows->property("originY").toReal() + 101);
  QCoreApplication::processEvents();
  EXPECT_TRUE(island->isEnabled());
  EXPECT_EQ(text("account-island-name"), account_->username());
  tap("account-island");
  EXPECT_EQ(pages().keys(), (QList<QStringList>{{"account-info", account_->keys.uid}}));
}

TEST_F(MobilePeoplePages, TheContactSearchFindsContactsAndDisconnectedFriends) {
  arrange();
  FriendPtr old = friendNamed("S-old", "Olga");
  old->connected = false;
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(showMobile(dark));
    tap("mobile-contact-search");
    ASSERT_NE(find("mobile-contact-search"), nullptr);
    EXPECT_EQ(pages().keys(), (QList<QStringList>{{"contact-search"}}));
    EXPECT_EQ(find("contact-search-friend-S-amy"), nullptr) << "nothing before a query";
    EXPECT_FALSE(find("contact-search-empty")->isVisible());
    // The blank and the capitals are dropped from the query, which still has to find Amy.
    type("contact-search-field", " AM");
    EXPECT_NE(find("contact-search-friend-S-amy"), nullptr);
    // These two characters stand in Dan's greeting and not in his name, so only a search of the
    // greeting can find him.
    type("contact-search-field", "聚会");
    EXPECT_EQ(find("contact-search-friend-S-amy"), nullptr);
    EXPECT_NE(find("contact-search-disconnected-S-dan"), nullptr) << "found by the last re-apply greeting";
    save(QStringLiteral("mobile-contact-search"), dark);
    type("contact-search-field", "nobody here");
    EXPECT_TRUE(find("contact-search-empty")->isVisible());
    EXPECT_EQ(find("contact-search-empty")->property("text").toString(), "没有匹配的联系人");
    tap("contact-search-clear");
    EXPECT_EQ(find("search-field", find("contact-search-field"))->property("text").toString(), "");
    EXPECT_EQ(pages().depth(), 1) << "the first 清空 empties the field";
    // The second tap also brings the stack back to the contacts tab, where the dark round begins.
    tap("contact-search-clear");
    EXPECT_EQ(pages().depth(), 0) << "on an empty field it leaves";
  }
}

TEST_F(MobilePeoplePages, AFoundContactOpensItsPageAndADisconnectedFriendReapplies) {
  arrange();
  // The second argument is the key of the page to start on, which saves the taps that lead there.
  ASSERT_TRUE(showMobile(false, {"contact-search"}));
  // Both "Amy" and "Dan" contain the letter, so one query keeps both rows in reach for the taps
  // below.
  type("contact-search-field", "a");
  tap("contact-search-disconnected-S-dan");
  ASSERT_TRUE(until([&] { return find("mobile-reapply-sheet") != nullptr; }));
  QTest::keyClick(&view, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return find("mobile-reapply-sheet") == nullptr; }));
  EXPECT_EQ(pages().keys(), (QList<QStringList>{{"contact-search"}})) << "Escape closed the sheet alone";
  tap("contact-search-friend-S-amy");
  // Two pages this time: the friend's page lies on top of the search, which stays underneath.
  EXPECT_EQ(pages().keys(), (QList<QStringList>{{"contact-search"}, {"friend", "S-amy"}}));
}

// The re-apply question is the phone's sheet over the disconnected page:
// every way of closing it sends nothing, and only a greeting of five
// characters goes, trimmed.
TEST_F(MobilePeoplePages, ADisconnectedFriendIsAskedAgainOnThePhonesSheet) {
  arrange();
  // Looks Dan up by SID at each call, so the checks read what the account holds now. Without him
  // it gives a null pointer, which the uses below do not expect; arrange() has to have added him.
  const auto dan = [&] {
    for (const FriendPtr& contact : account_->friends)
      if (contact->sid == u"S-dan") return contact;
    return FriendPtr();
  };
  dan()->demo = true;  // the request stays local: no relay here
  const auto note = [&] { return dan()->reapplyNote; };
  // Hands back whether the sheet came, so the test itself can assert on it and stop there.
  const auto open = [&] {
    tap("mobile-disconnected-S-dan");
    return until([&] { return find("mobile-reapply-sheet") != nullptr; });
  };
  const auto typeNote = [&](const QString& text) {
    QQuickItem* field = find("reapply-note");
    ASSERT_NE(field, nullptr);
    // Key clicks go to the window and from there to whatever has the focus; without it the letters
    // below would land elsewhere.
    ASSERT_TRUE(field->hasActiveFocus()) << "the field has the keys at once";
    // Select all and delete, because the sheet opens with the last greeting already in the field
    // and the new text would be added to it.
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Backspace);
    // Sends real keys one by one, so the field's own limit takes part. toLatin1() gives zero for a
    // character outside Latin-1, so the texts passed here are kept to plain letters and blanks.
    for (const QChar letter : text) QTest::keyClick(&view, letter.toLatin1());
    QCoreApplication::processEvents();
  };
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(showMobile(dark, {"disconnected"}));
    ASSERT_TRUE(open());
    EXPECT_EQ(find("reapply-dialog"), nullptr) << "not the desktop's dialog";
    // The sheet counts as an entry of the stack: one for the disconnected page, one for the sheet.
    EXPECT_EQ(pages().rowCount(), 2) << "on the page stack, over the disconnected page";
    EXPECT_EQ(text("mobile-reapply-name"), "Dan");
    EXPECT_EQ(text("reapply-status"), "已断联，可以重新申请");
    EXPECT_EQ(text("reapply-note"), "还记得我吗？上次聚会见过") << "the last greeting to start from";
    EXPECT_EQ(text("mobile-reapply-close"), "关闭");
    // The greeting taken over is twelve characters long, above the least of five, so it could go
    // as it stands.
    EXPECT_TRUE(find("reapply-confirm")->isEnabled());
    save(QStringLiteral("mobile-reapply-sheet"), dark);
    tap("mobile-reapply-close");
    EXPECT_EQ(find("mobile-reapply-sheet"), nullptr);
    EXPECT_EQ(pages().keys(), (QList<QStringList>{{"disconnected"}}));
  }

  struct Closing {
    const char* name;
    std::function<void()> close;
  };
  for (const Closing& c : {Closing{"取消", [&] { tap("reapply-cancel"); }},
                           Closing{"Escape", [&] { QTest::keyClick(&view, Qt::Key_Escape); }},
                           Closing{"a tap above it", [&] {
                                     // The middle of the 390 wide window and 20 from its top, a
                                     // point the sheet does not reach.
                                     QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(195, 20));
                                   }}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(open());
    // Eleven characters would be enough to send, so an unchanged note below is owed to the closing
    // and not to a text too short.
    typeNote("hello there");
    c.close();
    ASSERT_TRUE(until([&] { return find("mobile-reapply-sheet") == nullptr; }));
    EXPECT_EQ(pages().keys(), (QList<QStringList>{{"disconnected"}})) << "the page under it stays";
    EXPECT_EQ(note(), "还记得我吗？上次聚会见过") << "nothing sent";
  }

  ASSERT_TRUE(open());
  // Eight characters are typed but four count: the blanks at both ends are left out of the counter
  // as well as of the least length.
  typeNote("  abcd  ");
  EXPECT_EQ(text("reapply-error"), "至少 5 个字");
  EXPECT_EQ(text("reapply-counter"), "4/100");
  EXPECT_FALSE(find("reapply-confirm")->isEnabled());
  // The button is disabled, so the tap must neither send nor close the sheet.
  tap("reapply-confirm");
  EXPECT_NE(find("mobile-reapply-sheet"), nullptr) << "four characters do not go";
  // Twenty more than the field takes; the counter stops at the limit.
  typeNote(QString(120, QLatin1Char('x')));
  EXPECT_EQ(text("reapply-counter"), "100/100") << "the field keeps a hundred";
  typeNote("  It is Amy again  ");
  EXPECT_FALSE(find("reapply-error")->isVisible());
  tap("reapply-confirm");
  ASSERT_TRUE(until([&] { return find("mobile-reapply-sheet") == nullptr; }));
  // The stored note has lost its outer blanks and kept the inner ones. The sheet, the note and the
  // snack are waited for one after the other, as none of them is taken to be ready with the one
  // before.
  ASSERT_TRUE(until([&] { return note() == "It is Amy again"; }));
  EXPECT_TRUE(until([&] { return snack() == "已向 Dan 重新发送好友申请"; })) << snack().toStdString();
  EXPECT_TRUE(dan()->reapplied);
}

// The bar's icons are drawn in the grey ink of their labels, never in a
// colour font's red, and stand out from the bar in both themes; the selected
// tab's icon is filled, the others are outlines. The identity button shows
// the drawn logo, the empty call log its handset.
TEST_F(MobilePeoplePages, TheTabsIconsAreDrawnInInkAndFilledWhileSelected) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    ASSERT_TRUE(showMobile(dark));
    (void)view.grabWindow();  // lays the bar out where the taps go
    // Per tab: its icon's inked pixels while it is selected and while not.
    int filled[3] = {};
    // A tab is unselected in two of the three rounds below; its later count overwrites the earlier
    // one.
    int outline[3] = {};
    // Each tap a change, whichever tab the home stands on.
    for (const int selected : {1, 0, 2}) {
      tap(QStringLiteral("mobile-tab-%1").arg(selected));
      // The bar's rows are made anew at each change: the old ones go first.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      // The icon is looked up again at each try, since a pointer kept from before the tap could
      // belong to a bar that has been deleted.
      ASSERT_TRUE(until([&] {
        QQuickItem* icon = find(QStringLiteral("mobile-tab-icon-%1").arg(selected));
        return icon && icon->property("filled").toBool();
      })) << selected;
      const QImage shot = view.grabWindow();
      for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(tab);
        QQuickItem* icon = find(QStringLiteral("mobile-tab-icon-%1").arg(tab));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->property("filled").toBool(), tab == selected);
        const QColor ink = icon->property("color").value<QColor>();
        // The scene rectangle is used straight as picture coordinates, which holds while one scene
        // unit is one pixel of the grabbed picture.
        const QRect area = icon->mapRectToScene(QRectF(0, 0, icon->width(), icon->height())).toAlignedRect();
        // The top left corner of the icon's box stands for the bar's own colour, so the drawing
        // has to leave that corner free.
        const QColor ground = shot.pixelColor(area.topLeft());
        QQuickItem* badge = find(QStringLiteral("mobile-tab-badge-%1").arg(tab));
        // Without a visible badge this is an empty rectangle, which contains no point, so no pixel
        // is skipped below.
        const QRect badgeArea = badge && badge->isVisible()
                                    ? badge->mapRectToScene(QRectF(0, 0, badge->width(), badge->height())).toAlignedRect()
                                    : QRect();
        EXPECT_GT(std::abs(ground.lightness() - ink.lightness()), 60) << "the ink stands out from the bar";
        for (int y = area.top(); y <= area.bottom(); ++y) {
          for (int x = area.left(); x <= area.right(); ++x) {
            if (badgeArea.contains(x, y)) continue;  // the unread count's red
            const QColor pixel = shot.pixelColor(x, y);
            // The gap between the strongest and weakest colour channel is small for greys: (90,
            // 96, 104) gives 14 and passes, while a red such as (200, 40, 40) gives 160 and fails.
            const int spread = std::max({pixel.red(), pixel.green(), pixel.blue()}) -
                               std::min({pixel.red(), pixel.green(), pixel.blue()});
            // ASSERT ends the test at the first coloured pixel; an EXPECT would report every one
            // of them.
            ASSERT_LT(spread, 48) << "a coloured pixel at " << x << ", " << y;
          }
        }
        (tab == selected ? filled : outline)[tab] = velaro::testing::inkedPixels(shot, *icon, ink);
      }
      // The call log's tab; its empty page is what carries the handset, so it is measured while
      // this tab is selected.
      if (selected == 1) {
        // The empty call log's badge shows the same handset, in both themes.
        QQuickItem* handset = find("call-log-empty-icon");
        ASSERT_TRUE(handset && handset->isVisible());
        const QColor ink = handset->property("color").value<QColor>();
        const QColor ground = shot.pixelColor(handset->mapToScene({0, 0}).toPoint());
        EXPECT_GT(std::abs(ground.lightness() - ink.lightness()), 40) << "the handset stands out from its badge";
        EXPECT_GT(velaro::testing::inkedPixels(shot, *handset, ink), 60);
        save(QStringLiteral("mobile-tab-icons"), dark);
      }
    }
    for (int tab = 0; tab < 3; ++tab) {
      SCOPED_TRACE(tab);
      EXPECT_GT(outline[tab], 20) << "the outline is drawn";
      // Half as much ink again is asked for, in whole numbers: an outline of 41 pixels gives 123 /
      // 2 = 61, so the filled icon needs at least 62.
      EXPECT_GT(filled[tab], outline[tab] * 3 / 2) << "the selected icon is filled";
    }
    // The identity button's logo: a filled bubble on the button's colour.
    QQuickItem* logo = find("identity-logo", find("home-identity"));
    ASSERT_NE(logo, nullptr);
    // A fresh picture, as the one above went out of scope with its round.
    const QImage shot = view.grabWindow();
    const QObject& theme = AppTheme::of(engine);
    // Both theme colours are counted inside the logo's box. A box filled with one colour alone
    // would pass one of the two checks and fail the other.
    EXPECT_GT(velaro::testing::inkedPixels(shot, *logo, theme.property("onPrimary").value<QColor>()), 150);
    EXPECT_GT(velaro::testing::inkedPixels(shot, *logo, theme.property("primary").value<QColor>()), 150)
        << "the button's colour shows round the bubble";
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
