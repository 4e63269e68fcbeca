// Renders the mobile presentation at 390 x 844 offscreen, light and dark:
// the home's three tabs and a conversation; the PNGs land in the build
// folder (screens/).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string_view>

#include "app/support/scripted_camera.h"
#include "app/support/site_pages.h"
#include "chat_builders.h"
#include "home_screen.h"
#include "host/qml_complaints.h"
#include "l10n/localisation.h"
#include "mobile/forward/forward_page_model.h"
#include "mobile/mobile_home_model.h"
#include "mobile/pickers/contact_pick_model.h"
#include "runtime/pending.h"
#include "screens/bubble/message_menu_model.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/chat/new_chat_flows.h"
#include "screens/composer/window_chat_sheets.h"
#include "support/inked_pixels.h"
#include "support/log_capture.h"
#include "support/png_bytes.h"
#include "support/qt_await.h"
#include "ui/hold_gesture.h"

// After the bubble's headers, whose BubbleTap::openPin would shadow the binding.
#include "bindings/messaging.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// The item lies across the box, none of it out at either side.
void expectAcross(QQuickItem* box, QQuickItem* item) {
  // A fatal assertion returns from this helper alone. The calling test is marked failed but runs
  // on, so nothing after the call may rely on the items being there.
  ASSERT_NE(box, nullptr);
  ASSERT_NE(item, nullptr);
  // The item's own rectangle is carried into the box's coordinates, so however deeply it is
  // nested, 0 and the box's width are the two edges. In a box 200 wide, an item 180 wide at x 10
  // gives 10 and 190 and passes; at x 30 it gives 210 and fails. Height plays no part.
  const QRectF inBox = item->mapRectToItem(box, QRectF(0, 0, item->width(), item->height()));
  EXPECT_GE(inBox.left(), 0);
  EXPECT_LE(inBox.right(), box->width());
}

// Whether the item's area of the picture holds strokes: pixels clearly
// unlike the area's corner, its background.
bool inked(const QImage& window, QQuickItem* item) {
  // A missing item counts as unmarked, so the result of a find can be passed straight in and shows
  // up as a failed expectation in the caller instead of a crash.
  if (!item) return false;
  const QImage part = window.copy(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect());
  if (part.isNull()) return false;
  // The top left pixel of the cut-out is taken as the background, so the item must leave that
  // corner free of strokes.
  const QColor ground = part.pixelColor(0, 0);
  for (int y = 0; y < part.height(); ++y) {
    for (int x = 0; x < part.width(); ++x) {
      const QColor pixel = part.pixelColor(x, y);
      // The value of a colour is its largest channel, from 0 to 255. On a background of 250 a
      // stroke at 180 differs by 70 and counts, while a soft edge at 200 differs by 50 and does
      // not. One such pixel is enough.
      if (std::abs(pixel.value() - ground.value()) > 60) return true;
    }
  }
  return false;
}

// Tests fill the account first, through receive or by writing to the models, then call showMobile,
// which builds the phone's home over that state. From there they act as a user does, with tap,
// openPeer and key clicks, and read the outcome from item names, the page stack and the models.
// Many repeat this in both themes, and those end each round in a state the next can start from.
class MobileScreens : public DesktopChatTest, protected HomeScreen {
 protected:
  MobileScreens() : HomeScreen(390, 844) {}

  // The mobile root in the theme over the test's state; its home's model.
  // With dialogs, the UI host's dialogs and sheets show above it.
  QObject* showMobile(bool dark, bool withDialogs = false) {
    // Skipped once the root holds a state, so a second call for the other theme rebuilds the view
    // and keeps the messages, settings and clock of the first. The identity and account are
    // entered before the attach, so the root starts with a current account.
    if (!root.state()) {
      state().enterMaster(identity_);
      state().switchTo(account_);
      root.attach(state(), ui);
      root.setClock(clock_);
      root.setOutbox(outbox_);
    }
    QQmlComponent component(&engine);
    // Two documents serve the tests. The plain one has MobileRoot as its root. The other wraps it
    // in an Item with the dialog layer and snack bar declared after it, and later siblings are
    // drawn above earlier ones. The wrapper takes the two required page properties and passes them
    // on, and repeats homeModel so that the lookup below works for either root.
    component.setData(withDialogs ? "import QtQuick\nimport Sorvani.App\nItem {\n"
                                    "  required property ScreenPages screenPages\n"
                                    "  required property MobilePages mobilePages\n"
                                    "  readonly property QtObject homeModel: mobile.homeModel\n"
                                    "  MobileRoot { id: mobile; anchors.fill: parent;"
                                    " screenPages: parent.screenPages; mobilePages: parent.mobilePages;"
                                    " dialogView: Component { DialogView {} } }\n"
                                    "  DialogLayer { anchors.fill: parent }\n  SnackBar {}\n}\n"
                                  : "import QtQuick\nimport Sorvani.App\nMobileRoot { dialogView: Component { DialogView {} } }\n",
                      QUrl());
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    // The expectation above records the error but does not stop anything, so the null return is
    // what tells the caller, whose ASSERT_NE then ends the test.
    if (!component.isReady()) return nullptr;
    // The theme is set before the item is created, so the bindings are evaluated in the right
    // colours from the start and the picture shows no mixture of both.
    AppTheme::of(engine).setDark(dark);
    // Required properties must have their values at creation, so they are handed over here and not
    // set on the finished item.
    QObject* item = component.createWithInitialProperties(rootForPhone());
    EXPECT_NE(item, nullptr) << component.errorString().toStdString();
    if (!item) return nullptr;
    view.setContent(QUrl(), &component, item);  // the previous theme's home goes
    view.show();
    // Lets the events queued by showing the window run before the caller looks for items.
    QCoreApplication::processEvents();
    home_ = item->property("homeModel").value<QObject*>();
    return home_;
  }
  // The page stack of the module the home's code lives in.
  MobilePageStack& pages() { return *static_cast<MobilePageStack*>(home_->property("pages").value<QObject*>()); }
  QString textOf(const QString& objectName, QQuickItem* from = nullptr) {
    // A missing item fails the test but yields an empty text, so the remaining checks still run.
    // Passing a row as the starting point matters where the same object name occurs in several
    // rows, as with the names inside messages.
    QQuickItem* item = find(objectName, from);
    EXPECT_NE(item, nullptr) << objectName.toStdString();
    return item ? item->property("text").toString() : QString();
  }

  // Pop-ups lie in the window's overlay, beside the root item.
  void tap(const QString& objectName) {
    (void)view.grabWindow();  // lays out what the last step made, so the item sits where it is drawn
    // The search starts at the window's content item, one level above the root, which is why
    // pop-ups are found as well as the page's own items.
    QQuickItem* item = find(objectName, view.contentItem());
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    // The click goes to the item's middle in window coordinates and reaches whatever lies on top
    // there. Tests that need another spot, such as a row's left part or a button scoped to one
    // row, compute the point themselves.
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
  }
  // Opens the conversation with the peer from its row.
  void openPeer() {
    // A row's name is made of the friend's id and the thread, joined by a dash. The plain
    // conversation has an empty thread, hence the dash at the end; the notice thread B1 of Amy is
    // chat-row-chat-S-amy-B1.
    QQuickItem* row = find("chat-row-chat-S-peer-");
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(&view, Qt::LeftButton, {}, row->mapToScene({60, 30}).toPoint());
    // No time passes, but work that is due gets its turn. The page is looked up right after it
    // without waiting, so it must be open by the end of this step.
    clock_.advance(0);
    ASSERT_NE(find("mobile-chat-screen"), nullptr);
  }
  bool shows(const QString& objectName) {
    // True for an item that exists and can be seen, its ancestors included. A hidden item and a
    // missing one both give false, so tests that need the item to be gone compare the find with
    // nullptr instead.
    QQuickItem* item = find(objectName, view.contentItem());
    return item && item->isVisible();
  }
  // The QML errors and warnings the log holds, a line each.
  static std::string complaintsIn(const velaro::testing::LogCapture& log) {
    // The lines left after the filter are joined into one string, so comparing it with an empty
    // one prints the complaints themselves when a test fails.
    return velaro::testing::qmlComplaints(log.lines().join('\n')).join('\n').toStdString();
  }

  // The home model of the view shown last. It is null until showMobile has run and is replaced by
  // each later call; pages() reads through it without a check, so showMobile has to come first.
  QObject* home_ = nullptr;
};

// Three messages in three threads of the current account are set against unread ones in a second
// account, to tell the tab's number apart from the mark on the identity button. Both themes then
// walk through the messages, contacts and calls tabs.
TEST_F(MobileScreens, TheHomesThreeTabs) {
  receive(peer_, 1, "你好！明天下午三点见 😊");
  receive(amy_, 2, "通知的回复", "B1");
  receive(amy_, 3, "Amy 的消息 ❤️ 😂 👍");
  const AccountPtr other = addAccount(*identity_, "u-other");
  // The count is written straight into the other account's conversation. It must light the mark on
  // the identity button without being added to the tab's number.
  state().conversationWith(other, addFriend(*other, "S-other-friend"))->unread = 2;
  for (const bool dark : {false, true}) {
    QObject* home = showMobile(dark);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(find("mobile-messages-tab"), nullptr);
    EXPECT_TRUE(find("mobile-messages-tab")->isVisible()) << "the messages tab shows first";
    // One message each from Bob, from Amy's notice thread and from Amy's own thread make 3. With
    // the other account's 2 counted as well it would read 5.
    EXPECT_EQ(textOf("mobile-tab-badge-text-2"), "3");
    EXPECT_TRUE(find("identity-other-unread", find("home-identity"))->isVisible()) << "another account has unread messages";
    ASSERT_NE(find("chat-row-chat-S-amy-B1"), nullptr) << "the notice thread has a row of its own";
    EXPECT_TRUE(find("chat-row-tag", find("chat-row-chat-S-amy-B1"))->isVisible());
    save(QStringLiteral("mobile-home-messages"), dark);

    // The tabs are numbered from the start: 0 the contacts, 1 the calls and 2 the messages, whose
    // badge was read above. The fixed point 20 by 20 lies inside the tab, so no layout step is
    // needed first.
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("mobile-tab-0")->mapToScene({20, 20}).toPoint());
    EXPECT_TRUE(find("mobile-contacts-tab")->isVisible());
    EXPECT_FALSE(find("mobile-messages-tab")->isVisible());
    save(QStringLiteral("mobile-home-contacts"), dark);
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("mobile-tab-1")->mapToScene({20, 20}).toPoint());
    EXPECT_TRUE(find("mobile-calls-tab")->isVisible());
    save(QStringLiteral("mobile-home-calls"), dark);
  }
}

// Follows one conversation from its row to the page, through typing and sending, and back to the
// home, in both themes. The second round repeats it over the state the first one left, including
// the message it sent.
TEST_F(MobileScreens, ARowOpensTheConversationWhoseComposerSendsAndBackReturnsHome) {
  peer_->peerFkPub = QByteArray(32, 'k');
  peer_->demo = true;  // sends stay local: no relay here
  // The key and the demo mark are both set before this one announcement, so whoever listens sees
  // the friend with the two changes together.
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
    // The home itself is not counted by the stack: the depth is 0 on the home, 1 with the chat
    // open, and 0 again after Back.
    ASSERT_EQ(pages().depth(), 1) << "the row goes through the chat page hook";
    clock_.advance(0);
    ASSERT_NE(find("mobile-chat-screen"), nullptr);
    EXPECT_EQ(textOf("mobile-bar-title"), "Bob");
    ASSERT_NE(find("message-" + idOf(3)), nullptr);
    EXPECT_NE(find("row-avatar", find("message-" + idOf(3))), nullptr) << "incoming rows carry the friend's avatar";
    // Three messages came in before the page opened. Nothing marks them read by hand, so the zero
    // is the work of the page being shown.
    EXPECT_EQ(chat()->unread, 0) << "the open thread is read";
    save(QStringLiteral("mobile-chat"), dark);

    QQuickItem* field = find("composer-field");
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(&view, Qt::LeftButton, {}, field->mapToScene({10, 10}).toPoint());
    // Key clicks go to the window's focused item, which is why the field is clicked first.
    for (const char key : std::string_view("see you")) QTest::keyClick(&view, key);
    EXPECT_NE(find("composer-send"), nullptr) << "typed text turns the microphone into the send button";
    QTest::keyClick(&view, Qt::Key_Return);
    // After Return the text is the typed words followed by a line break, so the start is compared
    // and not the whole.
    EXPECT_TRUE(field->property("text").toString().startsWith("see you")) << "return adds a line, it does not send";
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("composer-send")->mapToScene({10, 10}).toPoint());
    // Sending runs on after the click, so both the emptied field and the new message are waited
    // for. The message is compared whole: the line break from Return must have been cut off on the
    // way.
    EXPECT_TRUE(until([&] { return field->property("text").toString().isEmpty(); })) << "the send empties the field";
    EXPECT_TRUE(until([&] { return !chat()->messages().isEmpty() && chat()->messages().last().text() == "see you"; }))
        << "the text went out without the new line around it";

    QTest::mouseClick(&view, Qt::LeftButton, {}, find("mobile-back")->mapToScene({10, 10}).toPoint());
    EXPECT_EQ(pages().depth(), 0);
    EXPECT_EQ(find("mobile-chat-screen"), nullptr);
  }
}

// A chat page that lingered after Back would show itself in two ways: it would go on marking
// messages read, and it would leave an entered PIN message open. The test sets up both and looks
// after Back.
TEST_F(MobileScreens, BackFromAChatFreesItsPageSoLaterMessagesCountAsUnreadAndItsPinMessagesCloseAgain) {
  peer_->peerFkPub = QByteArray(32, 'k');
  peer_->markChanged();
  receive(peer_, 1, "hi");
  auto fields = fromFriend(2, {}, clock_.nowMs()).fields();
  // The payload is sealed with the real function and the PIN 1234, so that unlocking it below can
  // truly succeed. The fields of an ordinary message are taken and given this content before it is
  // received.
  fields.sealed = await(sealPin(AppArgs<wire::api::SealPin>{.text = "secret", .media = std::nullopt, .pin = "1234", .hint = "hint"}));
  await(state().receiveMessage(account_, peer_, models::Message(std::move(fields)), false));
  ASSERT_NE(showMobile(false), nullptr);
  openPeer();
  EXPECT_EQ(chat()->unread, 0);
  // A copy is kept because the page will be gone when the message is asked about again. Index 1 is
  // the second message received, the sealed one.
  const models::Message sealed = chat()->messages()[1];
  // This has to succeed for the rest to mean something: a message that was not opened would pass
  // the later check without the page having closed it.
  ASSERT_EQ(await(state().unlockPin(account_, chat(), sealed, "1234")), models::PinResult::ok);

  tap("mobile-back");
  ASSERT_EQ(pages().depth(), 0);
  EXPECT_EQ(find("mobile-chat-screen"), nullptr);
  EXPECT_FALSE(state().isUnlocked(sealed)) << "the PIN message is closed with the page";
  receive(peer_, 3, "later");
  clock_.advance(0);
  // Only the message that came after Back counts. The first two were read while the page was open,
  // and a page still at work would bring this one down to 0 too.
  EXPECT_EQ(chat()->unread, 1) << "the page that went no longer reads the thread";
  QQuickItem* row = find("chat-row-chat-S-peer-");
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(until([&] { return find("chat-row-badge", row)->isVisible(); }));
}

// A page the stack shows is owned by its row: the engine's collector,
// running while another page covers it, takes nothing of it (a page made
// without a parent lost its properties: "Cannot find member data", and its
// bar's actions were gone once it was shown again).
TEST_F(MobileScreens, AChatPageCoveredWhileTheCollectorRunsKeepsItsBarAndProperties) {
  peer_->peerFkPub = QByteArray(32, 'k');
  peer_->markChanged();
  receive(peer_, 1, "hi");
  ASSERT_NE(showMobile(false), nullptr);
  openPeer();
  // The capture starts when the chat is already open, so it holds what covering, collecting and
  // uncovering wrote, not the noise of the start.
  velaro::testing::LogCapture log;
  // Another page is laid over the chat, so the chat stays on the stack while it is out of sight.
  pages().push({QStringLiteral("settings")});
  clock_.advance(0);
  // The collector may only mark an object for deletion, and processEvents on its own does not
  // deliver such deferred deletions here. They are sent by hand in each round, so an object freed
  // in one round can release others in the next.
  for (int i = 0; i < 3; ++i) {
    engine.collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  pages().pop();
  clock_.advance(0);
  ASSERT_TRUE(until([&] { return shows("mobile-chat-screen"); }));
  EXPECT_EQ(textOf("mobile-bar-title"), "Bob");
  EXPECT_TRUE(until([&] { return shows("chat-voice-call"); })) << "the bar's actions are still there";
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains("Cannot find member")) << line.toStdString();
}

// Walks through the composer in one sitting: the panel and its tiles, the burn time, the PIN seal,
// the link question and voice mode. Each sheet is closed again before the next is opened, since
// they all start from the same panel.
TEST_F(MobileScreens, TheComposersPanelSheetsAndVoiceMode) {
  peer_->peerFkPub = QByteArray(32, 'k');
  peer_->demo = true;
  peer_->markChanged();
  receive(peer_, 1, "你好！明天下午三点见 😊");
  // Set before showMobile, so the pages and sheets are made in the phone's form from the
  // beginning.
  root.setPresentation(ApplicationRoot::Mobile);
  for (const bool dark : {false, true}) {
    // The light round leaves the burn time at 30. It is put back to 0 so that the dark round sees
    // the chip appear because of its own choice.
    state().setBurnTtl(*chat(), 0);
    ASSERT_NE(showMobile(dark, true), nullptr);
    openPeer();

    tap("composer-add");
    ASSERT_TRUE(shows("composer-panel"));
    for (const char* tile : {"composer-tile-gallery", "composer-tile-pin", "composer-tile-burn", "composer-tile-file",
                             "composer-tile-link", "composer-tile-contacts", "composer-tile-favorite",
                             "composer-tile-pin-send"}) {
      EXPECT_NE(find(tile), nullptr) << tile;
    }
    save(QStringLiteral("mobile-composer-panel"), dark);

    tap("composer-tile-burn");
    EXPECT_FALSE(shows("composer-panel")) << "a tile closes the panel first";
    // The panel closes within the tap, but the sheet comes later, so its arrival is waited for.
    ASSERT_TRUE(until([&] { return find("burn-sheet") != nullptr; }));
    tap("burn-choice-30");
    save(QStringLiteral("mobile-burn-sheet"), dark);
    tap("burn-done");
    // The choice reaches the conversation when the sheet is confirmed; the chip in the field then
    // follows the conversation's value.
    EXPECT_TRUE(until([&] { return chat()->burnTtl == 30; }));
    EXPECT_TRUE(until([&] { return shows("composer-burn-chip"); }));

    tap("composer-add");
    tap("composer-tile-pin");
    ASSERT_TRUE(until([&] { return find("pin-setup-sheet") != nullptr; }));
    // No field is tapped first: the sheet has to take the keys as soon as it is up, or the four
    // characters would be lost.
    for (const char key : std::string_view("ab12")) QTest::keyClick(&view, key);
    save(QStringLiteral("mobile-pin-sheet"), dark);
    tap("pin-setup-done");
    EXPECT_TRUE(until([&] { return shows("composer-pin-chip"); }));
    save(QStringLiteral("mobile-composer-chips"), dark);

    tap("composer-add");
    tap("composer-tile-link");
    ASSERT_TRUE(until([&] { return find("link-dialog") != nullptr; }));
    EXPECT_TRUE(find("mobile-sheet-handle", find("link-dialog"))->isVisible()) << "the phone's form of the link question";
    save(QStringLiteral("mobile-link-sheet"), dark);
    // The login sheet is visited where the link question offers it. The Escape inside this block
    // closes the login sheet, and the one after the block closes the link question under it.
    if (QQuickItem* advanced = find("link-advanced"); advanced && advanced->isVisible()) {
      tap("link-advanced");
      if (until([&] { return find("link-auth-dialog") != nullptr; })) save(QStringLiteral("mobile-link-login-sheet"), dark);
      QTest::keyClick(&view, Qt::Key_Escape);
    }
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_TRUE(until([&] { return find("link-dialog") == nullptr; }));

    // A short press on the microphone is the switch to voice mode.
    QQuickItem* mic = find("composer-mic");
    ASSERT_NE(mic, nullptr);
    // The point is worked out once before the press and used again for the release, so both land
    // on the same spot even if the press changes the composer.
    const QPoint at = mic->mapToScene({mic->width() / 2, mic->height() / 2}).toPoint();
    QTest::mousePress(&view, Qt::LeftButton, {}, at);
    // A tenth of a second lies between press and release, well short of the half second of a hold.
    clock_.advance(100);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
    ASSERT_TRUE(shows("composer-voice-bar"));
    EXPECT_EQ(textOf("composer-voice-bar-text"), "按住说话，或点一下开始");
    // Voice mode takes the field's place; the keyboard button brings it back with no other step.
    EXPECT_FALSE(shows("composer-field"));
    save(QStringLiteral("mobile-composer-voice"), dark);
    tap("composer-keyboard");
    EXPECT_TRUE(shows("composer-field"));
    tap("mobile-back");
  }
}

// The field's toggle shows what a tap brings: the smileys tab's drawing
// while the keyboard is up, a drawn keyboard while the panel is open.
TEST_F(MobileScreens, TheEmojiToggleDrawsTheSmileyOrTheKeyboard) {
  receive(peer_, 1, "你好");
  root.setPresentation(ApplicationRoot::Mobile);
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    ASSERT_NE(showMobile(dark, true), nullptr);
    openPeer();
    // Read after showMobile, which has just switched the theme, so the colour is that of the round
    // being tested.
    const QColor ink = AppTheme::of(engine).property("onSurfaceVariant").value<QColor>();
    // The order matters: the first entry looks at the composer as it opened, with the panel
    // closed, and the second taps the toggle from there.
    for (const auto& [open, drawing] : {std::pair{false, "smiley"}, std::pair{true, "keyboard"}}) {
      SCOPED_TRACE(drawing);
      if (open) tap("composer-emoji-toggle");
      // While the panel should be closed this holds at once; after the tap it waits for the panel
      // to show. The picture is then taken in the settled state.
      ASSERT_TRUE(until([&] { return shows("composer-emoji-panel") == open; }));
      const QImage shot = view.grabWindow();
      QQuickItem* icon = find("theme-glyph-shape", find("composer-emoji-toggle"));
      ASSERT_NE(icon, nullptr);
      // Name and colour are checked as properties, and the picture afterwards, since an icon can
      // carry the right name and still leave no mark on the screen.
      EXPECT_EQ(icon->property("name").toString(), drawing);
      EXPECT_EQ(icon->property("color").value<QColor>(), ink);
      EXPECT_TRUE(velaro::testing::drawnIcon(shot, icon, 20));
    }
    tap("composer-field");
    EXPECT_TRUE(until([&] { return !shows("composer-emoji-panel"); }));
    tap("mobile-back");
  }
}

// The toggle opens the panel in place of the keyboard; a tap on the field
// brings the keyboard back. The chips in the field take their own taps.
TEST_F(MobileScreens, TheEmojiPanelStaysOpenAndTheFieldsChipsAnswerTaps) {
  receive(peer_, 1, "你好！明天下午三点见 😊");
  root.setPresentation(ApplicationRoot::Mobile);
  ASSERT_NE(showMobile(false, true), nullptr);
  openPeer();
  tap("composer-field");
  // The toggle is tapped while the field has the keys, the case in which a change of focus could
  // close the panel again.
  tap("composer-emoji-toggle");
  EXPECT_TRUE(until([&] { return shows("composer-emoji-panel"); }));
  // Gives focus changes that are still due their turn. The check is then repeated, because a panel
  // that opens and shuts at once would have passed the first one.
  clock_.advance(0);
  EXPECT_TRUE(shows("composer-emoji-panel")) << "the focus the toggle gives the field keeps it open";
  EXPECT_TRUE(find("composer-field")->hasActiveFocus());
  tap("composer-field");
  EXPECT_TRUE(until([&] { return !shows("composer-emoji-panel"); }));

  // The burn time is set through the state, not the sheet, so the chip has to appear from the
  // change of the conversation alone.
  state().setBurnTtl(*chat(), 30);
  ASSERT_TRUE(until([&] { return shows("composer-burn-chip"); }));
  tap("composer-burn-chip");
  EXPECT_TRUE(until([&] { return find("burn-sheet") != nullptr; })) << "the chip opens the burn times";
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_TRUE(until([&] { return find("burn-sheet") == nullptr; }));

  tap("composer-add");
  tap("composer-tile-pin");
  ASSERT_TRUE(until([&] { return find("pin-setup-sheet") != nullptr; }));
  for (const char key : std::string_view("ab12")) QTest::keyClick(&view, key);
  tap("pin-setup-done");
  ASSERT_TRUE(until([&] { return shows("composer-pin-chip"); }));
  tap("composer-pin-chip");
  // Tapping the chip opens the same sheet that set the seal, this time without going through the
  // panel.
  EXPECT_TRUE(until([&] { return find("pin-setup-sheet") != nullptr; })) << "the chip edits the seal";
  state().setBurnTtl(*chat(), 0);
}

// A note arrives as a file with the note type. The conversation has to show it as a card with a
// title, not as a plain file, and a tap has to ask for it to be opened.
TEST_F(MobileScreens, AReceivedNoteShowsItsCardAndATapOpensIt) {
  MediaInfo note;
  note.kind = QStringLiteral("file");
  note.url = QStringLiteral("blob-note");
  // The card's title is the file name without its ending, so this one has to show as 周末计划.
  note.name = QStringLiteral("周末计划.snote");
  note.mime = QStringLiteral("application/vnd.sorvani.note");
  // The clock moves on a second before the message is stamped with its time.
  clock_.advance(1000);
  models::Message message(models::Message::Fields{
      .id = idOf(1), .at = models::timeFromMilliseconds(clock_.nowMs()), .text = {}, .media = note});
  await(state().receiveMessage(account_, peer_, message, false));
  root.setPresentation(ApplicationRoot::Mobile);
  ASSERT_NE(showMobile(false, true), nullptr);
  openPeer();
  QQuickItem* row = find("message-" + idOf(1));
  ASSERT_NE(row, nullptr);
  QQuickItem* title = find("note-title", row);
  ASSERT_NE(title, nullptr) << "the note's card";
  EXPECT_TRUE(title->isVisible());
  EXPECT_EQ(title->property("text").toString(), "周末计划");
  save(QStringLiteral("mobile-note-bubble"), false);
  // The row hands out its bubble's model, so the request to open can be caught where it is made,
  // without a page for the note.
  auto* bubble = row->property("bubble").value<MessageBubbleModel*>();
  ASSERT_NE(bubble, nullptr);
  // The spy has to exist before the tap, since it records only what is emitted after it was made.
  // One tap must give exactly one request.
  QSignalSpy opened(bubble, &MessageBubbleModel::openNoteRequested);
  tap("bubble-note");
  EXPECT_EQ(opened.count(), 1);
}

// A title longer than the card's room ends in an ellipsis inside the bubble.
TEST_F(MobileScreens, ANotesLongTitleEndsInAnEllipsisInsideItsBubble) {
  MediaInfo note;
  note.kind = QStringLiteral("file");
  note.url = QStringLiteral("blob-note");
  // Long words without a short form: the name is far wider than a bubble on a window of 390 can
  // hold.
  note.name = QStringLiteral("Wochenendeinkaufsliste fuer den Campingausflug.snote");
  note.mime = QStringLiteral("application/vnd.sorvani.note");
  clock_.advance(1000);
  await(state().receiveMessage(
      account_, peer_,
      models::Message(models::Message::Fields{
          .id = idOf(1), .at = models::timeFromMilliseconds(clock_.nowMs()), .text = {}, .media = note}),
      false));
  root.setPresentation(ApplicationRoot::Mobile);
  ASSERT_NE(showMobile(false, true), nullptr);
  openPeer();
  (void)view.grabWindow();
  QQuickItem* row = find("message-" + idOf(1));
  ASSERT_NE(row, nullptr);
  QQuickItem* title = find("note-title", row);
  ASSERT_NE(title, nullptr);
  // Should either item be missing, the helper reports it, so the finds can be passed on unchecked.
  expectAcross(find("bubble-box", row), title);
  // Lying inside the box is not enough, for a title could also fit by wrapping. The Text item sets
  // this when it had to cut its text, and it does so in layout, which the grab above has brought
  // about.
  EXPECT_TRUE(title->property("truncated").toBool());
  save(QStringLiteral("mobile-note-bubble-long"), false);
}

// The map has a size of its own, so the risk is that it runs past the bubble at a side. The place
// carries both a name and an address, and the message has no other text.
TEST_F(MobileScreens, ALocationsMapStaysInsideItsBubble) {
  clock_.advance(1000);
  models::Message::Fields fields{.id = idOf(1), .at = models::timeFromMilliseconds(clock_.nowMs()), .text = {}};
  fields.location = LocationInfo{.lat = 31.24, .lng = 121.49, .name = "外滩", .addr = "上海市黄浦区中山东一路"};
  await(state().receiveMessage(account_, peer_, models::Message(fields), false));
  root.setPresentation(ApplicationRoot::Mobile);
  ASSERT_NE(showMobile(false, true), nullptr);
  openPeer();
  QQuickItem* row = find("message-" + idOf(1));
  ASSERT_NE(row, nullptr);
  expectAcross(find("bubble-box", row), find("location-thumb", row));
  save(QStringLiteral("mobile-location-bubble"), false);
}

// A page covered by another and shown again keeps its bar's actions.
TEST_F(MobileScreens, APageShownAgainKeepsItsBarActions) {
  ASSERT_NE(showMobile(false, true), nullptr);
  // Favourites bring their own action to the bar. The requests page is then laid over them, which
  // hides the action without removing its page.
  pages().push({QStringLiteral("favorites")});
  ASSERT_TRUE(until([&] { return shows("favorites-new-note"); }));
  pages().push({QStringLiteral("requests")});
  ASSERT_TRUE(until([&] { return !shows("favorites-new-note"); }));
  pages().pop();
  EXPECT_TRUE(until([&] { return shows("favorites-new-note"); }));
  // The pill is reached by walking up two parents from the button. The name check that follows
  // guards the walk: if the nesting changes, it fails there instead of measuring some other item.
  QQuickItem* pill = find("favorites-new-note")->parentItem()->parentItem();
  EXPECT_EQ(pill->objectName(), "mobile-bar-actions");
  // The button being visible does not show that the pill has room for it, so the width is looked
  // at too.
  EXPECT_GT(pill->width(), 0) << "the pill around the actions";
}

// In English and German the PIN message's line is longer than the bubble
// may be: it wraps inside it.
TEST_F(MobileScreens, APinMessagesLongLineWrapsInsideItsBubble) {
  clock_.advance(1000);
  models::Message::Fields fields{.id = idOf(1), .at = models::timeFromMilliseconds(clock_.nowMs()), .text = {}};
  // The bytes are no real sealed content. The message is not opened here, and having some is
  // enough to make it a PIN message.
  fields.sealed = QByteArray("sealed");
  await(state().receiveMessage(account_, peer_, models::Message(fields), false));
  root.setPresentation(ApplicationRoot::Mobile);
  for (const Lang lang : {Lang::en, Lang::de}) {
    // The language is changed before the page is built, so its texts are made in it from the
    // start.
    setCurrentLang(lang);
    ASSERT_NE(showMobile(false, true), nullptr);
    openPeer();
    QQuickItem* row = find("message-" + idOf(1));
    ASSERT_NE(row, nullptr);
    QQuickItem* line = find("marked-text", row);
    ASSERT_NE(line, nullptr);
    // Makes sure the translation is in use. With the short Chinese line left in place, the width
    // checks below would pass without testing anything.
    EXPECT_NE(line->property("text").toString(), "带 PIN 码的消息，点击输入");
    const QRectF onPage = line->mapRectToScene(QRectF(0, 0, line->width(), line->height()));
    // Two limits are checked, the window's right edge and the bubble's width. The language's
    // number is printed with a failure, as both languages share these lines.
    EXPECT_LE(onPage.right(), view.width()) << static_cast<int>(lang);
    EXPECT_LE(line->width(), find("bubble-box", row)->width()) << static_cast<int>(lang);
    save(QStringLiteral("mobile-pin-bubble-") + langCode(lang), false);
    tap("mobile-back");
  }
  // The language belongs to the whole program and not to this test, and other tests compare
  // Chinese texts, so it is put back.
  setCurrentLang(Lang::hans);
}

// Opens the actions of a received message in both themes and closes them with Escape, which must
// take the sheet alone and leave the chat open for Back.
TEST_F(MobileScreens, AHeldMessageOpensThePhonesActionsSheet) {
  receive(peer_, 1, "你好！明天下午三点见 😊");
  root.setPresentation(ApplicationRoot::Mobile);
  for (const bool dark : {false, true}) {
    ASSERT_NE(showMobile(dark, true), nullptr);
    openPeer();
    QQuickItem* row = find("message-" + idOf(1));
    ASSERT_NE(row, nullptr);
    // A right click on the bubble stands for the hold, as on the row.
    QQuickItem* avatar = find("row-avatar", row);
    ASSERT_NE(avatar, nullptr);
    // The bubble starts beside the avatar, so a point 40 px past the avatar's width, at half its
    // height, lies on the bubble and not on the picture of the friend.
    const QPointF bubble = avatar->mapToScene({avatar->width() + 40, avatar->height() / 2});
    QTest::mouseClick(&view, Qt::RightButton, {}, bubble.toPoint());
    ASSERT_TRUE(until([&] { return find("message-action-bar") != nullptr; }));
    EXPECT_NE(find("react-👍"), nullptr) << "the quick reactions come above the entries";
    EXPECT_NE(find("message-menu-entry-0"), nullptr);
    // Fades and holds run on the UI's clock, separate from the one that stamps messages. Moving it
    // by the full fade time makes the picture show the bar at full strength.
    uiClock.advance(MessageMenuModel::kFadeMs);  // faded in
    save(QStringLiteral("mobile-message-actions"), dark);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_TRUE(until([&] { return find("message-action-bar") == nullptr; }));
    tap("mobile-back");
  }
}

// Held by a finger in the UI's time: a chat row's menu and a bubble's
// actions show at half a second, while the finger is still down, and
// lifting it then is no tap; a shorter press is the row's tap.
TEST_F(MobileScreens, ARowAndABubbleHeldHalfASecondOpenTheirMenus) {
  receive(peer_, 1, "你好！明天下午三点见 😊");
  root.setPresentation(ApplicationRoot::Mobile);
  ASSERT_NE(showMobile(false, true), nullptr);
  const auto onItem = [&](QQuickItem* item, QPointF at) { return item->mapToScene(at).toPoint(); };
  QQuickItem* row = find("chat-row-chat-S-peer-");
  ASSERT_NE(row, nullptr);
  // The place to press is a function so that it is worked out in its turn: the bubble's entry
  // first opens the chat, which must not happen before the row has been tried on the home.
  const struct {
    const char* what;
    std::function<QPoint()> where;
    const char* shown;
  } holds[] = {
      {"the chat row", [&] { return onItem(row, {60, 30}); }, "desktop-menu"},
      {"the bubble",
       [&] {
         openPeer();
         QQuickItem* avatar = find("row-avatar", find("message-" + idOf(1)));
         // The lambda returns a point, and a fatal assertion cannot stand in a function that
         // returns a value. A null point carries the failure out, and the loop asserts on it.
         return avatar ? onItem(avatar, {avatar->width() + 40, avatar->height() / 2}) : QPoint();
       },
       "message-action-bar"},
  };
  for (const auto& held : holds) {
    SCOPED_TRACE(held.what);
    const QPoint at = held.where();
    ASSERT_FALSE(at.isNull());
    QTest::mousePress(&view, Qt::LeftButton, {}, at);
    // One millisecond short of the hold, then one more: together the two steps pin the moment the
    // menu opens, and not merely that it opens some time later.
    uiClock.advance(HoldGesture::kHoldMs - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(find(held.shown), nullptr) << "not before half a second";
    uiClock.advance(1);
    EXPECT_TRUE(until([&] { return find(held.shown) != nullptr; })) << "while the finger is down";
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
    // If lifting the finger were taken for a tap as well, its effect would come now, before the
    // checks that follow.
    clock_.advance(0);
    uiClock.advance(MessageMenuModel::kFadeMs);
    EXPECT_NE(find(held.shown), nullptr) << "lifting the finger closes nothing";
    // The chat that the bubble's entry opened itself is the one page expected there. For the row
    // the stack must be empty, or the hold would also have opened the conversation.
    EXPECT_EQ(pages().keys().size(), std::string_view(held.what) == "the bubble" ? 1 : 0) << "and opens nothing";
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_TRUE(until([&] { return find(held.shown) == nullptr; }));
  }

  tap("mobile-back");
  ASSERT_TRUE(until([&] { return find("mobile-chat-screen") == nullptr; }));
  // The row is looked up again after the return from the chat, so the press goes to the row now on
  // the screen.
  row = find("chat-row-chat-S-peer-");
  ASSERT_NE(row, nullptr);
  QTest::mousePress(&view, Qt::LeftButton, {}, onItem(row, {60, 30}));
  // Released a millisecond before the hold would start, which is the longest press that still has
  // to count as a tap.
  uiClock.advance(HoldGesture::kHoldMs - 1);
  QTest::mouseRelease(&view, Qt::LeftButton, {}, onItem(row, {60, 30}));
  clock_.advance(0);
  EXPECT_NE(find("mobile-chat-screen"), nullptr) << "a shorter press opens the chat";
  EXPECT_EQ(find("desktop-menu"), nullptr);
}

// The held message's bar fades in over 120 ms. The window changing in its
// first 400 ms (its own coming, the keyboard going down) keeps it; a later
// change closes it with nothing. Its actions have their drawn icons where
// they have one, the others their glyphs.
TEST_F(MobileScreens, TheHeldMessagesBarFadesInAndALaterWindowChangeClosesIt) {
  receive(peer_, 1, "你好！明天下午三点见 😊");
  root.setPresentation(ApplicationRoot::Mobile);
  ASSERT_NE(showMobile(false, true), nullptr);
  openPeer();
  QQuickItem* avatar = find("row-avatar", find("message-" + idOf(1)));
  ASSERT_NE(avatar, nullptr);
  // A right click stands for the hold, so no time has passed on the UI's clock when the bar
  // appears and the fade can be followed from its very start.
  QTest::mouseClick(&view, Qt::RightButton, {}, avatar->mapToScene({avatar->width() + 40, avatar->height() / 2}).toPoint());
  ASSERT_TRUE(until([&] { return find("message-action-bar") != nullptr; }));
  QQuickItem* bar = find("message-action-bar");
  EXPECT_EQ(bar->opacity(), 0) << "it comes clear";
  uiClock.advance(64);
  // After 64 of 120 ms the even share is about 0.53. The tolerance of 0.15 accepts 0.38 to 0.68,
  // which leaves room for a curve or for steps between frames.
  EXPECT_NEAR(bar->opacity(), 64.0 / 120, 0.15);
  uiClock.advance(64);
  // Both steps make 128 ms, just past the end of the fade, so the bar is fully there and the icons
  // can be judged by their colours.
  EXPECT_EQ(bar->opacity(), 1);

  for (const char* drawn : {"reply", "copy", "favorite"}) {
    SCOPED_TRACE(drawn);
    QQuickItem* icon = find(QStringLiteral("action-icon-") + drawn, bar);
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(find(QStringLiteral("action-glyph-") + drawn, bar)->isVisible()) << "no glyph beside it";
    // The picture is drawn in the bar's ink, dark on the light panel.
    const QImage shot = view.grabWindow();
    const QRect area = icon->mapRectToScene(QRectF(0, 0, icon->width(), icon->height())).toAlignedRect();
    int inked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      // Each pixel darker than the middle of the 0 to 255 scale adds one. This works because the
      // light theme is shown; on a dark panel the background itself would count.
      for (int x = area.left(); x <= area.right(); ++x) inked += shot.pixelColor(x, y).lightness() < 128;
    }
    EXPECT_GT(inked, 10);
  }
  EXPECT_EQ(find("action-icon-forward", bar), nullptr);
  ASSERT_NE(find("action-glyph-forward", bar), nullptr);
  EXPECT_TRUE(find("action-glyph-forward", bar)->isVisible()) << "forwarding keeps its glyph";
  save(QStringLiteral("mobile-message-action-icons"), false);

  // The UI's clock stands at 128 ms, inside the first 400. Shrinking the window here is what a
  // rising keyboard looks like to the bar.
  view.resize(390, 600);
  QCoreApplication::processEvents();
  EXPECT_NE(find("message-action-bar"), nullptr) << "at 128 ms the change is its own";
  view.resize(390, 844);
  // 128 ms are already gone, so this brings the total to one past the limit. With a limit of 400
  // it advances 273, and the next resize comes at 401.
  uiClock.advance(MessageMenuModel::kSteadyAfterMs - 128 + 1);
  view.resize(390, 700);
  ASSERT_TRUE(until([&] { return find("message-action-bar") == nullptr; })) << "closed after 400 ms";
  // The stack is back to the conversation alone, so closing the bar neither ran an action nor took
  // the chat away with it.
  EXPECT_EQ(pages().keys(), (QList<QStringList>{{"chat", peer_->sid, ""}})) << "with nothing chosen";
  view.resize(390, 844);
}

// A menu or question the phone's stack shows goes without a word in the
// log however it closes: its view must not read it once it is gone.
TEST_F(MobileScreens, ThePhonesMenusAndQuestionsCloseWithoutQmlErrors) {
  receive(peer_, 1, "你好！明天下午三点见 😊");
  root.setPresentation(ApplicationRoot::Mobile);
  ASSERT_NE(showMobile(false, true), nullptr);
  // A right click on the row stands for the hold.
  const auto openRowMenu = [&] {
    QQuickItem* row = find("chat-row-chat-S-peer-");
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(&view, Qt::RightButton, {}, row->mapToScene({60, 30}).toPoint());
    ASSERT_TRUE(until([&] { return find("desktop-menu") != nullptr; }));
  };
  // Deferred deletions are sent before looking. The view is then really destroyed while the log is
  // still captured, and a binding that reads it too late leaves its error there.
  const auto gone = [&](const char* objectName) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return find(objectName) == nullptr;
  };
  const struct {
    const char* how;
    // Each way of closing is a function, run after the menu has opened. The tap beside it lands
    // near the lower right corner of the window, away from the row where the menu came up.
    std::function<void()> close;
    const char* shown;  // what the closing leaves open, if anything
  } closings[] = {
      {"Escape", [&] { QTest::keyClick(&view, Qt::Key_Escape); }, nullptr},
      {"a tap beside it", [&] { QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(380, 830)); }, nullptr},
      {"an entry that asks", [&] { tap("menu-entry-1"); }, "confirm-dialog"},
  };
  for (const auto& closing : closings) {
    SCOPED_TRACE(closing.how);
    // Made anew in each round, so a complaint is reported under the way of closing that caused it.
    const velaro::testing::LogCapture log;
    openRowMenu();
    closing.close();
    EXPECT_TRUE(until([&] { return gone("desktop-menu"); }));
    // Choosing the entry replaces the menu with a question. It is turned down, and it too must
    // leave without a word in the log.
    if (closing.shown) {
      ASSERT_TRUE(until([&] { return find(closing.shown) != nullptr; }));
      tap("confirm-cancel");
      EXPECT_TRUE(until([&] { return gone(closing.shown); }));
    }
    EXPECT_NE(find("chat-row-chat-S-peer-"), nullptr) << "nothing was deleted";
    EXPECT_EQ(pages().rowCount(), 0);
    EXPECT_EQ(complaintsIn(log), "");
  }

  // A message's actions sheet, pushed over the chat page, and Back.
  const velaro::testing::LogCapture log;
  openPeer();
  QQuickItem* avatar = find("row-avatar", find("message-" + idOf(1)));
  ASSERT_NE(avatar, nullptr);
  QTest::mouseClick(&view, Qt::RightButton, {}, avatar->mapToScene({avatar->width() + 40, avatar->height() / 2}).toPoint());
  ASSERT_TRUE(until([&] { return find("message-action-bar") != nullptr; }));
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_TRUE(until([&] { return gone("message-action-bar"); }));
  tap("mobile-back");
  EXPECT_TRUE(until([&] { return gone("mobile-chat-screen"); }));
  EXPECT_EQ(complaintsIn(log), "");
}

// The phone asks for a message's new text in its own card: the note under
// the title, a field two to six lines high in which Return starts a line,
// and "保存" only once the text changed; a limit shows its counter and error.
TEST_F(MobileScreens, TextQuestionsWithANoteSeveralLinesOrALimitAreThePhonesCard) {
  // Latin only: every line, the empty ones too, is as high as the first.
  models::Message::Fields mine = fromFriend(1, "see you", clock_.nowMs()).fields();
  // The builder makes a message from the friend. Turning it into an outgoing one gives a message
  // of my own, which the menu offers to edit.
  mine.out = true;
  chat()->messages().append(models::Message(mine));
  // The message was put into the conversation directly, past the state's own functions, so the
  // listeners have to be told by hand.
  state().notifyListeners();
  root.setPresentation(ApplicationRoot::Mobile);
  const velaro::testing::LogCapture log;
  ASSERT_NE(showMobile(false, true), nullptr);
  openPeer();
  QQuickItem* bubble = find("bubble-box", find("message-" + idOf(1)));
  ASSERT_NE(bubble, nullptr);
  QTest::mouseClick(&view, Qt::RightButton, {}, bubble->mapToScene({bubble->width() / 2, bubble->height() / 2}).toPoint());
  ASSERT_TRUE(until([&] { return find("message-action-bar") != nullptr; }));
  uiClock.advance(MessageMenuModel::kFadeMs);
  tap("action-icon-edit");
  ASSERT_TRUE(until([&] { return find("text-dialog") != nullptr; }));
  ASSERT_NE(find("mobile-prompt-surface"), nullptr) << "not the desktop's dialog frame";
  EXPECT_EQ(find("dialog-surface"), nullptr);
  EXPECT_EQ(textOf("mobile-prompt-title"), "编辑消息");
  EXPECT_EQ(textOf("mobile-prompt-note"), "改后的内容会替换对方看到的原文，并标为\"已编辑\"。旧版本的客户端看不到修改");
  EXPECT_FALSE(find("text-dialog-action")->isEnabled()) << "nothing changed yet";
  ASSERT_TRUE(until([&] { return find("text-dialog-field")->hasActiveFocus(); }));
  QQuickItem* lines = find("text-dialog-lines");
  ASSERT_NE(lines, nullptr);
  const qreal padding = 24;
  // The height of the empty space for two lines, padding included. It is the measure for the two
  // checks below, so no font size is written into the test.
  const qreal twoLines = lines->height();
  for (int i = 0; i < 3; ++i) QTest::keyClick(&view, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_NE(find("text-dialog"), nullptr) << "Return starts a line";
  // One line of text and three Returns make four lines, so the part without the padding doubles.
  // If two lines take 40 and the padding 24, the height goes from 64 to 104.
  EXPECT_NEAR(lines->height() - padding, 2 * (twoLines - padding), 1) << "four lines";
  for (int i = 0; i < 6; ++i) QTest::keyClick(&view, Qt::Key_Return);
  QCoreApplication::processEvents();
  // Nine Returns in all make ten lines, but the field stops growing at six: three times the
  // two-line part. In the same example that is 144, not 224.
  EXPECT_NEAR(lines->height() - padding, 3 * (twoLines - padding), 1) << "six lines at most; then it scrolls";
  QTest::keyClick(&view, Qt::Key_A);
  EXPECT_TRUE(find("text-dialog-action")->isEnabled());
  tap("text-dialog-cancel");
  ASSERT_TRUE(until([&] { return find("text-dialog") == nullptr; }));
  // Cancel drops the letter and the new lines; the message keeps its text.
  EXPECT_EQ(chat()->messages().last().text(), "see you");

  // The question is started without waiting for its answer, because the test itself has to type
  // it. The result is kept and read once the dialog has been confirmed.
  const Pending<std::optional<QString>> naming = Pending<std::optional<QString>>::of(ui.textDialog(
      {.title = "修改群名", .action = "发起提案", .initial = "周末", .tooLong = "群名最多 4 个字", .maxRunes = 4}));
  ASSERT_TRUE(until([&] { return find("text-dialog") != nullptr; }));
  ASSERT_NE(find("mobile-prompt-surface"), nullptr);
  EXPECT_EQ(textOf("text-dialog-counter"), "2/4");
  EXPECT_EQ(textOf("text-dialog-error"), "");
  // Three letters after the two characters already there make 5 of 4: the counter goes on past the
  // limit, the error shows and the action is off. The field does not refuse the letter.
  for (const Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_C}) QTest::keyClick(&view, key);
  EXPECT_EQ(textOf("text-dialog-counter"), "5/4");
  EXPECT_EQ(textOf("text-dialog-error"), "群名最多 4 个字");
  EXPECT_FALSE(find("text-dialog-action")->isEnabled());
  // One letter less makes 4 of 4, which is allowed, so the action can be tapped. The answer is the
  // starting text with the two letters that remain.
  QTest::keyClick(&view, Qt::Key_Backspace);
  tap("text-dialog-action");
  ASSERT_TRUE(until([&] { return naming.isDone(); }));
  EXPECT_EQ(await(naming.result()), std::optional<QString>("周末ab"));
  EXPECT_EQ(complaintsIn(log), "");
}

// An upload shows its ring and percentage in a frame at the trailing edge;
// a tap opens its sheet, whose "取消发送" stops the sending.
TEST_F(MobileScreens, AnUploadsTileShowsItsProgressAndItsSheetCancelsIt) {
  receive(peer_, 1, "发张照片给我");
  root.setPresentation(ApplicationRoot::Mobile);
  // The outbox files uploads under the account and the place they go to, here a friend's
  // conversation. A key with a different form would leave the chat without its row.
  const QString key = account_->keys.uid + "/f:" + peer_->sid;
  for (const bool dark : {false, true}) {
    // Entered again in each round, since the first one ends by cancelling it, and before
    // showMobile so that the page finds it when it opens. The progress of 0.42 has to read as 42%.
    outbox_.items[key] = {{.id = "up1", .name = "a.jpg", .mime = "image/jpeg", .size = 2000,
                           .state = media::OutboxState::uploading, .progress = 0.42}};
    ASSERT_NE(showMobile(dark, true), nullptr);
    openPeer();
    QQuickItem* tile = find("outbox-tile-up1");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(textOf("outbox-percent", tile), "42%");
    QQuickItem* frame = find("outbox-frame");
    // The frame's right edge is to lie 12 px from the window's, at 378 of 390, give or take one
    // for rounding.
    EXPECT_NEAR(frame->mapToScene({frame->width(), 0}).x(), view.width() - 12, 1) << "at the trailing edge";
    save(QStringLiteral("mobile-outbox-row"), dark);

    tap("outbox-tile-up1");
    ASSERT_TRUE(until([&] { return find("message-menu-entry-0") != nullptr; }));
    EXPECT_EQ(find("message-menu-entry-0")->property("modelData").toMap().value("label").toString(), "取消发送");
    EXPECT_EQ(find("message-menu-entry-1"), nullptr) << "one entry";
    save(QStringLiteral("mobile-outbox-sheet"), dark);
    tap("message-menu-entry-0");
    clock_.advance(0);
    // The list's views keep a delegate pooled, out of sight: its rows tell.
    auto* rows = find("mobile-chat-screen")->property("pane").value<QObject*>()->property("messages").value<QAbstractItemModel*>();
    ASSERT_NE(rows, nullptr);
    // One message and one upload make two rows. When the upload has been cancelled the friend's
    // message alone remains.
    ASSERT_TRUE(until([&] { return rows->rowCount() == 1; })) << "the upload's row went";
    EXPECT_EQ(find("message-action-bar"), nullptr) << "the closing tap opened no other sheet";
    // The test's outbox notes the ids it was asked to remove, which shows that the sheet reached
    // it and did not just hide the tile.
    EXPECT_EQ(outbox_.removed.last(), "up1");
    tap("mobile-back");
  }
}

// Pictures wait as upload rows at the bottom, each then becoming its
// message, while the phone's list scrolls away from them and back: rows are
// reused, an upload's for a message's and the reverse. Then the pictures are
// deleted, their rows and bubbles going.
TEST_F(MobileScreens, UploadRowsAndMessagesReusedForEachOtherLeaveNoQmlErrors) {
  // Forty messages are far more than fit on the screen, so the list has to reuse its rows. Even
  // numbers are outgoing and odd ones incoming, so both kinds of bubble take part.
  for (int n = 1; n <= 40; ++n) {
    models::Message::Fields fields = fromFriend(n, QString("message %1").arg(n), clock_.nowMs()).fields();
    fields.out = n % 2 == 0;
    chat()->messages().append(models::Message(fields));
  }
  root.setPresentation(ApplicationRoot::Mobile);
  ASSERT_NE(showMobile(false, true), nullptr);
  openPeer();
  QQuickItem* list = find("message-list", find("mobile-chat-screen"));
  ASSERT_NE(list, nullptr);
  // Started after the page is open, so it covers just the scrolling, the sending and the deleting.
  const velaro::testing::LogCapture log;
  // Grabbing the window forces a layout and a drawing, and with them the reuse of rows that the
  // test is after.
  const auto frame = [&] { (void)view.grabWindow(); };
  // The numbers go on from the forty messages. Upload up41 becomes message 41, so each round
  // leaves one more message behind and starts with a new upload.
  for (int n = 41; n <= 43; ++n) {
    const QString upload = QString("up%1").arg(n);
    uploadPicture(upload);
    frame();
    ASSERT_TRUE(until([&] { return find("outbox-tile-" + upload) != nullptr; }));
    // To one end and then the other: the upload's row leaves the screen, its delegate can serve a
    // message, and a message's can serve the upload on the way back.
    scrollToAnEnd(list, -1, frame);
    scrollToAnEnd(list, 1, frame);
    pictureSent(n);
    frame();
    ASSERT_TRUE(until([&] { return find("message-" + idOf(n)) != nullptr; }));
  }
  // A shown row goes with its message, and its bubble with it.
  for (int n = 43; n >= 41; --n) {
    // They go from the newest to the oldest, so the last message is the one to delete in each
    // round. The assertion guards that before anything is removed.
    ASSERT_EQ(chat()->messages().last().id(), idOf(n));
    await(state().deleteMessageLocal(account_, chat(), chat()->messages().last()));
    frame();
  }
  EXPECT_EQ(velaro::testing::qmlComplaints(log.lines().join('\n')).join('\n').toStdString(), "");
}

// The forward page is opened through its hooks, as a message's menu would, in both themes. The
// send is out of reach until someone is ticked, and Escape leaves without sending.
TEST_F(MobileScreens, ThePhonesForwardHooksOpenTheFullWindowForwardPage) {
  receive(peer_, 1, "你好！明天下午三点见 😊");
  receive(amy_, 2, "Amy 的消息");
  for (const bool dark : {false, true}) {
    ASSERT_NE(showMobile(dark, true), nullptr);
    forwardPageHooks(state(), ui).open(nullptr, account_, chat()->messages().first());
    ASSERT_TRUE(until([&] { return find("forward-page") != nullptr; }));
    EXPECT_NE(find("forward-row-S-amy"), nullptr);
    tap("forward-row-S-amy");
    ASSERT_NE(find("forward-send"), nullptr);
    EXPECT_TRUE(until([&] { return find("forward-send")->isEnabled(); })) << "a tick enables the send";
    save(QStringLiteral("mobile-forward-page"), dark);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_TRUE(until([&] { return find("forward-page") == nullptr; }));
  }
}

// The buttons that close these pages lie over the composer's end and the
// home's conversations tab: the closing tap must reach neither.
TEST_F(MobileScreens, TheTapThatClosesTheForwardPageOrTheContactPickerTapsNothingBelow) {
  peer_->peerFkPub = QByteArray(32, 'k');
  peer_->demo = true;  // sends stay local: no relay here
  peer_->markChanged();
  amy_->peerFkPub = QByteArray(32, 'k');
  amy_->demo = true;
  amy_->markChanged();
  receive(peer_, 1, "你好！明天下午三点见 😊");
  receive(amy_, 2, "Amy 的消息");
  ASSERT_NE(showMobile(false, true), nullptr);
  openPeer();
  forwardPageHooks(state(), ui).open(nullptr, account_, chat()->messages().first());
  ASSERT_TRUE(until([&] { return find("forward-page") != nullptr; }));
  tap("forward-row-S-amy");
  // The ticked row lies over other rows and the chat. A tap that went through would have changed
  // the keys on the stack.
  EXPECT_EQ(pages().keys(), (QList<QStringList>{{"chat", peer_->sid, ""}})) << "the tick opened no chat row below";
  ASSERT_TRUE(until([&] { return find("forward-send")->isEnabled(); }));
  tap("forward-send");
  ASSERT_TRUE(until([&] { return find("forward-page") == nullptr; }));
  // Gives a tap that slipped through its turn, so that the two checks after it would see the page
  // it opened.
  clock_.advance(0);
  EXPECT_EQ(pages().keys(), (QList<QStringList>{{"chat", peer_->sid, ""}}));
  EXPECT_EQ(pages().rowCount(), 1) << "no sheet or page opened under the button";
  EXPECT_FALSE(shows("composer-panel"));

  tap("mobile-back");
  ASSERT_EQ(pages().rowCount(), 0);
  tap("mobile-tab-0");  // the contacts: the conversations' tab lies under "完成"
  // The contacts' tab is the starting point on purpose. A stray tap on the tab under the button
  // would set another number, which the last check would notice.
  ASSERT_EQ(home_->property("tab").toInt(), 0);
  // The picker runs as a task whose outcome is collected here while the test does the ticking.
  // Both friends are offered and one is chosen.
  velaro::testing::TaskOutcome<std::optional<QList<FriendPtr>>> picked(pickContacts(ui, {.candidates = {peer_, amy_}}));
  ASSERT_TRUE(until([&] { return find("contact-pick") != nullptr; }));
  tap("contact-pick-S-amy");
  EXPECT_EQ(pages().rowCount(), 1) << "the tick opened no contact below, only the picker is up";
  ASSERT_TRUE(until([&] { return find("contact-pick-done")->isEnabled(); }));
  tap("contact-pick-done");
  ASSERT_TRUE(until([&] { return picked.done(); }));
  clock_.advance(0);
  EXPECT_EQ(pages().rowCount(), 0) << "no conversation opened under the button";
  EXPECT_EQ(home_->property("tab").toInt(), 0) << "nor another tab";
}

// Both new-group entries of the "+" menu pick the invitees on the phone's
// contact picker, which stays under the name question: a cancelled or
// refused name comes back to the ticks, a draft's page takes its place.
TEST_F(MobileScreens, ANewGroupsPickerStaysUnderItsNameQuestion) {
  for (const FriendPtr& contact : {peer_, amy_}) {
    contact->peerFkPub = QByteArray(32, 'k');
    contact->myFk = FkKeys{};
    contact->markChanged();
  }
  ASSERT_NE(showMobile(false, true), nullptr);
  for (const QString entry : {"新增群组", "新增主题群组"}) {
    SCOPED_TRACE(entry.toStdString());
    // Counted anew for each of the two entries, because the first one leaves its draft behind. The
    // second round starts from one draft and expects two.
    const qsizetype drafts = account_->groupDrafts.size();
    tap("mobile-new-chat");
    QQuickItem* chosen = nullptr;
    ASSERT_TRUE(until([&] {
      // The entry is found by its label, so its place in the menu may change. The numbers are
      // tried from 0 until one has no item.
      for (int i = 0; QQuickItem* row = find(QStringLiteral("menu-entry-%1").arg(i)); ++i) {
        if (textOf("menu-entry-label", row) == entry) chosen = row;
      }
      return chosen != nullptr;
    }));
    QTest::mouseClick(&view, Qt::LeftButton, {}, chosen->mapToScene({chosen->width() / 2, chosen->height() / 2}).toPoint());
    ASSERT_TRUE(until([&] { return find("contact-pick") != nullptr; }));
    EXPECT_EQ(find("desktop-picker"), nullptr) << "not the desktop's picker";
    EXPECT_EQ(pages().rowCount(), 1);
    tap("contact-pick-S-amy");
    clock_.advance(0);
    EXPECT_FALSE(find("contact-pick-done")->isEnabled()) << "a group invites two at least";
    tap("contact-pick-" + peer_->sid);
    ASSERT_TRUE(until([&] { return find("contact-pick-done")->isEnabled(); }));

    // Every way out of the question, then a name of blanks.
    enum class Leave { Escape, Cancel, TapOutside, Blank };
    // Each way out has to lead back to the picker with both ticks, which is also what the next
    // round needs to begin. The blank name comes last, as the message it raises is read after the
    // loop.
    for (const Leave leave : {Leave::Escape, Leave::Cancel, Leave::TapOutside, Leave::Blank}) {
      SCOPED_TRACE(static_cast<int>(leave));
      tap("contact-pick-done");
      ASSERT_TRUE(until([&] { return find("text-dialog") != nullptr; }));
      // The picker and the question over it are two pages, so the picker was not closed to ask for
      // the name.
      EXPECT_EQ(pages().rowCount(), 2) << "over the picker";
      // The phone's question: its own card, the title centred and bold, the
      // field with the keys, 取消 and 保存 alike in width.
      QQuickItem* card = find("mobile-prompt-surface");
      ASSERT_NE(card, nullptr) << "not the desktop's dialog frame";
      EXPECT_EQ(find("dialog-surface"), nullptr);
      QQuickItem* title = find("mobile-prompt-title");
      ASSERT_NE(title, nullptr);
      EXPECT_EQ(title->property("text").toString(), "群名称");
      EXPECT_EQ(title->property("font").value<QFont>().pixelSize(), 19);
      EXPECT_TRUE(title->property("font").value<QFont>().bold());
      EXPECT_EQ(title->property("horizontalAlignment").toInt(), Qt::AlignHCenter);
      EXPECT_TRUE(until([&] { return find("text-dialog-field")->hasActiveFocus(); }));
      EXPECT_EQ(textOf("text-dialog-cancel"), "取消");
      EXPECT_EQ(textOf("text-dialog-action"), "保存");
      EXPECT_EQ(find("text-dialog-cancel")->width(), find("text-dialog-action")->width());
      EXPECT_TRUE(textOf("text-dialog-field").contains(u"、")) << "the names proposed";
      switch (leave) {
        case Leave::Escape: QTest::keyClick(&view, Qt::Key_Escape); break;
        case Leave::Cancel: tap("text-dialog-cancel"); break;
        case Leave::TapOutside: {
          // The point lies 20 px in from the card's left edge and 20 px above its top: outside the
          // card, but still over its width.
          const QPointF corner = card->mapToScene({0, 0});
          QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(int(corner.x()) + 20, int(corner.y()) - 20));
          break;
        }
        case Leave::Blank:
          // The proposed name is selected whole and replaced by a single blank, so the
          // confirmation meets a name with nothing visible in it.
          QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
          QTest::keyClick(&view, Qt::Key_Space);
          tap("text-dialog-action");
          break;
      }
      ASSERT_TRUE(until([&] { return find("text-dialog") == nullptr; }));
      clock_.advance(0);
      ASSERT_NE(find("contact-pick"), nullptr) << "back on the picker";
      EXPECT_TRUE(find("contact-pick-done")->isEnabled()) << "with its ticks";
      EXPECT_EQ(pages().rowCount(), 1);
    }
    EXPECT_EQ(ui.snackController()->property("text").toString(), "群名称不能为空");
    // Four questions were asked and none confirmed with a usable name, so the count has to stand
    // where it stood before the entry was chosen.
    EXPECT_EQ(account_->groupDrafts.size(), drafts) << "none started";

    // The name proposed: the draft's page takes the picker's place.
    tap("contact-pick-done");
    ASSERT_TRUE(until([&] { return find("text-dialog") != nullptr; }));
    tap("text-dialog-action");
    ASSERT_TRUE(until([&] { return account_->groupDrafts.size() == drafts + 1; }));
    const models::GroupDraft draft = account_->groupDrafts.first();  // the newest
    // Both entries share these steps and differ in this one mark, true for the group with topics.
    EXPECT_EQ(draft.single, entry == u"新增主题群组");
    // The relay takes the invitations.
    ASSERT_TRUE(until([&] {
      // Answered inside the wait, once per turn, because the requests come one after another. The
      // wait ends when the draft's page is up.
      http_.answerNext(200);
      return find("mobile-group-draft") != nullptr;
    }));
    // The stack holds the draft alone. The picker has been replaced, so Back leads straight to the
    // home and not to the ticks.
    EXPECT_EQ(pages().keys(), (QList<QStringList>{{"draft", draft.id}}));
    EXPECT_EQ(pages().rowCount(), 1) << "the picker went";
    tap("mobile-back");
    ASSERT_TRUE(until([&] { return pages().rowCount() == 0; }));
  }
}

// A broadcast that has not been used yet is opened in both themes. It has no messages, so the page
// explains what it is, and it offers no deletion as there is nothing stored.
TEST_F(MobileScreens, ANewBroadcastOpensThePhonesBroadcastPage) {
  for (const bool dark : {false, true}) {
    ASSERT_NE(showMobile(dark, true), nullptr);
    const models::Broadcast broadcast = state().newBroadcast({peer_, amy_});
    chatPageHooks().showBroadcastPage(account_, broadcast, false);
    ASSERT_TRUE(until([&] { return find("mobile-broadcast-screen") != nullptr; }));
    EXPECT_TRUE(shows("broadcast-explanation")) << "an empty broadcast explains itself";
    EXPECT_FALSE(shows("broadcast-delete")) << "not stored before its first send";
    // The two friends it was made for, and its kind.
    EXPECT_EQ(textOf("broadcast-subtitle"), "2 人 · 通知");
    ASSERT_NE(find("composer-field"), nullptr);
    save(QStringLiteral("mobile-broadcast"), dark);
    tap("mobile-back");
    EXPECT_TRUE(until([&] { return find("mobile-broadcast-screen") == nullptr; }));
  }
}

// A broadcast's uploads take the chat's phone form too: the framed tile
// with its ring and percentage, and the sheet a tap opens.
TEST_F(MobileScreens, ABroadcastsUploadsAreThePhonesTiles) {
  root.setPresentation(ApplicationRoot::Mobile);
  const models::Broadcast broadcast = state().newBroadcast({peer_, amy_});
  const QString uid = account_->keys.uid;
  // A missing entry gives a marker text and not an empty one, so a failed comparison says that the
  // entry was not there.
  const auto label = [&](int entry) {
    QQuickItem* item = find(QStringLiteral("message-menu-entry-%1").arg(entry));
    return item ? item->property("modelData").toMap().value("label").toString() : QStringLiteral("<none>");
  };
  for (const bool dark : {false, true}) {
    // A broadcast's own uploads are filed under its id with a different prefix than a friend's.
    // Private replies have a third form, which names the friend as well as the broadcast, and the
    // page has to gather both.
    outbox_.items[uid + "/b:" + broadcast.id] = {{.id = "up1", .name = "a.jpg", .mime = "image/jpeg", .size = 2000,
                                                   .state = media::OutboxState::uploading, .progress = 0.42}};
    // A private reply's, which failed.
    outbox_.items[uid + "/n:" + amy_->sid + ":" + broadcast.id] = {
        {.id = "up2", .name = "b.jpg", .mime = "image/jpeg", .size = 3000, .state = media::OutboxState::failed}};
    ASSERT_NE(showMobile(dark, true), nullptr);
    chatPageHooks().showBroadcastPage(account_, broadcast, false);
    ASSERT_TRUE(until([&] { return find("outbox-tile-up1") != nullptr && find("outbox-tile-up2") != nullptr; }));
    // Two tiles are on the page, so the percentage is read inside the one it belongs to.
    EXPECT_EQ(textOf("outbox-percent", find("outbox-tile-up1")), "42%");
    EXPECT_EQ(find("outbox-percent-up1"), nullptr) << "not the desktop's row";
    QQuickItem* frame = find("outbox-frame", find("outbox-up1"));
    ASSERT_NE(frame, nullptr);
    EXPECT_NEAR(frame->mapToScene({frame->width(), 0}).x(), view.width() - 12, 1) << "at the trailing edge, as in a chat";
    save(QStringLiteral("mobile-broadcast-uploads"), dark);

    tap("outbox-tile-up2");
    ASSERT_TRUE(until([&] { return find("message-menu-entry-0") != nullptr; }));
    // A failed upload can be retried or deleted, while one still under way, below, offers a single
    // entry that stops it.
    EXPECT_EQ(label(0), "重试");
    EXPECT_EQ(label(1), "删除");
    tap("message-menu-entry-1");
    ASSERT_TRUE(until([&] { return outbox_.removed.contains("up2"); }));
    // The list's views keep a delegate pooled, out of sight: its rows tell.
    auto* rows = find("mobile-broadcast-screen")->property("pane").value<QObject*>()->property("messages").value<QAbstractItemModel*>();
    ASSERT_NE(rows, nullptr);
    // No message was sent, so the rows are the two uploads. Removing them one by one goes from 2
    // to 1 and then to 0.
    ASSERT_TRUE(until([&] { return rows->rowCount() == 1; })) << "the failed upload's row went";
    EXPECT_EQ(find("message-action-bar"), nullptr);

    tap("outbox-tile-up1");
    ASSERT_TRUE(until([&] { return find("message-menu-entry-0") != nullptr; }));
    EXPECT_EQ(label(0), "取消发送");
    tap("message-menu-entry-0");
    ASSERT_TRUE(until([&] { return outbox_.removed.contains("up1"); }));
    ASSERT_TRUE(until([&] { return rows->rowCount() == 0; }));
    EXPECT_TRUE(shows("broadcast-explanation")) << "nothing left: the explanation again";
    tap("mobile-back");
    ASSERT_TRUE(until([&] { return find("mobile-broadcast-screen") == nullptr; }));
    // Forgotten between the themes: the checks above ask whether an id is in the list, and the
    // light round's ids would satisfy them too early in the dark one.
    outbox_.removed.clear();
  }
}

// The broadcast's rows are the phone's: a record with its progress under
// it, my answer under whom it went to, a member's with the sender, and one
// read in the chat only as its placeholder. Holding each opens the phone's
// bar beside it with what the broadcast offers for that kind of row.
TEST_F(MobileScreens, ABroadcastsRowsAreThePhonesAndAHeldRowOpensTheBarWithItsOwnEntries) {
  root.setPresentation(ApplicationRoot::Mobile);
  const models::Broadcast broadcast = holdBroadcast();
  for (const bool dark : {false, true}) {
    ASSERT_NE(showMobile(dark, true), nullptr);
    chatPageHooks().showBroadcastPage(account_, broadcast, false);
    ASSERT_TRUE(until([&] { return find("message-R1") != nullptr && find("message-" + idOf(3)) != nullptr; }));
    // The broadcast went to two people, one delivery done and one failed, and the line under the
    // record has to add up to that.
    EXPECT_EQ(textOf("bubble-footer", find("message-R1")), "共 2 人 · 已发送 1 · 失败 1");
    EXPECT_EQ(textOf("bubble-header", find("message-" + idOf(2))), "回复 Amy");
    EXPECT_EQ(textOf("sender-name", find("message-" + idOf(1))), "Amy");
    EXPECT_NE(find("sender-avatar", find("message-" + idOf(1))), nullptr);
    EXPECT_EQ(textOf("bubble-selection", find("message-" + idOf(3))), "这条消息请到单聊里查看");
    save(QStringLiteral("mobile-broadcast-rows"), dark);
    // Judged from the picture, since the item would also exist and be visible with nothing drawn
    // in it.
    EXPECT_TRUE(inked(view.grabWindow(), find("theme-glyph-shape", find("broadcast-delete")))) << "the bin, not a blank pill";
    tap("mobile-back");
    ASSERT_TRUE(until([&] { return find("mobile-broadcast-screen") == nullptr; }));
  }

  // The loop above looked at the rows in both themes. The menus do not depend on the theme, so
  // they are gone through once, in the light one.
  ASSERT_NE(showMobile(false, true), nullptr);
  chatPageHooks().showBroadcastPage(account_, broadcast, false);
  ASSERT_TRUE(until([&] { return find("message-R1") != nullptr; }));
  const struct {
    // The lists are complete and in order. The record has its delivery details but no reply and no
    // reactions; my own answer cannot be replied to; a member's message can be answered here or
    // privately.
    QString row;
    QStringList labels;
    bool reactions;
  } holds[] = {
      {"R1", {"复制", "转发", "收藏", "发送详情"}, false},
      {idOf(1), {"回复", "私聊", "复制", "转发", "收藏"}, true},
      {idOf(2), {"复制", "转发", "收藏"}, true},
      // The placeholder is copied and kept; what it stands for never leaves the chat.
      {idOf(3), {"回复", "私聊", "复制", "收藏"}, true},
  };
  for (const auto& held : holds) {
    SCOPED_TRACE(held.row.toStdString());
    QQuickItem* box = find("bubble-box", find("message-" + held.row));
    ASSERT_NE(box, nullptr);
    (void)view.grabWindow();
    // A right click stands for the hold, as on the chat's rows.
    QTest::mouseClick(&view, Qt::RightButton, {}, box->mapToScene({box->width() / 2, box->height() / 2}).toPoint());
    ASSERT_TRUE(until([&] { return find("message-action-bar") != nullptr; }));
    QStringList labels;
    // The entries are read by number until one is missing, and the whole list is compared. An
    // entry too many fails as surely as one that is not there.
    for (int i = 0; QQuickItem* entry = find(QStringLiteral("message-menu-entry-%1").arg(i)); ++i)
      labels.append(entry->property("modelData").toMap().value("label").toString());
    EXPECT_EQ(labels, held.labels);
    EXPECT_EQ(find("react-👍") != nullptr, held.reactions);
    // Beside the held bubble, not over it.
    const auto onScene = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    // Both rectangles are taken in the scene's coordinates, as the bar and the bubble have
    // different parents. The entries and, where shown, the reactions must leave the bubble in
    // view.
    EXPECT_FALSE(onScene(find("message-menu-entry-0")).intersects(onScene(box)));
    if (held.reactions) {
      EXPECT_FALSE(onScene(find("message-action-reactions")).intersects(onScene(box)));
    }
    QTest::keyClick(&view, Qt::Key_Escape);
    ASSERT_TRUE(until([&] { return find("message-action-bar") == nullptr; }));
  }
  EXPECT_EQ(pages().keys(), (QList<QStringList>{{"broadcast", broadcast.id}})) << "nothing chosen";
  tap("mobile-back");
}

// A record's delivery details are a page of the phone's stack, from the
// record's progress line or its menu; Back and Escape take it away with its
// model, and deleting the record there takes it away too.
TEST_F(MobileScreens, ARecordsDeliveryDetailsAreAPageOnThePhonesStack) {
  root.setPresentation(ApplicationRoot::Mobile);
  const models::Broadcast broadcast = holdBroadcast();
  // The whole stack from the bottom up, with the details above the broadcast. Its first entry
  // alone is what must remain after the details are closed.
  const QList<QStringList> detailKeys{{"broadcast", broadcast.id}, {"multi-send", broadcast.id, "R1"}};
  const auto tapFooter = [&] {
    (void)view.grabWindow();
    QQuickItem* footer = find("bubble-footer", find("message-R1"));
    ASSERT_NE(footer, nullptr);
    // Clicked by hand and not with tap, because the line under a bubble has the same name in each
    // row and has to be taken from this one.
    QTest::mouseClick(&view, Qt::LeftButton, {}, footer->mapToScene({footer->width() / 2, footer->height() / 2}).toPoint());
  };
  const auto openByMenu = [&] {
    QQuickItem* box = find("bubble-box", find("message-R1"));
    ASSERT_NE(box, nullptr);
    (void)view.grabWindow();
    QTest::mouseClick(&view, Qt::RightButton, {}, box->mapToScene({box->width() / 2, box->height() / 2}).toPoint());
    // Numbers start at 0, so this is the fourth entry, the delivery details of a record. Its
    // arrival also shows that the menu is complete.
    ASSERT_TRUE(until([&] { return find("message-menu-entry-3") != nullptr; }));
    tap("message-menu-entry-3");
  };
  const struct {
    // Each way in is paired with another way out, so both doors and both exits are used with two
    // runs instead of four.
    const char* how;
    std::function<void()> open;
    std::function<void()> close;
  } ways[] = {
      {"the progress line, then Back", [&] { tapFooter(); }, [&] { tap("mobile-back"); }},
      {"the menu's 发送详情, then Escape", openByMenu, [&] { QTest::keyClick(&view, Qt::Key_Escape); }},
  };
  for (const bool dark : {false, true}) {
    ASSERT_NE(showMobile(dark, true), nullptr);
    chatPageHooks().showBroadcastPage(account_, broadcast, false);
    ASSERT_TRUE(until([&] { return find("message-R1") != nullptr; }));
    for (const auto& way : ways) {
      SCOPED_TRACE(way.how);
      way.open();
      ASSERT_TRUE(until([&] { return shows("mobile-multi-send"); }));
      EXPECT_EQ(pages().keys(), detailKeys);
      EXPECT_FALSE(shows("mobile-broadcast-screen")) << "the page lies over the broadcast";
      EXPECT_EQ(find("multi-send-detail"), nullptr) << "not the desktop's panel";
      EXPECT_EQ(textOf("mobile-bar-title", find("mobile-multi-send")), "消息多发");
      EXPECT_EQ(textOf("multi-send-summary"), "大家好");
      // The list lays its rows out before the next frame.
      ASSERT_TRUE(until([&] { return find("delivery-S-amy") != nullptr; }));
      // The delivery to Amy is the one that failed. Her row gives the reason and has a button to
      // try again.
      EXPECT_EQ(textOf("row-subtitle", find("delivery-S-amy")), "对方已不是好友");
      QQuickItem* icon = find("row-subtitle-icon", find("delivery-S-amy"));
      EXPECT_TRUE(icon && icon->isVisible()) << "each status with its icon";
      EXPECT_TRUE(shows("delivery-retry-S-amy"));
      if (!dark) save(QStringLiteral("mobile-multi-send"), dark);
      // A QPointer turns null by itself when its object is destroyed, so it can tell later whether
      // the model outlived its page. It must hold something now, or the later check would say
      // nothing.
      const QPointer<QObject> detail = find("mobile-multi-send")->property("detail").value<QObject*>();
      ASSERT_FALSE(detail.isNull());
      way.close();
      // Delivers deletions that were put off. Without this the page could be off the stack while
      // its model was still waiting to be destroyed.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      ASSERT_TRUE(until([&] { return find("mobile-multi-send") == nullptr; }));
      EXPECT_TRUE(detail.isNull()) << "its model went with it";
      EXPECT_EQ(pages().keys(), detailKeys.mid(0, 1));
      EXPECT_TRUE(shows("mobile-broadcast-screen"));
    }
    tap("mobile-back");
    ASSERT_TRUE(until([&] { return find("mobile-broadcast-screen") == nullptr; }));
  }

  ASSERT_NE(showMobile(false, true), nullptr);
  chatPageHooks().showBroadcastPage(account_, broadcast, false);
  ASSERT_TRUE(until([&] { return find("message-R1") != nullptr; }));
  tapFooter();
  ASSERT_TRUE(until([&] { return shows("mobile-multi-send"); }));
  // The record is deleted from its own details page. That page has lost its subject and has to go
  // by itself, while the broadcast under it stays.
  tap("multi-send-delete");
  ASSERT_TRUE(until([&] { return find("confirm-ok") != nullptr; }));
  tap("confirm-ok");
  ASSERT_TRUE(until([&] { return account_->multiSends.isEmpty(); }));
  EXPECT_TRUE(until([&] { return find("mobile-multi-send") == nullptr; })) << "the deleted record's page goes";
  EXPECT_EQ(pages().keys(), detailKeys.mid(0, 1));
  // Deleting the broadcast takes its page away.
  tap("broadcast-delete");
  ASSERT_TRUE(until([&] { return find("confirm-ok") != nullptr; }));
  tap("confirm-ok");
  ASSERT_TRUE(until([&] { return account_->broadcasts.isEmpty(); }));
  EXPECT_TRUE(until([&] { return find("mobile-broadcast-screen") == nullptr; }));
  // With the broadcast deleted too there is nothing left to show, so the stack is empty and the
  // home is on the screen.
  EXPECT_EQ(pages().depth(), 0);
}

// Two ways of handling the list are tried: a row pulled aside shows its delete button, which asks
// before it acts, and typed letters leave only the rows that match.
TEST_F(MobileScreens, AChatRowSlidesAsideToDeleteAndTheSearchNarrowsTheRows) {
  receive(peer_, 1, "你好！明天下午三点见 😊");
  receive(amy_, 2, "Amy 的消息");
  for (const bool dark : {false, true}) {
    ASSERT_NE(showMobile(dark, true), nullptr);
    QQuickItem* row = find("chat-swipe-chat-S-peer-");
    ASSERT_NE(row, nullptr);
    // The finger starts 40 px from the row's end, at half its height, which leaves the whole width
    // for the way to the start.
    const QPointF from = row->mapToScene({row->width() - 40, row->height() / 2});
    QTest::mousePress(&view, Qt::LeftButton, {}, from.toPoint());
    // Eight moves of 20 px make a way of 160, with a frame drawn after each, so the row sees a
    // finger travelling and not one jump.
    for (int i = 1; i <= 8; ++i) {
      QTest::mouseMove(&view, (from - QPointF(20 * i, 0)).toPoint());
      (void)view.grabWindow();
    }
    QTest::mouseRelease(&view, Qt::LeftButton, {}, (from - QPointF(160, 0)).toPoint());
    // The face is the part of the row that moves, and its x is how far it has gone. At least 80 px
    // of the row's end have to stay uncovered after the finger is lifted.
    EXPECT_TRUE(until([&] { return find("swipe-face", row)->x() <= -80; })) << "the row slid open";
    save(QStringLiteral("mobile-chat-list-swipe"), dark);
    QQuickItem* remove = find("swipe-delete", row);
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(&view, Qt::LeftButton, {}, remove->mapToScene({40, remove->height() / 2}).toPoint());
    ASSERT_TRUE(until([&] { return find("confirm-dialog") != nullptr; })) << "the swipe's delete asks first";
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_TRUE(until([&] { return find("confirm-dialog") == nullptr; }));
    EXPECT_NE(find("chat-row-chat-S-peer-"), nullptr) << "a dismissed question deletes nothing";

    QQuickItem* search = find("mobile-chat-search");
    ASSERT_NE(search, nullptr);
    QTest::mouseClick(&view, Qt::LeftButton, {}, search->mapToScene({40, search->height() / 2}).toPoint());
    for (const char key : std::string_view("Amy")) QTest::keyClick(&view, key);
    EXPECT_TRUE(until([&] { return find("chat-row-chat-S-peer-") == nullptr; }));
    EXPECT_NE(find("chat-row-chat-S-amy-"), nullptr);
    // Narrowing the rows changes the list under the field. If it took the focus away with it, some
    // of the letters would be missing here.
    EXPECT_EQ(find("search-field", search)->property("text").toString(), "Amy") << "the field kept the keys";
  }
}

// The phone's search and chips over the chat list: a filled pill at the
// rows' 16 px margins, chips in the primary colour when chosen; the field
// keeps the keys while the rows narrow under it.
TEST_F(MobileScreens, TheChatListsSearchIsThePhonesAndKeepsEveryLetterTyped) {
  // A friend whose name starts with the two letters typed below, while Amy's does not, so one row
  // has to stay and the other has to go.
  const FriendPtr quinn = addFriend(*account_, QStringLiteral("S-quinn"));
  quinn->nickname = QStringLiteral("quinn");
  quinn->markChanged();
  receive(quinn, 1, "在吗");
  receive(amy_, 2, "Amy 的消息");
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    ASSERT_NE(showMobile(dark, true), nullptr);
    (void)view.grabWindow();
    QQuickItem* search = find("mobile-chat-search");
    ASSERT_NE(search, nullptr);
    QQuickItem* fill = find("search-fill", search);
    ASSERT_NE(fill, nullptr);
    const QRectF pill = fill->mapRectToScene(QRectF(0, 0, fill->width(), fill->height()));
    EXPECT_EQ(pill.left(), 16) << "at the rows' margins";
    // With a window of 390 the pill reaches from 16 to 374.
    EXPECT_EQ(pill.right(), view.width() - 16);
    // A radius of half the height makes the ends full half circles.
    EXPECT_EQ(fill->property("radius").toReal(), fill->height() / 2) << "a pill, not the desktop's box";
    QQuickItem* all = find("filter-chip-all");
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(until([&] { return all->property("color").value<QColor>() == AppTheme::of(engine).property("primary").value<QColor>(); }))
        << "the chosen chip in the primary colour";
    EXPECT_EQ(all->mapToScene({0, 0}).x(), 16);

    QTest::mouseClick(&view, Qt::LeftButton, {}, search->mapToScene({60, search->height() / 2}).toPoint());
    for (const char key : std::string_view("qu")) {
      QTest::keyClick(&view, key);
      (void)view.grabWindow();  // the rows change under the field between the keys
    }
    EXPECT_TRUE(until([&] { return find("chat-row-chat-S-amy-") == nullptr; }));
    EXPECT_NE(find("chat-row-chat-S-quinn-"), nullptr);
    // The field is looked up again and not read through the earlier pointer, so the letters are
    // those of the field now on the screen, even if the list had made a new one.
    EXPECT_EQ(find("search-field", find("mobile-chat-search"))->property("text").toString(), "qu") << "no letter lost";
    EXPECT_TRUE(find("search-field", find("mobile-chat-search"))->hasActiveFocus());
    save(QStringLiteral("mobile-chat-list-search"), dark);
  }
}

// Slides the row open as a finger does: a press near its end (or past its
// middle, where whilePressed looks at the window before the finger moves),
// moves to the start, a release.
void slideOpen(QQuickView& view, QQuickItem* row, const std::function<void()>& whilePressed = {}) {
  // With something to look at while pressed, the finger starts 40 px past the middle, where it
  // lies over the page's bubbles; otherwise 60 px from the end. On a row 360 wide that is 220 or
  // 300.
  const QPointF from = row->mapToScene({whilePressed ? row->width() / 2 + 40 : row->width() - 60, row->height() / 2});
  QTest::mousePress(&view, Qt::LeftButton, {}, from.toPoint());
  if (whilePressed) whilePressed();
  // Ten moves of 20 px, and the release 200 px from the start. The row may settle after this
  // returns, so callers wait for its face to reach its place.
  for (int i = 1; i <= 10; ++i) QTest::mouseMove(&view, (from - QPointF(20 * i, 0)).toPoint());
  QTest::mouseRelease(&view, Qt::LeftButton, {}, (from - QPointF(200, 0)).toPoint());
}

// Goes through the history sheet from one end to the other: sliding, editing, deleting down to the
// last entry, a paste with an empty clipboard, and sharing. The entries are consumed on the way,
// so the order of the parts matters.
TEST_F(MobileScreens, TheLinkHistorySheetsRowsSlideAsideToEditAndDeleteAndAFailedPasteShowsAboveTheSheet) {
  peer_->peerFkPub = QByteArray(32, 'k');
  peer_->demo = true;
  peer_->markChanged();
  // Bubbles fill the page under the sheet: a finger resting on a row lies on one.
  for (int i = 1; i <= 20; ++i) receive(peer_, i, QStringLiteral("第 %1 条消息，长一点的文字占满这一行的宽度").arg(i));
  root.setPresentation(ApplicationRoot::Mobile);
  const models::LinkPreset plain{.url = QStringLiteral("https://plain.example.org/a")};
  const models::LinkPreset login{.url = QStringLiteral("https://login.example.com/b"),
                                 .rootToken = QStringLiteral("root-1"),
                                 .lifetime = std::chrono::hours(1),
                                 .callback = QStringLiteral("https://cb.example.net/done")};
  const models::LinkPreset shared{.url = QStringLiteral("https://shared.example.net/c")};
  // The row numbers below follow this order: 0 has no login, 1 has one with a lifetime and a
  // callback, and 2 has none again.
  account_->linkHistory = {plain, login, shared};
  ASSERT_NE(showMobile(false, true), nullptr);
  openPeer();
  const auto openHistory = [&] {
    tap("composer-add");
    tap("composer-tile-link");
    ASSERT_TRUE(until([&] { return find("link-history-dialog") != nullptr; }));
  };
  const auto row = [&](int index) { return find(QStringLiteral("link-history-row-%1").arg(index)); };
  const auto swipeOpen = [&](int index, const std::function<void()>& whilePressed = {}) {
    ASSERT_NE(row(index), nullptr) << index;
    slideOpen(view, row(index), whilePressed);
    // These rows carry two actions, editing and deleting, so the face has to stand at least 160 px
    // aside before either can be tapped.
    ASSERT_TRUE(until([&] { return find("swipe-face", row(index))->x() <= -160; })) << "row " << index << " slid open";
    (void)view.grabWindow();
  };
  const auto tapIn = [&](const QString& objectName, QQuickItem* from) {
    QQuickItem* item = find(objectName, from);
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    // Taps inside one given row, since the buttons of all rows share their names.
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
  };

  openHistory();
  {
    QQuickItem* title = find("dialog-title", find("link-history-dialog"));
    ASSERT_NE(title, nullptr);
    const QFont font = title->property("font").value<QFont>();
    EXPECT_EQ(font.pixelSize(), 20) << "the sheet's title, larger than a dialog's";
    EXPECT_EQ(font.weight(), QFont::Bold);
  }
  EXPECT_TRUE(shows("link-history-hint"));
  EXPECT_EQ(textOf("link-history-hint"), "点右边的分享按钮发出，向左滑可以编辑或删除");
  EXPECT_TRUE(shows("link-add-new"));
  EXPECT_FALSE(shows("link-history-cancel")) << "the phone's sheet has no desktop buttons";
  // Read before the first slide, to show that the actions are out of sight until the row is moved.
  EXPECT_EQ(find("swipe-face", row(1))->x(), 0) << "closed until slid";
  // A finger resting on the row lies on a bubble too: the conversation under
  // the sheet takes no part of the press, so no hold of its can start.
  swipeOpen(1, [&] { EXPECT_FALSE(find("mobile-chat-screen")->isEnabled()) << "the page under the sheet is out of reach"; });
  EXPECT_EQ(find("message-action-bar"), nullptr) << "the press was the sheet's alone";
  EXPECT_EQ(pages().rowCount(), 2) << "the conversation and its sheet";
  EXPECT_EQ(textOf("history-site-name", row(1)), "login.example.com");
  // The lifetime of an hour is written out in words, and the callback is shortened to its host.
  EXPECT_EQ(textOf("link-meta-lifetime", row(1)), "1 小时") << "the login's line, its parts after their icons";
  EXPECT_EQ(textOf("link-meta-callback", row(1)), "cb.example.net");
  EXPECT_FALSE(find("link-preset-meta", row(0))->isVisible()) << "no login, no line";
  save(QStringLiteral("mobile-link-history-swipe"), false);
  QQuickItem* edit = find("swipe-action-0", row(1));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->isVisible());
  EXPECT_TRUE(find("swipe-delete", row(1))->isVisible());
  tapIn(QStringLiteral("swipe-action-0"), row(1));
  ASSERT_TRUE(until([&] { return find("link-dialog") != nullptr; })) << "编辑 goes on to the address";
  // The address takes the history's place, so a single Escape then leads back to the chat.
  EXPECT_EQ(find("link-history-dialog"), nullptr);
  EXPECT_EQ(textOf("link-url"), login.url);
  QTest::keyClick(&view, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return find("link-dialog") == nullptr; }));

  // 删除 forgets the entry and keeps the sheet with the rest; deleting the
  // last one goes on to a new address.
  openHistory();
  swipeOpen(0);
  tapIn(QStringLiteral("swipe-delete"), row(0));
  // Three rows become two, so the last number has no row any more. Waiting for that makes sure the
  // list has caught up before row 0 is read.
  ASSERT_TRUE(until([&] { return row(2) == nullptr; }));
  EXPECT_NE(find("link-history-dialog"), nullptr) << "rows remain";
  EXPECT_FALSE(account_->linkHistory.contains(plain));
  EXPECT_EQ(account_->linkHistory.size(), 2);
  // The deleted entry was the first, so the one with the login has moved up to its number.
  EXPECT_EQ(textOf("history-site-name", row(0)), "login.example.com");
  for (int left = 2; left > 0; --left) {
    SCOPED_TRACE(left);
    (void)view.grabWindow();
    swipeOpen(0);
    tapIn(QStringLiteral("swipe-delete"), row(0));
    // One entry is left after the first round and none after the second. Each round slides the new
    // first row, as the one slid before is gone.
    ASSERT_TRUE(until([&] { return account_->linkHistory.size() == left - 1; }));
  }
  ASSERT_TRUE(until([&] { return find("link-dialog") != nullptr; })) << "no rows left: a new address";
  EXPECT_EQ(find("link-history-dialog"), nullptr);
  EXPECT_EQ(textOf("link-url"), "https://");

  // A paste of nothing says so in the toast above the sheet.
  QGuiApplication::clipboard()->clear();
  tap("link-paste-all");
  ASSERT_TRUE(until([&] { return shows("snack"); }));
  EXPECT_EQ(textOf("snack-text"), "剪贴板是空的");
  QQuickItem* snack = find("snack");
  // childAt gives the topmost child at a point, so getting the snack at its own middle means that
  // neither the sheet nor the dialog layer covers it.
  EXPECT_EQ(view.rootObject()->childAt(snack->x() + snack->width() / 2, snack->y() + snack->height() / 2), snack)
      << "drawn above the sheet";
  const QRectF toast = snack->mapRectToScene(QRectF(0, 0, snack->width(), snack->height()));
  EXPECT_EQ(toast.left(), 16) << "16 px from both edges of the window, however short its text";
  // On the window of 390 the toast reaches from 16 to 374, although its text is short.
  EXPECT_EQ(toast.right(), view.width() - 16);
  save(QStringLiteral("mobile-link-sheet-toast"), false);
  QTest::keyClick(&view, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return find("link-dialog") == nullptr; }));

  // 分享 sends the entry at once, as it is.
  account_->linkHistory = {shared};
  openHistory();
  tap("link-history-share-0");
  ASSERT_TRUE(until([&] { return find("link-history-dialog") == nullptr; }));
  // Sharing asks nothing more: the history closes and the link question does not take its place.
  EXPECT_EQ(find("link-dialog"), nullptr);
  // The address has to be in the message that was sent; what else the text may hold is left open.
  EXPECT_TRUE(until([&] { return !chat()->messages().isEmpty() && chat()->messages().last().text().contains(shared.url); }));
}

// The phone's link sheets, driven by taps and keys: their own fields and
// buttons with the Part's texts (none of the desktop dialog's), the address
// rules as one types, the login sheet over the same rules, the addresses
// used before and the step back to the history list.
class MobileLinkSheets : public MobileScreens {
 protected:
  // Prepares the friend and the conversation but shows nothing yet. The tests fill the link
  // history first and then open the sheet, since the history decides which of the two sheets comes
  // up.
  void SetUp() override {
    MobileScreens::SetUp();
    peer_->peerFkPub = QByteArray(32, 'k');
    peer_->demo = true;
    peer_->markChanged();
    receive(peer_, 1, "你好");  // the conversation's row
    root.setPresentation(ApplicationRoot::Mobile);
  }
  // Expects the link question when the history is empty and the history sheet when it has entries.
  // A failure in here ends the helper alone, so callers wrap the call to stop the test as well.
  void openLinkSheet(const char* expected) {
    ASSERT_NE(showMobile(false, true), nullptr);
    openPeer();
    tap("composer-add");
    tap("composer-tile-link");
    ASSERT_TRUE(until([&] { return find(expected) != nullptr; })) << expected;
  }
  QVariant propertyOf(const QString& objectName, const char* property) {
    QQuickItem* item = find(objectName);
    EXPECT_NE(item, nullptr) << objectName.toStdString();
    // A missing item fails the test and gives an empty value, which reads as false or as an empty
    // text in the comparison that follows.
    return item ? item->property(property) : QVariant();
  }
  // Replaces the focused field's text as a person does: select all, then type.
  void retype(const QString& text) {
    // An empty text leaves the field empty, because the old one is removed with a key of its own
    // and not by typing over it.
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Backspace);
    type(text);
  }
  void type(const QString& text) {
    // One key per character of the Latin-1 form, so just texts within that set can be typed this
    // way.
    for (const char key : text.toLatin1()) QTest::keyClick(&view, key);
  }
  bool focused(const QString& objectName) {
    // False when the item is missing too, so it can be used in a wait before the sheet has come
    // up.
    QQuickItem* item = find(objectName);
    return item && item->hasActiveFocus();
  }
};

// Covers the sheet without any history: its texts, what it hides, how the error and the button
// follow the typed address, and the sending, which puts the first address into the history.
TEST_F(MobileLinkSheets, TheComposeSheetHoldsThePhonesFieldsAndSendsTheTypedAddress) {
  account_->linkHistory.clear();
  ASSERT_NO_FATAL_FAILURE(openLinkSheet("link-dialog"));
  const struct {
    const char* item;
    // Which property holds the wording: buttons that are just an icon keep it in their tip, the
    // others in their text.
    const char* property;
    const char* value;
  } texts[] = {{"link-sheet-title", "text", "网址"},      {"link-url-label", "text", "输入网址"},
               {"link-advanced", "tip", "高级选项"},      {"link-paste-all", "tip", "一键粘贴"},
               {"link-paste", "tip", "粘贴"},             {"link-done", "text", "完成"},
               {"link-url", "text", "https://"}};
  for (const auto& row : texts) {
    EXPECT_EQ(propertyOf(row.item, row.property).toString(), QString::fromUtf8(row.value)) << row.item;
    EXPECT_TRUE(shows(row.item)) << row.item;
  }
  EXPECT_FALSE(shows("link-used-urls")) << "no address was sent before";
  EXPECT_EQ(find("link-send"), nullptr) << "the desktop's 发送 and 取消 are not the phone's";
  EXPECT_EQ(find("link-cancel"), nullptr);
  EXPECT_TRUE(until([&] { return focused("link-url"); })) << "the address takes the keys at once";
  save(QStringLiteral("mobile-link-compose-sheet"), false);

  tap("link-back-to-list");
  clock_.advance(0);
  // There is no list to go back to, so the tap must leave the sheet as it is.
  EXPECT_NE(find("link-dialog"), nullptr) << "without a history 网址 leads nowhere";

  // The error and 完成 follow the text; a full address typed after the
  // starting "https://" keeps one scheme.
  const struct {
    const char* typed;
    const char* kept;
    const char* error;
    bool done;
  } cases[] = {{"", "", "", false},
               {"https://", "https://", "", false},
               {"https://nodot", "https://nodot", "网址格式不对", false},
               {"https://https://example.org/p", "https://example.org/p", "", true}};
  // An empty field and the bare start are not usable but not wrong either, so they show no error.
  // A host without a dot is wrong. The doubled scheme is reduced to one and is the only case that
  // can be sent, so it stands last for the tap below.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.typed);
    retype(QString::fromUtf8(row.typed));
    EXPECT_TRUE(until([&] { return textOf("link-url") == QString::fromUtf8(row.kept); })) << textOf("link-url").toStdString();
    EXPECT_EQ(textOf("link-url-error"), QString::fromUtf8(row.error));
    // The error's line is out of sight when it has no text, so no empty space is left for it.
    EXPECT_EQ(shows("link-url-error"), *row.error != '\0');
    EXPECT_EQ(propertyOf("link-done", "enabled").toBool(), row.done);
  }
  tap("link-done");
  ASSERT_TRUE(until([&] { return find("link-dialog") == nullptr; }));
  EXPECT_TRUE(until([&] { return !chat()->messages().isEmpty() && chat()->messages().last().text() == "https://example.org/p"; }));
  ASSERT_TRUE(until([&] { return !account_->linkHistory.isEmpty(); }));
  EXPECT_EQ(account_->linkHistory.first().url, "https://example.org/p") << "the history keeps the sent address";
}

// Fills in the login sheet twice. The first time the address is still the bare start, so the login
// is kept for the sheet below; the second time the address is usable and confirming sends it.
TEST_F(MobileLinkSheets, TheLoginSheetAttachesALoginToTheAddressItWasGiven) {
  account_->linkHistory.clear();
  account_->linkRootTokens = {QStringLiteral("root-week")};
  // 604800 seconds are seven days, the lifetime last used with this token. Typing the token below
  // has to choose the chip that stands for it.
  account_->linkTokenLifetimes.insertOrAssign(QStringLiteral("root-week"), 604800);
  ASSERT_NO_FATAL_FAILURE(openLinkSheet("link-dialog"));
  tap("link-advanced");
  ASSERT_TRUE(until([&] { return find("link-auth-dialog") != nullptr; }));
  const struct {
    const char* item;
    const char* value;
  } texts[] = {{"link-auth-title", "高级"}, {"link-auth-url", "https://"}, {"link-root-token", ""},
               {"link-auth-done", "完成"}};
  for (const auto& row : texts) EXPECT_EQ(textOf(row.item), QString::fromUtf8(row.value)) << row.item;
  EXPECT_TRUE(until([&] { return focused("link-auth-url"); })) << "the bare start is no address yet";
  EXPECT_TRUE(propertyOf("link-lifetime-1", "chosen").toBool()) << "1 天 without a login";
  EXPECT_FALSE(shows("link-auth-used")) << "no used configuration";
  EXPECT_FALSE(shows("link-callback")) << "behind 扩展";
  save(QStringLiteral("mobile-link-login-sheet-form"), false);
  // The lifetime chips wrap in a large text size: 8 between chips, 4 between lines.
  {
    AppTheme::of(engine).setTextScale(1.5);
    (void)view.grabWindow();
    QQuickItem* sheet = find("link-auth-dialog");
    // A chip's rectangle in the coordinates of the sheet, so that chips on different lines can be
    // compared. A missing chip gives an empty rectangle, which the loop reports.
    const auto chip = [&](int i) {
      QQuickItem* item = find(QStringLiteral("link-lifetime-%1").arg(i));
      return item ? item->mapRectToItem(sheet, QRectF(0, 0, item->width(), item->height())) : QRectF();
    };
    bool wrapped = false;
    for (int i = 1; i < 5; ++i) {
      const QRectF before = chip(i - 1), at = chip(i);
      ASSERT_FALSE(at.isNull()) << i;
      // Chips with the same top are on one line and are measured side by side; otherwise a new
      // line has begun, and the distance is taken from the bottom of the line before.
      if (at.top() == before.top()) {
        EXPECT_EQ(at.left() - before.right(), 8) << "between chips " << i - 1 << " and " << i;
      } else {
        wrapped = true;
        EXPECT_EQ(at.top() - before.bottom(), 4) << "between lines, before chip " << i;
        EXPECT_EQ(at.left(), chip(0).left()) << "a new line starts at the start";
      }
    }
    // Without this the check of the line distance could be passed over unnoticed, if the larger
    // text still fitted on one line.
    EXPECT_TRUE(wrapped) << "five large chips take two lines";
    // Back to the normal size, as the rest of the test taps on this same sheet.
    AppTheme::of(engine).setTextScale(1.0);
    (void)view.grabWindow();
  }

  // A root token used before picks its last lifetime as it is typed.
  tap("link-root-token");
  type(QStringLiteral("root-week"));
  EXPECT_TRUE(until([&] { return propertyOf("link-lifetime-2", "chosen").toBool(); }));
  tap("link-extra");
  ASSERT_TRUE(until([&] { return shows("link-callback"); }));
  EXPECT_EQ(textOf("link-callback"), "https://");
  EXPECT_FALSE(shows("link-callback-clear")) << "nothing to clear in the bare start";
  tap("link-callback");
  // A full address, but with the wrong scheme: it brings up its own error and holds the button
  // back. The section is then closed, and what it contains no longer counts.
  retype(QStringLiteral("http://cb.example.org"));
  EXPECT_TRUE(until([&] { return textOf("link-callback-error") == "回调地址要以 https:// 开头"; }));
  EXPECT_FALSE(propertyOf("link-auth-done", "enabled").toBool());
  tap("link-extra");
  EXPECT_TRUE(until([&] { return propertyOf("link-auth-done", "enabled").toBool(); })) << "a closed section sends no callback";

  // 完成 with the bare start: the compose sheet stays, the login attached.
  tap("link-auth-done");
  ASSERT_TRUE(until([&] { return find("link-auth-dialog") == nullptr; }));
  ASSERT_NE(find("link-dialog"), nullptr);
  EXPECT_EQ(textOf("link-url"), "https://");
  // The login alone cannot be sent. The address is still missing, so the button stays off and just
  // the icon tells that something is attached.
  EXPECT_FALSE(propertyOf("link-done", "enabled").toBool());
  EXPECT_EQ(propertyOf("link-options-icon", "color").value<QColor>(), AppTheme::of(engine).property("primary").value<QColor>())
      << "the options icon says a login is attached";

  // The login sheet opened over an address gives the keys to the root token;
  // a wrong address there holds 完成 back.
  tap("link-url");
  // The field still holds the starting scheme, and the letters are added to it. That gives the
  // full address the login sheet is expected to show.
  type(QStringLiteral("site.example.org"));
  tap("link-advanced");
  ASSERT_TRUE(until([&] { return find("link-auth-dialog") != nullptr; }));
  EXPECT_EQ(textOf("link-auth-url"), "https://site.example.org");
  EXPECT_EQ(textOf("link-root-token"), "root-week");
  // The address is already there, so the keys go to the next thing to fill in. With the bare
  // start, in the first half, they went to the address.
  EXPECT_TRUE(until([&] { return focused("link-root-token"); }));
  tap("link-auth-url");
  retype(QStringLiteral("https://nodot"));
  EXPECT_TRUE(until([&] { return textOf("link-auth-url-error") == "网址格式不对"; }));
  EXPECT_FALSE(propertyOf("link-auth-done", "enabled").toBool());
  retype(QStringLiteral("https://site.example.org/ok"));
  EXPECT_TRUE(until([&] { return propertyOf("link-auth-done", "enabled").toBool(); }));
  tap("link-auth-done");
  // Both sheets go together this time, in contrast to the first confirmation, which came back to
  // the link question.
  EXPECT_TRUE(until([&] { return find("link-auth-dialog") == nullptr && find("link-dialog") == nullptr; }))
      << "a valid address sends at once";
}

// The link sheets' icons are drawn in the ink of their buttons and stand out
// from the sheet in both themes: the history's title, its login line's
// lifetime and callback and a row's share; the link sheet's title, its pastes
// and its used addresses; the login sheet's used configurations and the
// callback's paste and clear.
TEST_F(MobileLinkSheets, TheLinkSheetsIconsAreDrawnInBothThemes) {
  // One entry with a lifetime and a callback is enough to bring up the icons of its line, of the
  // used addresses and of the used configurations.
  account_->linkHistory = {{.url = QStringLiteral("https://login.example.com/b"),
                            .rootToken = QStringLiteral("root-1"),
                            .lifetime = std::chrono::hours(1),
                            .callback = QStringLiteral("https://cb.example.net/done")}};
  ASSERT_NO_FATAL_FAILURE(openLinkSheet("link-history-dialog"));
  // Looks at the named icons in both themes on the sheet now open. The theme is switched on the
  // living view, so this also shows that the icons take on the new colours without being built
  // again.
  const auto expectDrawn = [&](std::initializer_list<const char*> names, const QString& shot) {
    for (const bool dark : {false, true}) {
      SCOPED_TRACE(dark ? "dark" : "light");
      AppTheme::of(engine).setDark(dark);
      QCoreApplication::processEvents();
      const QImage window = view.grabWindow();
      for (const char* name : names) {
        SCOPED_TRACE(name);
        QQuickItem* icon = find(name);
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->isVisible());
        EXPECT_TRUE(icon->property("drawn").toBool());
        const QColor ink = icon->property("color").value<QColor>();
        // The pixel at the icon's top left corner stands for the background, as the drawing does
        // not reach into it.
        const QColor ground = window.pixelColor(icon->mapToScene({0, 0}).toPoint());
        // Lightness runs from 0 to 255. Ink of the right colour on a sheet of nearly the same
        // would pass the next check and still be hard to see, hence the distance.
        EXPECT_GT(std::abs(ground.lightness() - ink.lightness()), 60) << "the ink stands out from the sheet";
        EXPECT_GT(velaro::testing::inkedPixels(window, *icon, ink), 8) << "the icon is drawn";
      }
      save(shot, dark);
    }
    // The light theme again, so the steps that follow and the arrow's comparison start from the
    // same colours.
    AppTheme::of(engine).setDark(false);
    QCoreApplication::processEvents();
  };
  expectDrawn({"dialog-icon", "link-meta-lifetime-icon", "link-meta-callback-icon", "link-history-share-0-icon"},
              QStringLiteral("mobile-link-history-icons"));
  tap("link-add-new");
  ASSERT_TRUE(until([&] { return find("link-dialog") != nullptr; }));
  expectDrawn({"link-sheet-icon", "link-paste-all-icon", "link-used-urls-icon", "link-paste-icon"},
              QStringLiteral("mobile-link-sheet-icons"));
  EXPECT_EQ(find("link-paste-all")->property("text").toString(), "") << "no glyph beside the drawing";
  tap("link-advanced");
  ASSERT_TRUE(until([&] { return find("link-auth-dialog") != nullptr; }));
  // The extension's arrow points to the end while closed, more of it in
  // the start half of its top, and down while open, its top even.
  const auto arrowEnds = [&] {
    QQuickItem* arrow = find("link-extra-arrow");
    EXPECT_TRUE(arrow && arrow->property("drawn").toBool());
    const QImage window = view.grabWindow();
    // Makes sure there is something to compare. For the open arrow the two halves have to be
    // equal, which an empty picture would satisfy as well.
    EXPECT_GT(velaro::testing::markedPixelsIn(window, *arrow, QRectF(0, 0, 24, 24)), 4) << "shown";
    return velaro::testing::topHalvesMarked(window, *arrow);
  };
  const auto [closedStart, closedEnd] = arrowEnds();
  EXPECT_GT(closedStart, closedEnd) << "towards the end";
  tap("link-extra");
  ASSERT_TRUE(until([&] { return shows("link-callback"); }));
  const auto [openStart, openEnd] = arrowEnds();
  EXPECT_EQ(openStart, openEnd) << "down, even on both sides";
  tap("link-callback");
  // The buttons of the callback come with its text: the one that clears it shows up once more than
  // the bare start is there, and it has to be visible before it is looked at.
  retype(QStringLiteral("https://cb.example.org"));
  ASSERT_TRUE(until([&] { return shows("link-callback-clear"); }));
  expectDrawn({"link-auth-used-icon", "link-callback-paste-icon", "link-callback-clear-icon"},
              QStringLiteral("mobile-link-login-sheet-icons"));
}

// One history feeds three lists: the used addresses, the used configurations and the history
// itself. The test moves between them, and what is deleted in one has to be missing in the others.
TEST_F(MobileLinkSheets, UsedAddressesAndConfigurationsComeFromTheHistoryAndTheTitleLeadsBack) {
  const models::LinkPreset plain{.url = QStringLiteral("https://plain.example.org/a/")};
  const models::LinkPreset login{.url = QStringLiteral("HTTP://login.example.com/b"),
                                 .rootToken = QStringLiteral("root-1"),
                                 .lifetime = std::chrono::hours(1),
                                 .callback = QStringLiteral("https://cb.example.net/done")};
  // The same address stands at both ends and the scheme of the other is in capitals. The first is
  // to be listed once, and the second has to lose its scheme all the same.
  account_->linkHistory = {plain, login, plain};
  ASSERT_NO_FATAL_FAILURE(openLinkSheet("link-history-dialog"));
  tap("link-add-new");
  ASSERT_TRUE(until([&] { return find("link-dialog") != nullptr; }));

  // 用过的网址: each address once, without its scheme and final slash.
  ASSERT_TRUE(shows("link-used-urls"));
  EXPECT_EQ(propertyOf("link-used-urls", "tip").toString(), "用过的网址");
  tap("link-used-urls");
  ASSERT_TRUE(until([&] { return find("link-urls-sheet") != nullptr; }));
  EXPECT_EQ(textOf("link-urls-title"), "用过的网址");
  const auto bare = [&](int row) {
    QQuickItem* item = find(QStringLiteral("link-url-row-%1").arg(row));
    return item ? item->property("modelData").toMap().value("bare").toString() : QString();
  };
  EXPECT_TRUE(until([&] { return bare(0) == "plain.example.org/a" && bare(1) == "login.example.com/b"; }))
      << bare(0).toStdString() << " " << bare(1).toStdString();
  EXPECT_EQ(find("link-url-row-2"), nullptr) << "an address twice in the history is listed once";
  tap("link-url-row-1");
  ASSERT_TRUE(until([&] { return find("link-urls-sheet") == nullptr; }));
  // Choosing an entry fills in the address as it was stored, capitals included, not the shortened
  // form from the list.
  EXPECT_EQ(textOf("link-url"), login.url);

  // 用过的配置 on the login sheet: no add row; 编辑 loads the entry.
  tap("link-advanced");
  ASSERT_TRUE(until([&] { return find("link-auth-dialog") != nullptr; }));
  ASSERT_TRUE(shows("link-auth-used"));
  tap("link-auth-used");
  ASSERT_TRUE(until([&] { return find("link-history-dialog") != nullptr; }));
  EXPECT_EQ(textOf("dialog-title", find("link-history-dialog")), "用过的配置");
  EXPECT_FALSE(shows("link-add-new"));
  // Three entries are in the history, but the two without a login are left out here.
  EXPECT_EQ(find("link-history-row-1"), nullptr) << "only the entry with a login";
  slideOpen(view, find("link-history-row-0"));
  ASSERT_TRUE(until([&] { return find("swipe-face", find("link-history-row-0"))->x() <= -160; }));
  (void)view.grabWindow();
  QQuickItem* edit = find("swipe-action-0", find("link-history-row-0"));
  ASSERT_NE(edit, nullptr);
  QTest::mouseClick(&view, Qt::LeftButton, {}, edit->mapToScene({edit->width() / 2, edit->height() / 2}).toPoint());
  ASSERT_TRUE(until([&] { return find("link-history-dialog") == nullptr; }));
  EXPECT_EQ(textOf("link-auth-url"), login.url);
  EXPECT_EQ(textOf("link-root-token"), "root-1");
  // The first chip stands for the hour that the entry was saved with.
  EXPECT_TRUE(propertyOf("link-lifetime-0", "chosen").toBool());
  EXPECT_TRUE(shows("link-callback")) << "an entry with a callback opens 扩展";
  EXPECT_EQ(textOf("link-callback"), login.callback);

  // Deleting the last used configuration closes its list and takes its button away.
  tap("link-auth-used");
  ASSERT_TRUE(until([&] { return find("link-history-dialog") != nullptr; }));
  slideOpen(view, find("link-history-row-0"));
  ASSERT_TRUE(until([&] { return find("swipe-face", find("link-history-row-0"))->x() <= -160; }));
  (void)view.grabWindow();
  QQuickItem* remove = find("swipe-delete", find("link-history-row-0"));
  ASSERT_NE(remove, nullptr);
  QTest::mouseClick(&view, Qt::LeftButton, {}, remove->mapToScene({remove->width() / 2, remove->height() / 2}).toPoint());
  // Its one entry is gone, so the list closes by itself and returns to the login sheet.
  ASSERT_TRUE(until([&] { return find("link-history-dialog") == nullptr; }));
  EXPECT_TRUE(until([&] { return !shows("link-auth-used"); }));
  EXPECT_FALSE(account_->linkHistory.contains(login)) << "the flow forgets it";
  QTest::keyClick(&view, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return find("link-auth-dialog") == nullptr; }));

  // 网址 goes back to the history list, without the entry deleted.
  tap("link-back-to-list");
  ASSERT_TRUE(until([&] { return find("link-history-dialog") != nullptr; }));
  EXPECT_EQ(find("link-dialog"), nullptr);
  // Two entries are left of the three, at the numbers 0 and 1.
  EXPECT_EQ(find("link-history-row-2"), nullptr);
  EXPECT_EQ(find("history-site-name", find("link-history-row-0"))->property("text").toString(), "plain.example.org");

  // The last row deleted, an empty compose sheet opens without a step back.
  for (int left = 2; left > 0; --left) {
    SCOPED_TRACE(left);
    QQuickItem* row = find("link-history-row-0");
    ASSERT_NE(row, nullptr);
    slideOpen(view, row);
    ASSERT_TRUE(until([&] { return find("swipe-face", row)->x() <= -160; }));
    (void)view.grabWindow();
    QQuickItem* gone = find("swipe-delete", row);
    QTest::mouseClick(&view, Qt::LeftButton, {}, gone->mapToScene({gone->width() / 2, gone->height() / 2}).toPoint());
    // With two rows left the row numbered 1 has to disappear, and then the row numbered 0, so the
    // wait follows the number of rows.
    ASSERT_TRUE(until([&] { return find(QStringLiteral("link-history-row-%1").arg(left - 1)) == nullptr; }));
  }
  ASSERT_TRUE(until([&] { return find("link-dialog") != nullptr; }));
  EXPECT_TRUE(account_->linkHistory.isEmpty());
  EXPECT_EQ(textOf("link-url"), "https://");
  EXPECT_FALSE(shows("link-used-urls"));
  tap("link-back-to-list");
  clock_.advance(0);
  EXPECT_NE(find("link-dialog"), nullptr) << "nothing left to go back to";
}

// The phone's history rows and used addresses draw what the preview cache
// holds of each site, fetched through the app's web tools: the page name and
// icon, else the host and the letter circle, the letter also for an icon
// that does not decode.
TEST_F(MobileLinkSheets, TheSheetsRowsShowTheCachedSitesElseTheirHostsAndLetters) {
  // The three cases are a site with a name and a good icon, one with a name and an icon that
  // cannot be decoded, and one that is not reached at all.
  const models::LinkPreset good{.url = QStringLiteral("https://a.example.org/docs")};
  const models::LinkPreset broken{.url = QStringLiteral("https://b.example.org/")};
  const models::LinkPreset unknown{.url = QStringLiteral("https://www.d.example.org/")};  // no such host
  for (const char* host : {"a.example.org", "b.example.org"}) {
    // Two of the hosts get an address from the test's resolver. The third has none, so its page
    // cannot be fetched and the row falls back on what the link itself says.
    resolver_.names[QString::fromLatin1(host)] = {QHostAddress(QStringLiteral("93.184.216.34"))};
  }
  const QHash<QString, std::pair<QByteArray, QByteArray>> site{
      {good.url, {"text/html", R"(<title>Alpha Docs</title><link rel="icon" href="/a.png">)"}},
      {"https://a.example.org/a.png", {"image/png", testing::squarePng(32)}},
      {broken.url, {"text/html", R"(<title>Beta</title><link rel="icon" href="/b.png">)"}},
      {"https://b.example.org/b.png", {"image/png", "\x89PNG not a picture"}}};
  // Answers for the whole web: a known address gets its type and its content, anything else a 404.
  // No request leaves the test.
  web_.handler = [&site](const BlobHttpRequest& request) {
    testing::FakeBlobAnswer answer;
    const auto found = site.constFind(request.url.toString());
    if (found == site.cend()) {
      answer.status = 404;
      return answer;
    }
    answer.headers = {{"content-type", found->first}};
    answer.body = found->second;
    return answer;
  };
  account_->linkHistory = {good, broken, unknown};
  ASSERT_NO_FATAL_FAILURE(openLinkSheet("link-history-dialog"));
  const struct {
    const char* name;
    bool picture;
  } rows[] = {{"Alpha Docs", true}, {"Beta", false}, {"d.example.org", false}};
  const auto nameOf = [&](int row) { return textOf("history-site-name", find(QStringLiteral("link-history-row-%1").arg(row))); };
  const auto pictureIn = [&](const QString& icon, const QString& row) {
    QQuickItem* from = find(row);
    EXPECT_NE(from, nullptr) << row.toStdString();
    QQuickItem* item = from ? find(icon, from) : nullptr;
    // A row without the item counts as one without a picture; a missing row is reported as a
    // failure of its own.
    return item && item->property("showsPicture").toBool();
  };
  // The names arrive after the sheet has opened. The third row has nothing to wait for, as its
  // host is shown from the beginning.
  EXPECT_TRUE(until([&] { return nameOf(0) == "Alpha Docs" && nameOf(1) == "Beta"; })) << nameOf(0).toStdString();
  (void)view.grabWindow();
  for (int index = 0; index < 3; ++index) {
    EXPECT_EQ(nameOf(index), QString::fromUtf8(rows[index].name)) << index;
    EXPECT_EQ(pictureIn("history-site-icon", QStringLiteral("link-history-row-%1").arg(index)), rows[index].picture)
        << index;
  }

  tap("link-add-new");
  ASSERT_TRUE(until([&] { return find("link-dialog") != nullptr; }));
  tap("link-used-urls");
  ASSERT_TRUE(until([&] { return find("link-url-row-2") != nullptr; }));
  for (int index = 0; index < 3; ++index) {
    // The used addresses keep the order of the history, so the same table serves for both lists.
    EXPECT_EQ(pictureIn("link-url-site-icon", QStringLiteral("link-url-row-%1").arg(index)), rows[index].picture)
        << index;
  }
}

// A menu on the page stack over the conversations: the tap on its entry is
// the entry's, not also the row's under it.
TEST_F(MobileScreens, AMenuEntryOverTheRowsTapsNoRowBelow) {
  // Six more conversations fill the list, so that rows lie under the place where the menu opens.
  for (int n = 1; n <= 6; ++n) receive(addFriend(*account_, QStringLiteral("S-f%1").arg(n)), n, QStringLiteral("消息 %1").arg(n));
  receive(peer_, 10, "你好");
  ASSERT_NE(showMobile(false, true), nullptr);
  QQuickItem* row = find("chat-row-chat-S-peer-");
  ASSERT_NE(row, nullptr);
  QTest::mouseClick(&view, Qt::RightButton, {}, row->mapToScene({row->width() / 2, row->height() / 2}).toPoint());
  ASSERT_TRUE(until([&] { return find("menu-entry-1") != nullptr; }));
  (void)view.grabWindow();
  QQuickItem* entry = find("menu-entry-1");
  const QPoint at = entry->mapToScene({entry->width() / 2, entry->height() / 2}).toPoint();
  QQuickItem* rows = find("mobile-chat-rows");
  // Checks the setting itself: the point of the tap has to fall within the rows' content. Over
  // empty space the test would pass without proving anything.
  ASSERT_LT(rows->mapFromScene(at).y(), rows->property("contentHeight").toReal()) << "a row lies under the entry";
  QTest::mouseClick(&view, Qt::LeftButton, {}, at);
  ASSERT_TRUE(until([&] { return find("confirm-dialog") != nullptr; })) << "删除会话 asks first";
  clock_.advance(0);
  EXPECT_EQ(find("mobile-chat-screen"), nullptr) << "no conversation opened under the entry";
  // The menu has given way to the question, and neither it nor a chat is left on the stack with
  // it.
  EXPECT_EQ(pages().rowCount(), 1) << "only the question on the stack";
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_TRUE(until([&] { return find("confirm-dialog") == nullptr; }));
}

// Follows the calls tab through its list, the page for choosing entries and the page for a new
// call, in both themes. Nothing is deleted and no call is started, so the second round sees the
// same list.
TEST_F(MobileScreens, TheCallLogItsSelectionPageAndTheNewCallPage) {
  using models::CallResult;
  // A call service, so the new call page can start what it ticks.
  ScriptedCalls oneToOne;
  oneToOne_ = &oneToOne;
  // The call service has to be in place before the reload, which builds the account anew with it.
  // Amy is then looked up again by her id, so that the test works with the friend now in the
  // account.
  reload();
  amy_ = *std::ranges::find(account_->friends, QStringLiteral("S-amy"), &models::Friend::sid);
  // Files one entry. The age is counted back from the test's clock, and the last number is the
  // length of the talk, which stays 0 for calls that did not come about.
  const auto record = [this](const char* id, const FriendPtr& peer, CallResult result, bool out, bool video,
                             qint64 ageMs, qint64 ms = 0) {
    account_->callLogs.append({.id = id, .peer = peer->sid, .out = out, .video = video,
                               .at = models::timeFromMilliseconds(clock_.nowMs() - ageMs), .result = result, .ms = ms});
  };
  // One of each kind: a missed call a minute ago, a video talk of 754,000 ms, or 12 minutes and 34
  // seconds, an hour ago, and two outgoing calls without a talk, two and three days old.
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

    tap("call-log-edit");
    ASSERT_TRUE(until([&] { return shows("popover-1"); })) << "the edit menu opens";
    tap("popover-1");  // "选择通话"
    clock_.advance(0);
    ASSERT_NE(find("mobile-call-select"), nullptr);
    view.grabWindow();  // the page just pushed takes taps once a frame has drawn it
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("call-select-row-1")->mapToScene({120, 30}).toPoint());
    // The number on the button follows the ticks, and one row has been ticked.
    EXPECT_EQ(textOf("call-select-delete"), "删除(1)");
    save(QStringLiteral("mobile-call-select"), dark);
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("mobile-back")->mapToScene({10, 10}).toPoint());
    EXPECT_EQ(pages().depth(), 0);

    newChatFlows().newCall(nullptr, account_, true);
    // The page comes after a check that runs on its own, so it is waited for and not looked up at
    // once.
    ASSERT_TRUE(until([&] { return find("mobile-new-call") != nullptr; })) << "the phone's own page, after the network check";
    EXPECT_EQ(textOf("mobile-bar-title"), "拨打视频");
    view.grabWindow();  // the page just pushed takes taps once a frame has drawn it
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("new-call-row-0")->mapToScene({120, 30}).toPoint());
    // One person is enough to start a call, unlike a new group, which needs two.
    EXPECT_TRUE(find("new-call-start")->isEnabled());
    save(QStringLiteral("mobile-new-call"), dark);
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("mobile-back")->mapToScene({10, 10}).toPoint());
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// With a camera in place the panel offers its tile. The tile asks which of the two is wanted, and
// choosing the photo takes exactly one picture and closes the question.
TEST_F(MobileScreens, TheCameraTileAsksPhotoOrVideoInASheetAndThePhotoGoesOut) {
  ScriptedCamera camera;
  // Given to the root before the pages are built, so the panel knows of a camera when it decides
  // on its tiles.
  root.setCamera(camera);
  receive(peer_, 1, "你好！明天下午三点见 😊");
  root.setPresentation(ApplicationRoot::Mobile);
  for (const bool dark : {false, true}) {
    ASSERT_NE(showMobile(dark, true), nullptr);
    openPeer();
    tap("composer-add");
    ASSERT_TRUE(shows("composer-tile-camera"));
    // The count goes on through both themes, so each round compares with the number it started
    // from.
    const int before = camera.photos;
    tap("composer-tile-camera");
    ASSERT_TRUE(until([&] { return find("option-sheet") != nullptr; }));
    EXPECT_NE(find("option-photo"), nullptr);
    EXPECT_NE(find("option-video"), nullptr);
    save(QStringLiteral("mobile-camera-mode-sheet"), dark);
    tap("option-photo");
    EXPECT_TRUE(until([&] { return camera.photos == before + 1 && find("option-sheet") == nullptr; }));
    tap("mobile-back");
  }
}

// A picture of a note opens in the phone's media viewer, a page of the
// stack over the editor that Back closes alone.
TEST_F(MobileScreens, APictureTappedInTheNoteEditorOpensThePhonesViewerOverIt) {
  ScriptedCamera camera;
  QImage shot(80, 60, QImage::Format_RGB32);
  shot.fill(QColor(200, 90, 40));
  // The picture the camera will hand over, a real PNG, because the editor and the viewer have to
  // decode and draw it.
  camera.photo = velaro::testing::pngBytes(shot);
  root.setCamera(camera);
  root.setPresentation(ApplicationRoot::Mobile);
  ASSERT_NE(showMobile(false, true), nullptr);
  // Opens a new note by its key through the home's own open, the same stack of pages that Back
  // works on.
  QMetaObject::invokeMethod(home_->property("home").value<QObject*>(), "open",
                            Q_ARG(QStringList, (QStringList{"fav", "new"})));
  ASSERT_TRUE(until([&] { return find("mobile-note-editor") != nullptr; }));
  tap("note-tool-image");
  ASSERT_TRUE(until([&] { return find("option-camera") != nullptr; }));
  tap("option-camera");
  // The line of text the note begins with has the number 0, so the photo placed after it has the
  // number 1.
  ASSERT_TRUE(until([&] { return find("note-picture-1") != nullptr; })) << "the photo after the first line";
  EXPECT_EQ(find("mobile-media-viewer"), nullptr);

  tap("note-picture-1");
  ASSERT_TRUE(until([&] { return find("mobile-media-viewer") != nullptr; }));
  EXPECT_EQ(find("media-viewer"), nullptr) << "not the desktop's viewer";
  // The editor is still on the stack under the viewer, which is what Escape has to return to.
  EXPECT_EQ(pages().rowCount(), 2) << "on the page stack, over the editor";
  // The page is there before its picture is, so the drawing is waited for before the buttons are
  // judged.
  ASSERT_TRUE(until([&] { return find("viewer-picture") != nullptr && find("viewer-picture")->isVisible(); }));
  EXPECT_TRUE(find("viewer-save")->isVisible());
  EXPECT_FALSE(find("viewer-forward")->isVisible()) << "a note's picture is not a message to forward";
  save(QStringLiteral("mobile-note-picture-viewer"), false);
  QTest::keyClick(&view, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return find("mobile-media-viewer") == nullptr; }));
  EXPECT_EQ(pages().keys(), (QList<QStringList>{{"fav", "new"}})) << "the editor stays";
}

// The phone's file dialog opens over its window, wherever that lies on the
// screen, as the window's transient child: without a parent it would open
// centred on the screen, far from a window as small as a phone's.
TEST_F(MobileScreens, TheFileDialogOpensOverThePhonesWindow) {
  receive(peer_, 1, "发个文件给我");
  root.setPresentation(ApplicationRoot::Mobile);
  ASSERT_NE(showMobile(false, true), nullptr);
  // The window is moved well to the side, so that its middle and the middle of the screen are
  // different places and the checks can tell them apart.
  view.setPosition(1500, 120);
  openPeer();
  tap("composer-add");
  ASSERT_TRUE(shows("composer-tile-file"));
  // The dialog runs its own loop inside the tap: it is read and closed from there.
  bool seen = false;
  QRect placed;
  QWindow* over = nullptr;
  QTimer watcher;
  // An interval of 0 fires on each turn of whichever event loop is running, and that includes the
  // one the dialog starts inside the tap.
  watcher.setInterval(0);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(widget);
      if (!dialog || !dialog->isVisible()) continue;
      // The place and the window it belongs to are read before the dialog is rejected, for it is
      // gone afterwards. Rejecting it ends its loop, which lets the tap below return.
      placed = dialog->geometry();
      over = dialog->windowHandle()->transientParent();
      seen = true;
      watcher.stop();
      dialog->reject();
    }
  });
  watcher.start();
  tap("composer-tile-file");
  ASSERT_TRUE(until([&] { return seen; }));
  EXPECT_EQ(over, &view);
  const QRect window = view.geometry();
  EXPECT_NEAR(placed.center().x(), window.center().x(), 2) << "over the window, not the screen's middle";
  EXPECT_NEAR(placed.center().y(), window.center().y(), 2);
  // The dialog may be as wide and as high as the window, or 360 by 420 if the window is smaller
  // than that. Here the limits are 390 and 844.
  EXPECT_LE(placed.width(), std::max(window.width(), 360));
  EXPECT_LE(placed.height(), std::max(window.height(), 420));
}

// The dialog accepts a PIN of four characters, blanks among them, and the keyboard's own key must
// not get round that limit. Both themes go through the same entry and end with the answer.
TEST_F(MobileScreens, ThePinEntryDialogConfirmsFourCharactersAndShowsThemOnTheEye) {
  WindowChatSheets sheets(ui, {}, WindowChatSheets::Form::sheets);
  for (const bool dark : {false, true}) {
    ASSERT_NE(showMobile(dark, true), nullptr);
    // The question waits for the user as a task. Its outcome is held here, so the test can ask at
    // each step whether it has already answered.
    velaro::testing::TaskOutcome<std::optional<QString>> typed(sheets.enterPin(QStringLiteral("猫的名字"), 4, false));
    ASSERT_TRUE(until([&] { return find("pin-entry-surface") != nullptr; })) << "the phone's form of the dialog";
    EXPECT_EQ(textOf("pin-entry-hint"), "提示：猫的名字");
    EXPECT_EQ(textOf("pin-entry-tries"), "还可以试 4 次");
    tap("pin-entry-field");
    // The blank is typed on purpose: it counts as a character and has to be in the answer.
    for (const char key : std::string_view("ab ")) QTest::keyClick(&view, key);
    EXPECT_FALSE(find("pin-entry-confirm")->isEnabled()) << "three characters are not enough";
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_FALSE(typed.done()) << "nor for the keyboard's done key";
    QTest::keyClick(&view, '1');
    EXPECT_TRUE(find("pin-entry-confirm")->isEnabled());
    save(QStringLiteral("mobile-pin-entry"), dark);
    tap("pin-entry-reveal");
    // 0 is the normal echo mode of a text input, which shows the characters as they are.
    EXPECT_EQ(find("pin-entry-field")->property("echoMode").toInt(), 0) << "shown in the clear";
    save(QStringLiteral("mobile-pin-entry-shown"), dark);
    tap("pin-entry-confirm");
    ASSERT_TRUE(until([&] { return typed.done(); }));
    EXPECT_EQ(typed.take(), std::optional<QString>(QStringLiteral("ab 1"))) << "as typed, the blank kept";
  }
}

// Checks the frame around three kinds of media: a picture without a caption, one with a caption
// and a video without a preview. Where the time goes depends on the caption.
TEST_F(MobileScreens, PicturesWithThumbnailsAndVideosAreFramedWithTheirTimeOnThem) {
  QImage stripes(64, 48, QImage::Format_RGB32);
  stripes.fill(QColor("#3B82F6"));
  const QByteArray thumb = velaro::testing::pngBytes(stripes);
  const auto shown = [&](const char* kind, const char* caption, bool withThumb) {
    MediaInfo media;
    media.kind = QString::fromLatin1(kind);
    // Kind and caption together make the address, so the two pictures have different ones and are
    // not taken for the same file.
    media.url = QStringLiteral("blob-") + QString::fromLatin1(kind) + QString::fromUtf8(caption);
    media.name = QStringLiteral("p.jpg");
    media.mime = QStringLiteral("image/jpeg");
    media.width = 640;
    media.height = 480;
    media.caption = QString::fromUtf8(caption);
    if (withThumb) media.thumb = thumb;
    return media;
  };
  const std::pair<int, MediaInfo> messages[] = {
      {1, shown("image", "", true)}, {2, shown("image", "湖边", true)}, {3, shown("video", "", false)}};
  for (const auto& [n, media] : messages) {
    // A second passes between the messages, so their times differ and keep them in the order of
    // their numbers.
    clock_.advance(1000);
    models::Message message(models::Message::Fields{
        .id = idOf(n), .at = models::timeFromMilliseconds(clock_.nowMs()), .text = {}, .media = media});
    await(state().receiveMessage(account_, peer_, message, false));
  }
  root.setPresentation(ApplicationRoot::Mobile);
  for (const bool dark : {false, true}) {
    ASSERT_NE(showMobile(dark, true), nullptr);
    openPeer();
    for (int n = 1; n <= 3; ++n) {
      QQuickItem* row = find("message-" + idOf(n));
      ASSERT_NE(row, nullptr) << n;
      // The video has no preview picture to give it a shape, and still has to get its frame.
      EXPECT_NE(find("bubble-frame", row), nullptr) << n;
    }
    QQuickItem* time = find("media-time", find("message-" + idOf(1)));
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(time->isVisible()) << "without a caption the time is on the picture";
    EXPECT_FALSE(find("media-time", find("message-" + idOf(2)))->isVisible()) << "with one it stands beside";
    save(QStringLiteral("mobile-framed-media"), dark);
    tap("mobile-back");
  }
}

// Every key the app opens while the phone's home runs has a phone page:
// none falls through to the fallback, and Escape takes each away. The keys
// of one record (a moment, a broadcast, a multi-send, an opened note, a
// backup's chat) are opened only with their record, by their own tests.
TEST_F(MobileScreens, EveryKeyThePhoneOpensHasItsOwnPage) {
  // Started before the home is shown, so complaints from building it count as well as those from
  // the pages.
  velaro::testing::LogCapture log;
  ASSERT_NE(showMobile(false, true), nullptr);
  const QString sid = peer_->sid;
  const QString uid = account_->keys.uid;
  // The first word of a key names the page and the rest says what it is for: a friend's id, an
  // account's id, or a part of the page such as the language under the settings. A new page
  // belongs in this list, or nothing here will notice that the phone lacks it.
  const QList<QStringList> keys{
      {"chat", sid, ""},
      {"friend", sid},
      {"new", "1"},
      {"requests"},
      {"disconnected"},
      {"contact-search"},
      {"call-select"},
      {"new-call", "voice"},
      {"new-call", "video"},
      {"favorites"},
      {"fav", "new"},
      {"received-links"},
      {"received-notes"},
      {"moments"},
      {"moments", "notices"},
      {"moments", "compose"},
      {"friend-moments", sid},
      {"friend-notes", sid},
      {"contact-copy-progress", uid},
      {"add-account"},
      {"account-info", uid},
      {"blacklist", uid},
      {"contact-copy", uid},
      {"backup-create", uid},
      {"backup-records", uid},
      {"settings"},
      {"settings", "lang"},
      {"settings", "theme"},
      {"settings", "home-style"},
      {"settings", "identity-notifications"},
      {"settings", "identity-note"},
      {"settings", "mnemonic"},
      {"settings", "move"},
      {"settings", "move-out"},
      {"settings", "move-in"},
      {"settings", "account"},
      {"settings", "qr"},
  };
  expectPhonePagesFor(pages(), clock_, keys);
  EXPECT_EQ(complaintsIn(log), "");
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
