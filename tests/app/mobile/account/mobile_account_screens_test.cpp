// The phone's first-run page, account switcher and account pages rendered
// offscreen at 390 x 844, light and dark (the PNGs land in the build
// folder's screens/), and the taps that reach them.
#include <gtest/gtest.h>

#include <QTest>

#include <QBuffer>
#include <QImage>
#include <string_view>

#include "app/qr_reading/scripted_qr_scanner.h"
#include "chat_fixture.h"
#include "dialog_layer_view.h"
#include "home_screen.h"
#include "move_out_shots.h"
#include "runtime/detached.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/contacts/avatar_crop_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Before the screens, so that it outlives the pages that scan with it.
struct WithScriptedCamera {
  ScriptedQrScanner camera;
};

// Bases are built from left to right and destroyed in reverse, which is what puts the camera's
// life around that of the others; moving WithScriptedCamera further back would undo it.
class MobileAccountScreens : protected WithScriptedCamera, public ChatTest, protected HomeScreen {
 protected:
  MobileAccountScreens() : HomeScreen(390, 844) {
    account_->nickname = QStringLiteral("小明");
    account_->note = QStringLiteral("工作号");
    peer_->connected = true;
    peer_->nickname = QStringLiteral("周晓雨");
    peer_->markChanged();
  }

  // showMobile() calls this each time, so a root that already has a state is left alone; attaching
  // happens once in a test, however many pages are shown.
  void attachRoot() {
    if (root.state()) return;
    root.attach(state(), ui);
    root.setClock(clock_);
    root.setQrScanner(camera);
  }
  // The phone's onboarding with the dialog layer over it, no identity entered.
  bool showOnboarding(bool dark) {
    // screenPages is a required property, so it has to be in the map of initial values or the page
    // would not load. The DialogLayer comes after the onboarding because QML draws later siblings
    // on top.
    return showPage("import QtQuick\nimport Sorvani.App\nItem {\n"
                    "  required property ScreenPages screenPages\n"
                    "  MobileOnboarding { anchors.fill: parent; screenPages: parent.screenPages }\n"
                    "  DialogLayer { anchors.fill: parent }\n}\n",
                    dark, {{"screenPages", QVariant::fromValue<QObject*>(root.screenPageFactory())}});
  }
  // The mobile root in the theme, with that key's page pushed when one is given.
  bool showMobile(bool dark, const QStringList& key = {}) {
    // The identity is entered and the account put in front before the QML is loaded, so the page
    // finds both when it is built. Each call loads a new root page, which lets a test call this
    // again to start over from the home.
    state().enterMaster(identity_);
    state().switchTo(account_);
    attachRoot();
    QObject* item = showPage("import QtQuick\nimport Sorvani.App\nMobileRoot {\n"
                             "  dialogView: Component { DialogView {} }\n"
                             "  DialogLayer { anchors.fill: parent; z: 10 }\n}\n",
                             dark, rootForPhone());
    if (!item) return false;
    QObject* mobileHome = item->property("homeModel").value<QObject*>();
    // The cast is unchecked: "pages" has to hold a MobilePageStack. The pointer belongs to the
    // page just shown and is replaced at the next call.
    pages_ = static_cast<MobilePageStack*>(mobileHome->property("pages").value<QObject*>());
    if (!key.isEmpty()) {
      QObject* homeModel = mobileHome->property("home").value<QObject*>();
      // The page is opened by the method's name through Qt's meta-object, so a renamed or changed
      // open() shows up here at run time and not when compiling.
      EXPECT_TRUE(QMetaObject::invokeMethod(homeModel, "open", Q_ARG(QStringList, key)));
    }
    // The grabbed image is thrown away. The grab is made for the frame it renders, which brings
    // the layout up to date before a test looks for items or taps them.
    clock_.advance(0);
    QCoreApplication::processEvents();
    (void)view.grabWindow();
    return true;
  }
  void tap(const QString& objectName) {
    QQuickItem* target = find(objectName);
    // A fatal assertion leaves only this function, so after a missing target the test itself goes
    // on, with the failure recorded.
    ASSERT_NE(target, nullptr) << objectName.toStdString();
    // The click goes to the item's middle in window coordinates: an item of 100 x 40 whose corner
    // is at (20, 300) is clicked at (70, 320).
    QTest::mouseClick(&view, Qt::LeftButton, {}, target->mapToScene({target->width() / 2, target->height() / 2}).toPoint());
    QCoreApplication::processEvents();
    (void)view.grabWindow();
  }
  // The uid is made from the user name, so two calls in one test need different names. The unread
  // count sits on a conversation with a contact that is added just for it.
  AccountPtr secondAccount(const QString& username, int unread) {
    const AccountPtr other = addAccount(*identity_, username + QStringLiteral("-uid"));
    other->keys.username = username;
    const FriendPtr contact = addFriend(*other, QStringLiteral("S-") + username);
    const ConversationPtr chat = state().conversationWith(other, contact);
    chat->unread = unread;
    return other;
  }

  // Null until showMobile() has succeeded once, so tests read it only after that.
  MobilePageStack* pages_ = nullptr;
};

TEST_F(MobileAccountScreens, TheWelcomePageAsksForTheAgreementFirst) {
  // The fixture may start with an identity, and the welcome page is for a phone without one.
  state().exitMaster();
  attachRoot();
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(showOnboarding(dark));
    ASSERT_NE(find("mobile-welcome"), nullptr);
    save(QStringLiteral("mobile-welcome"), dark);
  }
  tap("welcome-create");
  ASSERT_NE(find("confirm-dialog"), nullptr) << "the agreement is asked for first";
  EXPECT_EQ(find("confirm-content")->property("text").toString(), "请先阅读并同意用户协议和隐私协议");
  tap("confirm-ok");
  // The root was given clock_, but the dialog is waited out on uiClock, so it is that one which
  // has to move before the next page is looked for.
  uiClock.advance(1000);
  QCoreApplication::processEvents();
  (void)view.grabWindow();
  ASSERT_NE(find("quick-create"), nullptr) << "agreeing opens the creation";
  // Agreeing in the dialog also ticks the box on the welcome page, and that tick is why the import
  // below opens without a question.
  EXPECT_TRUE(find("welcome-agree")->property("selected").toBool());
  save(QStringLiteral("mobile-quick-create"), true);  // the loop above ended dark
  tap("mobile-back");
  tap("welcome-import");
  ASSERT_NE(find("import-master"), nullptr) << "agreed once, asked no more";
  EXPECT_EQ(find("import-cell-0")->parentItem()->parentItem()->property("columns").toInt(), 3) << "three a row";
  save(QStringLiteral("mobile-import"), true);
}

// The quick creation, the advanced creation's two pages and the import are
// pages of the phone: a bar with the title in its middle, the fields under
// their sections and the button pinned to the bottom; the import's cells take
// words three a row, and only "导入" checks them.
TEST_F(MobileAccountScreens, TheOnboardingStepsArePhonePages) {
  state().exitMaster();
  attachRoot();
  ASSERT_TRUE(showOnboarding(false));
  // Key presses and active focus need an active window; the typing further down would otherwise go
  // nowhere.
  view.requestActivate();
  // Ticked in advance, so that the buttons open their pages directly and no dialog gets between
  // the steps.
  tap("welcome-agree");
  const auto centred = [&](QQuickItem* page, const char* title) {
    // The search is limited to the given page, because pages lower in the stack have a bar title
    // of the same name. At a width of 390 the title's middle has to be within 1 of 195.
    QQuickItem* shown = find(QStringLiteral("mobile-bar-title"), page);
    ASSERT_NE(shown, nullptr) << title;
    EXPECT_EQ(shown->property("text").toString(), QString::fromUtf8(title));
    EXPECT_NEAR(shown->mapToScene({shown->width() / 2, 0}).x(), view.width() / 2.0, 1.0) << title;
  };
  const auto pinned = [&](const char* button) {
    QQuickItem* item = find(QString::fromLatin1(button));
    ASSERT_NE(item, nullptr) << button;
    // The button's lower edge has to be 20 above the window's: 824 in a window 844 high.
    EXPECT_NEAR(item->mapToScene({0, item->height()}).y(), view.height() - 20.0, 1.0) << button;
  };

  tap("welcome-create");
  QQuickItem* quick = find("quick-create");
  ASSERT_NE(quick, nullptr);
  centred(quick, "添加账号");
  pinned("quick-create-submit");
  for (const auto& [section, text] : {std::pair{"account-section", "账号"}, std::pair{"account-note-section", "本机备注"}}) {
    QQuickItem* label = find(QString::fromLatin1(section));
    ASSERT_NE(label, nullptr) << section;
    EXPECT_TRUE(label->isVisible()) << section;
    EXPECT_EQ(label->property("text").toString(), QString::fromUtf8(text));
  }
  // The outer search looks only inside the bar's actions of this page, so a button of that name
  // elsewhere would not do.
  EXPECT_NE(find("advanced-create", find("mobile-bar-actions", quick)), nullptr) << "高级创建 sits in the bar";
  tap("advanced-create");
  QQuickItem* advanced = find("create-master");
  ASSERT_NE(advanced, nullptr);
  centred(advanced, "新建身份");
  pinned("create-master-generate");
  tap("create-master-generate");
  QQuickItem* record = find("record-mnemonic");
  ASSERT_NE(record, nullptr);
  centred(record, "记录助记词");
  pinned("record-finish");
  // The words are counted from 0, so number 23 is the last of 24.
  EXPECT_NE(find("mnemonic-word-23"), nullptr) << "the 24 words";
  EXPECT_FALSE(find("record-finish")->isEnabled()) << "not before the words are written down";
  tap("record-recorded");
  EXPECT_TRUE(find("record-finish")->isEnabled());
  save(QStringLiteral("mobile-record-mnemonic"), false);
  // Three pages lie over the welcome: the quick creation, the advanced one and the record page.
  // Each tap takes one away.
  for (int page = 0; page < 3; ++page) tap("mobile-back");
  EXPECT_EQ(find("quick-create"), nullptr) << "back at the welcome";

  tap("welcome-import");
  QQuickItem* importing = find("import-master");
  ASSERT_NE(importing, nullptr);
  centred(importing, "导入身份");
  pinned("import-submit");
  EXPECT_EQ(find("import-heading")->property("text").toString(), "确认你的助记词");
  QQuickItem* first = find("import-cell-0")->parentItem();
  EXPECT_NEAR(first->width(), 3 * first->height(), 0.5) << "a cell three times as wide as high";
  // Cells 0 to 2 fill the first row, so cell 3 begins the second: one cell height and a gap of 8
  // below the first.
  EXPECT_EQ(find("import-cell-3")->parentItem()->y(), first->y() + first->height() + 8) << "three a row";
  save(QStringLiteral("mobile-import-page"), false);

  tap("import-cell-0");
  // The capital letter is typed on purpose, as the cell has to hold the word in lower case. The
  // space is taken as the end of the word and must not land in the text.
  for (const char key : std::string_view("Abandon ")) QTest::keyClick(&view, key);
  EXPECT_EQ(find("import-cell-0")->property("text").toString(), "abandon") << "a space ends the word";
  EXPECT_TRUE(find("import-cell-1")->hasActiveFocus()) << "and moves on";
  tap("import-cell-23");
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_EQ(find("import-error")->property("text").toString(), "") << "Enter in the last cell checks nothing";
  tap("import-submit");
  // One of the 24 cells is filled, which leaves 23. Only the empty ones are flagged, so the first
  // cell stays unmarked.
  EXPECT_EQ(find("import-error")->property("text").toString(), "还有 23 格没填");
  EXPECT_TRUE(find("import-cell-1")->parentItem()->property("flagged").toBool());
  EXPECT_FALSE(first->property("flagged").toBool());
  save(QStringLiteral("mobile-import-checked"), false);
}

TEST_F(MobileAccountScreens, TheWelcomeAndTheQuickCreationTakeTheKeyboard) {
  state().exitMaster();
  attachRoot();
  ASSERT_TRUE(showOnboarding(false));
  view.requestActivate();
  QCoreApplication::processEvents();
  // Events are processed after each key, so that the focus has moved before the next check or
  // press.
  const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(&view, key, modifiers);
    QCoreApplication::processEvents();
  };
  // The desktop welcome's order: "创建身份", "导入身份", then the agreement.
  for (const char* object : {"welcome-create", "welcome-import", "welcome-agree"}) {
    press(Qt::Key_Tab);
    EXPECT_TRUE(find(object)->hasActiveFocus()) << object;
  }
  QQuickItem* agreement = find("welcome-agree");
  EXPECT_TRUE(find("welcome-agree-focus")->isVisible()) << "the focus shows";
  // Three toggles from unticked: Space sets it, Space clears it, Return sets it again. Ending
  // ticked shows that both keys work, and the creation below needs the tick.
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Space, Qt::Key_Return}) press(key);
  EXPECT_TRUE(agreement->property("selected").toBool()) << "Space and Enter toggle the agreement";
  // Two steps back from the agreement: first to the import button, then to the create button.
  press(Qt::Key_Tab, Qt::ShiftModifier);
  press(Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_TRUE(find("welcome-create")->hasActiveFocus());
  press(Qt::Key_Space);
  ASSERT_NE(find("quick-create"), nullptr) << "agreed by keyboard, no question";
  QQuickItem* username = find("account-username");
  ASSERT_NE(username, nullptr);
  EXPECT_TRUE(username->hasActiveFocus()) << "typing goes to the user name at once";
  tap("advanced-create");
  ASSERT_NE(find("create-master-note"), nullptr);
  EXPECT_TRUE(find("create-master-note")->hasActiveFocus()) << "and on the advanced creation to the note";
}

TEST_F(MobileAccountScreens, TheSwitcherGroupsAccountsOfOneNameAndMarksTheForegroundOne) {
  // Takes the user name of the foreground account but is an account of its own, so the switcher
  // has two entries under one name. "zed" stands alone and has 120 unread messages.
  const AccountPtr twin = secondAccount(account_->username(), 0);
  secondAccount(QStringLiteral("zed"), 120);
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(showMobile(dark));
    tap("home-identity");
    ASSERT_NE(find("mobile-account-switcher"), nullptr);
    save(QStringLiteral("mobile-account-switcher"), dark);
  }
  ASSERT_NE(find("switcher-group-2"), nullptr) << "the two accounts of one user name share a frame";
  EXPECT_NE(find("switcher-group-1"), nullptr);
  EXPECT_TRUE(find("switcher-foreground")->isVisible());
  tap("switcher-add-account");
  ASSERT_EQ(pages_->depth(), 1);
  EXPECT_EQ(pages_->keys().first(), QStringList{"add-account"});
  // Starts over from the home, as the add-account page is still open from the tap before.
  ASSERT_TRUE(showMobile(false));
  tap("home-identity");
  tap(QStringLiteral("switcher-info-zed"));
  EXPECT_EQ(find("mobile-account-switcher"), nullptr) << "the sheet closes";
  ASSERT_EQ(pages_->depth(), 1);
  // A page's key is a list whose first entry names the page; the account's uid comes after it, as
  // in the keys that the next test opens.
  EXPECT_EQ(pages_->keys().first().first(), "account-info");
  ASSERT_NE(find("mobile-account-info"), nullptr);
  EXPECT_EQ(find("account-username")->property("value").toString(), "zed") << "the info of the row's account";
}

TEST_F(MobileAccountScreens, TheAccountPagesLightAndDark) {
  // Gives the blacklist page a row to show.
  account_->blocked.insertOrAssign(QStringLiteral("S-blocked"), QStringLiteral("Spammer"));
  const QString uid = account_->keys.uid;
  // One row for each page: the picture's name, the key that opens it, and the object that must be
  // visible before the picture is saved. The two names differ where a part of the page is what
  // matters, such as the countdown of the contact copy.
  struct Shot {
    const char* name;
    QStringList key;
    const char* shown;
  };
  const Shot shots[] = {
      {"mobile-account-info", {"account-info", uid}, "mobile-account-info"},
      {"mobile-blacklist", {"blacklist", uid}, "mobile-blacklist"},
      {"mobile-contact-copy", {"contact-copy", uid}, "contact-copy-countdown"},
      {"mobile-my-qr", {"settings", "qr"}, "mobile-my-qr"},
      {"mobile-add-account", {"add-account"}, "mobile-add-account-page"},
      {"mobile-mnemonic", {"settings", "mnemonic"}, "mobile-mnemonic"},
      {"mobile-move", {"settings", "move"}, "mobile-move"},
      {"mobile-move-in", {"settings", "move-in"}, "mobile-move-in"},
  };
  for (const Shot& shot : shots) {
    for (const bool dark : {false, true}) {
      SCOPED_TRACE(shot.name);
      ASSERT_TRUE(showMobile(dark, shot.key));
      QQuickItem* shown = find(shot.shown);
      ASSERT_NE(shown, nullptr);
      EXPECT_TRUE(shown->isVisible());
      save(shot.name, dark);
    }
  }
  ASSERT_TRUE(showMobile(false, {"settings", "qr"}));
  tap("my-qr-scan");
  // The depth stays 1 because the new page replaces the QR page; had it been pushed on top, this
  // would be 2 and going back would lead to the code again.
  ASSERT_EQ(pages_->depth(), 1) << "the add-friend page takes the QR page's place";
  EXPECT_EQ(pages_->keys().first(), (QStringList{"new", "1"}));

  ASSERT_TRUE(showMobile(false, {"contact-copy", uid}));
  ASSERT_NE(find("contact-copy-count"), nullptr);
  EXPECT_EQ(find("contact-copy-count")->property("text").toString(), "将复制 1 个联系人");
}

TEST_F(MobileAccountScreens, TheOldDevicesSideWaitingExpiredFailedAndDone) {
  ScriptedMoves moves(clock_);
  // Set before the first showMobile(), so that pages find the scripted moves when they are built.
  root.setMoves(moves);
  for (const MoveOutShot& shot : moveOutShots(moves, clock_)) {
    SCOPED_TRACE(shot.phase.toStdString());
    // Runs once for each phase, before the page exists, while after() runs in each theme on the
    // page that has just been built.
    shot.before();
    for (const bool dark : {false, true}) {
      ASSERT_TRUE(showMobile(dark, {"settings", "move-out"}));
      ASSERT_NE(find("mobile-move-out"), nullptr) << "the phone's own page";
      shot.after();
      QCoreApplication::processEvents();
      (void)view.grabWindow();
      expectMoveOutShown(shot, find(shot.shown), find(QStringLiteral("move-out-qr")));
      save(QStringLiteral("mobile-move-out-") + shot.phase, dark);
    }
  }
  ASSERT_TRUE(showMobile(false, {"settings", "move"}));
  tap("move-out");
  // The finish button is expected only after the flow's own check interval has passed on clock_.
  clock_.advance(MoveOutFlow::kCheckMs);
  // The move page and the move-out page are both open here. Finishing has to take away both, not
  // just the upper one.
  ASSERT_EQ(pages_->depth(), 2);
  tap("move-out-finish");
  EXPECT_EQ(pages_->depth(), 0) << "\"完成\" goes back to the home";
}

TEST_F(MobileAccountScreens, TheNewDevicesSideImportsThePastedCodeAndGoesHome) {
  ScriptedMoves moves(clock_);
  // Scripts an import that brings in one item, which ends in the return to the home checked below.
  moves.result.imported = 1;
  root.setMoves(moves);
  ASSERT_TRUE(showMobile(false, {"settings", "move"}));
  tap("move-in");
  ASSERT_NE(find("mobile-move-in"), nullptr);
  EXPECT_FALSE(find("move-in-run")->isVisible()) << "nothing to import yet";
  // The spaces around the code stand for a careless paste; the code opened further down must come
  // without them.
  find("move-in-field")->setProperty("text", QStringLiteral(" ZVQ-MOVE-2:https://relay.test/t/1 "));
  QCoreApplication::processEvents();
  tap("move-in-run");
  ASSERT_NE(find("confirm-dialog"), nullptr) << "asked first";
  tap("confirm-ok");
  uiClock.advance(1000);
  QCoreApplication::processEvents();
  EXPECT_EQ(moves.opened, QStringList{"ZVQ-MOVE-2:https://relay.test/t/1"});
  // Counted after the confirmation, so the dialog cannot have led to more than one import.
  EXPECT_EQ(moves.imports, 1);
  EXPECT_EQ(pages_->depth(), 0) << "imported: back to the home";
}

TEST_F(MobileAccountScreens, TheNewDevicesSideReadsTheCodeWithTheCameraAndSaysWhenThereIsNone) {
  ScriptedMoves moves(clock_);
  root.setMoves(moves);
  // Set before the scan is tapped, so that the first attempt finds no camera.
  camera.opens = false;
  ASSERT_TRUE(showMobile(false, {"settings", "move-in"}));
  // Used for both attempts, so they differ only in what the camera does.
  const auto scan = [this] {
    tap("move-in-scan");
    clock_.advance(0);  // the camera reads from the frame that shows it
    QCoreApplication::processEvents();
    (void)view.grabWindow();
  };
  scan();
  // The message takes the field's place. The code could not be pasted while it shows, which is why
  // the tap on the square has to bring the field back.
  EXPECT_TRUE(find("move-in-no-camera")->isVisible());
  EXPECT_FALSE(find("move-in-field")->isVisible());
  EXPECT_FALSE(find("move-in-scan")->isEnabled()) << "the camera shows already";
  save("mobile-move-in-no-camera", false);
  tap("move-in-square");
  EXPECT_TRUE(find("move-in-field")->isVisible()) << "a tap on the camera brings the field back";

  camera.opens = true;
  scan();
  EXPECT_TRUE(find("move-in-scan-frame")->isVisible());
  EXPECT_FALSE(find("move-in-no-camera")->isVisible());
  // The scanned text has a space in front and a line end behind; field and opened code must both
  // be without them.
  camera.show(QStringLiteral(" ZVQ-MOVE-2:https://relay.test/t/2\n"));
  QCoreApplication::processEvents();
  (void)view.grabWindow();
  EXPECT_EQ(find("move-in-field")->property("text").toString(), "ZVQ-MOVE-2:https://relay.test/t/2");
  EXPECT_FALSE(find("move-in-scan-frame")->isVisible());
  // A scanned code is opened at once, with no tap on the import button, but nothing is imported
  // before the dialog is answered.
  EXPECT_EQ(moves.opened, QStringList{"ZVQ-MOVE-2:https://relay.test/t/2"});
  ASSERT_NE(find("confirm-dialog"), nullptr) << "asked as for a pasted code";
}

TEST_F(MobileAccountScreens, TheContactCopyProgressInEachPhase) {
  // A job with nothing but a name has received no contacts yet, and the page shows it as waiting.
  models::ContactCopyJob job;
  job.name = QStringLiteral("老手机");
  account_->copyIn = job;
  const QStringList key{"contact-copy-progress", account_->keys.uid};
  ASSERT_TRUE(showMobile(false, key));
  EXPECT_TRUE(find("contact-copy-waiting")->isVisible());
  save(QStringLiteral("mobile-contact-copy-waiting"), false);

  // One part is expected and part 0 has arrived, so the list is complete with its four contacts.
  // With next at 1 the page reads "1 / 4".
  account_->copyIn->parts = 1;
  account_->copyIn->got.insert(0);
  for (int i = 0; i < 4; ++i) account_->copyIn->c.append({.s = QStringLiteral("S-c%1").arg(i), .u = {}, .n = {}});
  account_->copyIn->next = 1;
  for (const bool dark : {false, true}) {
    // The job's fields are written directly, so the page is built anew each time to show them.
    ASSERT_TRUE(showMobile(dark, key));
    EXPECT_EQ(find("contact-copy-count")->property("text").toString(), "1 / 4");
    save(QStringLiteral("mobile-contact-copy-sending"), dark);
  }
  // The numbers have to agree: 3 sent and 1 skipped make the 4 contacts that next has passed.
  account_->copyIn->next = 4;
  account_->copyIn->sent = 3;
  account_->copyIn->skipped = 1;
  account_->copyIn->done = true;
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(showMobile(dark, key));
    save(QStringLiteral("mobile-contact-copy-done"), dark);
  }
}

TEST_F(MobileAccountScreens, TheAvatarCropIsAPageOfItsOwn) {
  // Wider than high, so the picture cannot simply be its own square crop.
  QImage picture(400, 300, QImage::Format_RGB32);
  picture.fill(QColor(0x3B, 0x82, 0xF6));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(picture.save(&buffer, "PNG"));
  for (const bool dark : {false, true}) {
    ASSERT_NE(showDialogLayer(engine, view, dark), nullptr);
    // The detached coroutine writes to these two through references. They live only for one turn
    // of the loop, so the wait for ended further down is also what keeps them alive long enough.
    std::optional<QByteArray> cropped;
    bool ended = false;
    // Nothing is captured, because the lambda object is gone after this statement while its
    // coroutine still waits. The picture is passed by value and so stays in the coroutine's frame.
    startDetached([](WindowUiHost& host, QByteArray png, std::optional<QByteArray>& result, bool& done) -> QCoro::Task<void> {
      result = co_await showAvatarCrop(host, std::move(png), true);
      done = true;
    }(ui, bytes, cropped, ended), QStringLiteral("the avatar crop"));
    QCoreApplication::processEvents();
    (void)view.grabWindow();
    ASSERT_NE(find("avatar-crop-page"), nullptr);
    EXPECT_EQ(find("avatar-crop"), nullptr) << "no dialog on the phone";
    ASSERT_NE(find("avatar-crop-square"), nullptr);
    EXPECT_TRUE(find("avatar-crop-square")->isVisible());
    EXPECT_TRUE(find("avatar-crop-done")->isEnabled());
    (void)view.grabWindow();  // the mask is painted after the first frame
    QCoreApplication::processEvents();
    save(QStringLiteral("mobile-avatar-crop"), dark);
    tap("mobile-back");
    // Going back has to end the coroutine as well; a crop that never returned would leave it
    // suspended, and ended would stay false.
    ASSERT_TRUE(until([&] { return ended; }));
    EXPECT_FALSE(cropped) << "leaving hands back nothing";
  }
}

}  // namespace
}  // namespace velaro::app::testing
