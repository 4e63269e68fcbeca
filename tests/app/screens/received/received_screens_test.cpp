// Renders the home's links and notes columns at 1100 x 720 and the phone's
// pages of both at 390 x 844, light and dark, with items and empty; the
// PNGs land in the build folder (screens/).
#include <gtest/gtest.h>

#include <QTest>

#include "app/media/test_image.h"
#include "home_screen.h"
#include "received_test_fixture.h"
#include "screens/chat/chat_page_hooks.h"
#include "support/log_capture.h"
#include "support/spin_until.h"
#include "ui/hold_gesture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class ReceivedScreens : public ReceivedSharesTest, protected HomeScreen {
 protected:
  explicit ReceivedScreens(int width = 1100, int height = 720) : HomeScreen(width, height) {}
  // Empties the page stack while the state and the screen still exist: this body runs before the
  // destructors of both bases.
  ~ReceivedScreens() override { mobilePages().clear(); }

  // Message times are set back from the fixture's clock, so the age of each item is the same in
  // every run.
  qint64 ago(qint64 ms) const { return clock_.nowMs() - ms; }
  // Fills both chats so that each kind of row appears: a plain link, a broadcast one, and one from
  // a group, then notes with a wide thumbnail, a tall one and none. By time the links run l3, l2,
  // l1 and the notes n3, n2, n1. The group messages carry a sender because their rows name one.
  void stage() {
    chat()->messages() = {
        linkMessage("l1", ago(3 * 86'400'000), "https://www.example.org/articles/2026/hiking-routes-in-autumn"),
        changed(linkMessage("l2", ago(3'600'000), "https://news.example.com/today"),
                [](models::Message::Fields& f) { f.notice = QStringLiteral("n1"); }),
        noteMessage("n1", ago(2 * 86'400'000), QStringLiteral("周末计划.snote"), imageOf(120, 90, "JPG")),
        noteMessage("n2", ago(600'000), QStringLiteral("露营装备清单.snote"), QByteArray()),
    };
    group()->messages() = {
        changed(linkMessage("l3", ago(300'000), "https://maps.example.net/route?id=42"),
                [this](models::Message::Fields& f) { f.from = amy_->sid; }),
        changed(noteMessage("n3", ago(120'000), QStringLiteral("路线笔记.snote"), imageOf(90, 120, "JPG")),
                [this](models::Message::Fields& f) { f.from = peer_->sid; }),
    };
    state().notifyListeners();
  }
  void attach() {
    root.attach(state(), ui);
    root.setClock(clock_);
  }
  // Shows the home afresh in the given theme and selects a section through the model's
  // meta-object. invokeMethod returns false when no such method exists, so a renamed one fails
  // here instead of leaving the wrong column in the picture. Null means that the home could not be
  // shown.
  QObject* homeAt(bool dark, const QString& section) {
    QObject* shown = showHome(dark);
    if (!shown) return nullptr;
    QObject* model = shown->property("model").value<QObject*>();
    EXPECT_TRUE(QMetaObject::invokeMethod(model, "select", Q_ARG(QString, section)));
    QCoreApplication::processEvents();
    return shown;
  }
  // The mobile root at the page of the key, with the dialogs above it.
  QObject* mobileAt(bool dark, const QStringList& key) {
    // Pages pushed by an earlier call would otherwise still lie on the new root, for instance the
    // links page of the light round under the dark one.
    mobilePages().clear();
    QObject* item = showMobileRoot(dark);
    if (!item) return nullptr;
    // An empty key leaves the root where it starts, for tests that go on by clicking.
    if (!key.isEmpty()) {
      QObject* home = item->property("homeModel").value<QObject*>()->property("home").value<QObject*>();
      EXPECT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, key)));
    }
    QCoreApplication::processEvents();
    return item;
  }
  // Empties the lists under the screen that is already showing, without building it again, so the
  // empty text has to appear by itself.
  void clearAll() {
    chat()->messages().clear();
    group()->messages().clear();
    state().notifyListeners();
    QCoreApplication::processEvents();
  }
};

TEST_F(ReceivedScreens, TheHomesLinksAndNotesColumns) {
  stage();
  attach();
  for (const bool dark : {false, true}) {
    ASSERT_NE(homeAt(dark, "links"), nullptr);
    ASSERT_NE(find("received-links"), nullptr);
    ASSERT_NE(find("received-row-l3"), nullptr);
    // The second line of a link row is the full address. A note has no address, which is why the
    // same line is hidden for n2 below.
    EXPECT_EQ(find("row-detail", find("received-row-l3"))->property("text"), "https://maps.example.net/route?id=42");
    EXPECT_FALSE(find("received-empty")->isVisible());
    save(QStringLiteral("home-received-links"), dark);

    ASSERT_NE(homeAt(dark, "notes"), nullptr);
    ASSERT_NE(find("received-notes"), nullptr);
    EXPECT_FALSE(find("received-note-icon", find("received-row-n3"))->isVisible()) << "its thumbnail shows";
    EXPECT_TRUE(find("received-note-icon", find("received-row-n2"))->isVisible()) << "no thumbnail: the icon";
    EXPECT_FALSE(find("row-detail", find("received-row-n2"))->isVisible());
    save(QStringLiteral("home-received-notes"), dark);
  }
  // The loop ended with the dark notes column on screen, so that is what turns empty and is saved
  // as dark.
  clearAll();
  EXPECT_TRUE(find("received-empty")->isVisible());
  save(QStringLiteral("home-received-notes-empty"), true);
}

class PhoneReceivedScreens : public ReceivedScreens {
 protected:
  PhoneReceivedScreens() : ReceivedScreens(390, 844) {}
};

TEST_F(PhoneReceivedScreens, TheContactsTabOpensThePagesOfLinksAndNotes) {
  stage();
  attach();
  // Made before the first page is built, so that warnings given while the pages load and lay out
  // are caught as well.
  const velaro::testing::LogCapture log;
  for (const bool dark : {false, true}) {
    QObject* mobile = mobileAt(dark, {});
    ASSERT_NE(mobile, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(mobile->property("homeModel").value<QObject*>(), "select", Q_ARG(int, 0)));
    QCoreApplication::processEvents();
    QQuickItem* entry = find("mobile-received-links-entry");
    ASSERT_NE(entry, nullptr);
    // A real click in the middle of the entry, mapped to the window, also shows that nothing lies
    // over it and that it leads to the page.
    QTest::mouseClick(&view, Qt::LeftButton, {}, entry->mapToScene({entry->width() / 2, entry->height() / 2}).toPoint());
    QCoreApplication::processEvents();
    ASSERT_NE(find("mobile-received-links"), nullptr) << "the links page is pushed";
    // The list makes its rows when the window next lays out, which a busy
    // machine may not have done within one pass of the events.
    velaro::testing::spinUntil([&] { return find("received-row-l1") != nullptr; });
    save(QStringLiteral("mobile-received-links"), dark);

    // The notes page is opened by its key instead of a click; the call also clears the links page
    // pushed above.
    ASSERT_NE(mobileAt(dark, {"received-notes"}), nullptr);
    ASSERT_NE(find("mobile-received-notes"), nullptr);
    velaro::testing::spinUntil([&] { return find("received-row-n1") != nullptr; });
    EXPECT_FALSE(find("received-empty")->isVisible());
    save(QStringLiteral("mobile-received-notes"), dark);
  }
  // The dark notes page is still up from the last round and empties in place.
  clearAll();
  EXPECT_TRUE(find("received-empty")->isVisible());
  save(QStringLiteral("mobile-received-notes-empty"), true);
  const QStringList loops = log.lines().filter(QStringLiteral("Binding loop"));
  EXPECT_TRUE(loops.isEmpty()) << "a row cut narrower than its address does not feed its own width: "
                               << loops.join(QLatin1Char('\n')).toStdString();
}

// A row held half a second offers its forward on the page stack.
TEST_F(PhoneReceivedScreens, AHeldRowOffersItsForward) {
  stage();
  attach();
  ASSERT_NE(mobileAt(false, {"received-links"}), nullptr);
  velaro::testing::spinUntil([&] { return find("received-row-l1") != nullptr; });
  QQuickItem* row = find("received-row-l1");
  const QPoint at = row->mapToScene({row->width() / 2, row->height() / 2}).toPoint();
  // The number of pages before the press is the base for the checks below, which therefore do not
  // depend on how many pages opening the links took.
  const int shown = mobilePages().rowCount();
  QTest::mousePress(&view, Qt::LeftButton, {}, at);
  // The hold is timed by the interface clock, which moves only when told to. One millisecond short
  // of the limit nothing may have opened; the last millisecond brings the sheet while the button
  // is still down.
  uiClock.advance(HoldGesture::kHoldMs - 1);
  EXPECT_EQ(mobilePages().rowCount(), shown);
  uiClock.advance(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(mobilePages().rowCount(), shown + 1) << "the sheet of the held row";
  // Once the hold has fired, the release must not count as a tap on the row, so the number of
  // pages stays the same.
  QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
  QCoreApplication::processEvents();
  EXPECT_EQ(mobilePages().rowCount(), shown + 1) << "lifting the finger keeps it and opens nothing";
}

}  // namespace
}  // namespace velaro::app::testing
