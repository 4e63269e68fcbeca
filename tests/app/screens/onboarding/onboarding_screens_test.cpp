// Renders the onboarding steps and the home offscreen, light and dark, and
// saves the pictures as PNGs in the build folder (screens/).
#include <gtest/gtest.h>

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "app/support/scripted_files.h"
#include "app_state_fixture.h"
#include "bindings/account.h"
#include "host/qml_complaints.h"
#include "root/application_root.h"
#include "screens/home/home_model.h"
#include "screens/kit/window_ui_host.h"
#include "screens/onboarding/import_model.h"
#include "screens/onboarding/quick_create_model.h"
#include "screens/onboarding/record_mnemonic_model.h"
#include "support/build_paths.h"
#include "support/log_capture.h"
#include "support/quick_find.h"
#include "ui/app_theme.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// "import Sorvani.App" and the given QML shown in the view with the given
// properties, while this lives: the view deletes the item before the
// component, and the root it shows, go.
class Shown {
 public:
  // A broken snippet is reported as a test failure, but a constructor cannot end the test that
  // called it. item_ then stays null and the view keeps its old content, so callers check item()
  // before they use it.
  Shown(QQuickView& view, const QByteArray& qml, const QVariantMap& properties)
      : view_(view), component_(view.engine()) {
    component_.setData("import QtQuick\nimport Sorvani.App\n" + qml, QUrl());
    // The properties are set while the item is being created, before its bindings first run, so
    // required properties are met and no binding sees them unset.
    item_ = component_.createWithInitialProperties(properties);
    if (item_ == nullptr) {
      ADD_FAILURE() << component_.errorString().toStdString();
      return;
    }
    // From here the view owns the item but only points at component_, which stays a member of this
    // object.
    view_.setContent(QUrl(), &component_, item_);
    view_.show();
  }
  // A destructor's body runs before the members are destroyed, and that gives the order above: the
  // view drops the item while component_ is still alive. After a failed creation there is nothing
  // to drop.
  ~Shown() { view_.setContent(QUrl(), nullptr, nullptr); }
  // The view has one content. If a copy could go away first, it would empty the view under the
  // object still in use.
  Shown(const Shown&) = delete;
  Shown& operator=(const Shown&) = delete;

  QObject* item() const { return item_; }

 private:
  QQuickView& view_;
  QQmlComponent component_;
  QObject* item_ = nullptr;
};

// One engine and one view serve all the pictures of a test. Each shoot() or Shown puts its own
// item into that view and takes it out again, so two of them must not overlap.
class OnboardingScreens : public AppStateTest {
 protected:
  OnboardingScreens() {
    // Set before any component is compiled, because imports are resolved at that point.
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    WindowUiHost::install(engine, ui);
    // The root item takes the window's size, so the pictures do not depend on the size a step
    // would choose for itself.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1100, 720);
    // QImage::save() does not create folders. mkpath() also succeeds when the folder is already
    // there.
    QDir().mkpath(velaro::testing::screensDir());
  }

  // Shows "<type> {}" with the given properties, in light and dark; with the
  // popup of that object name opened when one is named.
  void shoot(const QString& name, const QString& type, const QVariantMap& properties,
             const QString& popup = {}) {
    // The item lives through both pictures, so the dark one shows the same item after a live theme
    // change, with the popup still open.
    const Shown shown(view, (type + QStringLiteral(" {}\n")).toUtf8(), properties);
    QObject* item = shown.item();
    // A failed ASSERT leaves only this method. The test that called it goes on to its next
    // picture.
    ASSERT_NE(item, nullptr);
    if (!popup.isEmpty()) {
      // The search goes by object name through QObject children, not through visual items, because
      // a popup that is still closed need not be in the scene.
      QObject* opened = item->findChild<QObject*>(popup);
      ASSERT_NE(opened, nullptr) << popup.toStdString();
      ASSERT_TRUE(QMetaObject::invokeMethod(opened, "open"));
    }
    for (const bool dark : {false, true}) {
      // The theme belongs to the engine, not to the item, and is dark when this loop ends. The
      // next call sets light again before its first picture.
      AppTheme::of(engine).setDark(dark);
      // Lets the changes that the theme switch and the opened popup have queued take effect before
      // the window is grabbed.
      QCoreApplication::processEvents();
      const QImage image = view.grabWindow();
      ASSERT_FALSE(image.isNull());
      // The name "home" gives home-light.png and home-dark.png, so two calls with the same name
      // would overwrite each other's pictures.
      const QString file = name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
      ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir()).filePath(file)));
    }
  }

  // The parameter type turns a pointer to a derived class into a plain QObject*, so the variant
  // holds that type whatever the caller passes.
  static QVariant object(QObject* value) { return QVariant::fromValue(value); }
  // What the application root hands the desktop's home.
  static QVariantMap homePages(ApplicationRoot& root) {
    return {{"screenPages", object(root.screenPageFactory())}, {"desktopPages", object(root.desktopPageFactory())}};
  }

  // Members are destroyed in reverse order: the view goes before its engine, and the engine before
  // the host and the clock that it was given.
  VirtualClock uiClock;
  WindowUiHost ui{uiClock};
  MemoryClipboard clipboard;
  ScriptedSaveDialog saveDialog;
  QQmlEngine engine;
  QQuickView view{&engine, nullptr};
};

TEST_F(OnboardingScreens, EachStepLightAndDark) {
  // The root is a local of the test and its factories are handed to the QML, so it has to outlive
  // each shoot() that uses them.
  ApplicationRoot root;
  root.attach(state(), ui);
  shoot(QStringLiteral("onboarding-welcome"), QStringLiteral("OnboardingFrame"),
        {{"screenPages", object(root.screenPageFactory())}});

  QuickCreateModel quick(state(), ui);
  quick.fields().setUsername(QStringLiteral("al"));
  quick.fields().setPassword(QStringLiteral("short"));
  // Validation is run by hand, since nobody types into the form here; the picture then shows the
  // step with its result.
  quick.fields().validate();
  shoot(QStringLiteral("onboarding-quick-create"), QStringLiteral("QuickCreateStep"),
        {{"screenPages", object(root.screenPageFactory())}, {"model", object(&quick)}});

  RecordMnemonicModel record(state(), ui, clipboard, saveDialog, QStringLiteral("laptop"));
  shoot(QStringLiteral("onboarding-record"), QStringLiteral("RecordMnemonicStep"),
        {{"model", object(&record)}});

  ImportModel import(state(), ui, clipboard);
  QStringList words = generateMnemonic();
  // The fifth word is replaced and at most twenty words reach the clipboard, so the step is drawn
  // with a faulty phrase. The clipboard has to be filled before paste() is called.
  words[4] = QStringLiteral("notaword");
  clipboard.contents = words.mid(0, 20).join(QLatin1Char(' '));
  import.paste();
  import.edit(2, QStringLiteral("notaword"));
  // The import has to settle first, or the picture could catch it half way.
  velaro::testing::await(import.importTask());
  shoot(QStringLiteral("onboarding-import"), QStringLiteral("ImportStep"), {{"model", object(&import)}});
}

TEST_F(OnboardingScreens, TheHomeWithAndWithoutAnAccount) {
  const MasterPtr identity = addIdentity("m1");
  state().enterMaster(identity);
  ApplicationRoot root;
  root.attach(state(), ui);
  // No account has been added yet. The second picture below uses the same root but a newly created
  // DesktopHome.
  shoot(QStringLiteral("home-no-account"), QStringLiteral("DesktopHome"), homePages(root));
  state().switchTo(addAccount(*identity, "u1"));
  shoot(QStringLiteral("home"), QStringLiteral("DesktopHome"), homePages(root));
}

TEST_F(OnboardingScreens, TheSwitcherAndTheAddAccountForm) {
  const MasterPtr identity = addIdentity("m1");
  identity->note = QStringLiteral("工作 💼");
  state().enterMaster(identity);
  state().switchTo(addAccount(*identity, "u1"));
  // Added without switching to it, so u1 stays current and the switcher has a second account to
  // offer.
  addAccount(*identity, "u2");
  ApplicationRoot root;
  root.attach(state(), ui);
  shoot(QStringLiteral("home-switcher"), QStringLiteral("DesktopHome"), homePages(root),
        QStringLiteral("account-switcher"));
  shoot(QStringLiteral("home-add-account"), QStringLiteral("DesktopHome"), homePages(root),
        QStringLiteral("add-account"));
}

TEST_F(OnboardingScreens, TheSwitcherTakesEscapeAndTheAddAccountFormFocusesTheUsername) {
  const MasterPtr identity = addIdentity("m1");
  state().enterMaster(identity);
  state().switchTo(addAccount(*identity, "u1"));
  ApplicationRoot root;
  root.attach(state(), ui);
  const Shown shown(view, "DesktopHome {}\n", homePages(root));
  QObject* item = shown.item();
  ASSERT_NE(item, nullptr);
  view.requestActivate();
  QObject* home = item->property("model").value<QObject*>();
  // A pane is opened underneath first, so that an Escape reaching past the switcher would show up
  // as a changed paneKey.
  const QStringList pane{"settings", "theme"};
  ASSERT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, pane)));
  QCoreApplication::processEvents();

  QObject* switcher = item->findChild<QObject*>(QStringLiteral("account-switcher"));
  ASSERT_TRUE(QMetaObject::invokeMethod(switcher, "open"));
  // The popup has to be open and take the focus before the key arrives.
  QCoreApplication::processEvents();
  QTest::keyClick(&view, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_FALSE(switcher->property("opened").toBool()) << "Escape closes the switcher";
  EXPECT_EQ(home->property("paneKey").toStringList(), pane) << "and only the switcher";

  QObject* addAccountForm = item->findChild<QObject*>(QStringLiteral("add-account"));
  ASSERT_TRUE(QMetaObject::invokeMethod(addAccountForm, "open"));
  QCoreApplication::processEvents();
  QQuickItem* username = velaro::testing::findItem(view.contentItem(), QStringLiteral("account-username"));
  ASSERT_NE(username, nullptr);
  EXPECT_TRUE(username->hasActiveFocus()) << "typing goes to the username at once";
  // Both left edges are measured in scene coordinates, but the widths 340 and 388 are written here
  // and not read from the items. They leave 388 - 340 = 48 for the two margins, 24 on each side,
  // and have to follow a change of the dialog's width.
  const QRectF form = qobject_cast<QQuickItem*>(addAccountForm->property("contentItem").value<QObject*>())
                          ->mapRectToScene(QRectF(0, 0, 340, 1));
  const QRectF dialog = qobject_cast<QQuickItem*>(addAccountForm->property("background").value<QObject*>())
                            ->mapRectToScene(QRectF(0, 0, 388, 1));
  EXPECT_EQ(form.left() - dialog.left(), 24) << "the form's margins are even";
  EXPECT_EQ(dialog.right() - form.right(), 24);
}

TEST_F(OnboardingScreens, TheSwitcherClosesOnceAnAccountIsChosen) {
  const MasterPtr identity = addIdentity("m1");
  state().enterMaster(identity);
  state().switchTo(addAccount(*identity, "u1"));
  const AccountPtr other = addAccount(*identity, "u2");
  ApplicationRoot root;
  root.attach(state(), ui);
  const Shown shown(view, "DesktopHome {}\n", homePages(root));
  QObject* item = shown.item();
  ASSERT_NE(item, nullptr);
  QObject* switcher = item->findChild<QObject*>(QStringLiteral("account-switcher"));
  ASSERT_TRUE(QMetaObject::invokeMethod(switcher, "open"));
  QCoreApplication::processEvents();

  // Capturing starts after the setup, so just the lines logged from the click on are judged. The
  // filter is case-sensitive and matches TypeError and ReferenceError alike.
  velaro::testing::LogCapture log;
  // Rows count from zero: u1 was added first, so row 1 is u2, the account in other.
  QQuickItem* row = velaro::testing::findItem(view.contentItem(), QStringLiteral("switcher-account-1"));
  ASSERT_NE(row, nullptr);
  QTest::mouseClick(&view, Qt::LeftButton, {},
                    row->mapToScene({row->width() / 2, row->height() / 2}).toPoint());
  QCoreApplication::processEvents();
  EXPECT_EQ(state().current(), other);
  EXPECT_FALSE(switcher->property("opened").toBool()) << "the switcher closes";
  EXPECT_TRUE(log.lines().filter(QStringLiteral("Error")).isEmpty()) << log.lines().join(u'\n').toStdString();
}

// Each section of the rail, tapped in turn, lays out its list and its pane
// with nothing in the log of QML's complaints (binding loops, TypeErrors).
TEST_F(OnboardingScreens, EachRailSectionShowsWithoutAQmlComplaint) {
  const MasterPtr identity = addIdentity("m1");
  state().enterMaster(identity);
  const AccountPtr account = addAccount(*identity, "u1");
  state().switchTo(account);
  const FriendPtr amy = addFriend(*account, QStringLiteral("S-amy"));
  // The nickname, the note and the greeting are all too long for their rows, so the code that
  // shortens them runs, with emoji among the text it has to cut.
  amy->nickname = QStringLiteral("Amy with a name long enough to be cut in the list column");
  amy->markChanged();
  state().addSystemNote(account, amy,
                        QStringLiteral("🎉 a note long enough 😀 to be cut in the chat list's row, and more 🎉"),
                        std::nullopt, std::nullopt);
  account->requests.append(
      {.sid = QStringLiteral("S-bo"),
       .at = {},
       .reqId = QStringLiteral("r1"),
       .greeting = QStringLiteral("a greeting long enough to be cut in its row, and more"),
       .username = QStringLiteral("bo")});
  ApplicationRoot root;
  root.attach(state(), ui);
  // Declared before the home is shown, so complaints made while it is being created count as well.
  const velaro::testing::LogCapture log;
  const Shown shown(view, "DesktopHome {}\n", homePages(root));
  ASSERT_NE(shown.item(), nullptr);
  for (const QString& section : HomeModel::kSections) {
    // The name is built from the section, so a new entry in kSections needs a button called
    // "rail-" plus that entry.
    QQuickItem* button = velaro::testing::findItem(view.contentItem(), QStringLiteral("rail-") + section);
    ASSERT_NE(button, nullptr) << section.toStdString();
    QTest::mouseClick(&view, Qt::LeftButton, {},
                      button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
    QCoreApplication::processEvents();
    // The picture is thrown away. Rendering it makes the items lay themselves out, so complaints
    // raised at that stage reach the log too.
    view.grabWindow();
  }
  EXPECT_EQ(velaro::testing::qmlComplaints(log.lines().join(u'\n')), QStringList());
}

// A rail tooltip keeps clear of the list column's title and goes once a
// dialog covers its button.
TEST_F(OnboardingScreens, ARailTooltipLeavesTheColumnTitleFreeAndGoesUnderADialog) {
  const MasterPtr identity = addIdentity("m1");
  state().enterMaster(identity);
  state().switchTo(addAccount(*identity, "u1"));
  ApplicationRoot root;
  root.attach(state(), ui);
  // The home gets a DialogLayer of its own here, so the question asked further down has a place to
  // appear over the rail.
  const Shown shown(view, "DesktopHome {\n  DialogLayer { anchors.fill: parent }\n}\n", homePages(root));
  QObject* item = shown.item();
  ASSERT_NE(item, nullptr);
  QCoreApplication::processEvents();

  QQuickItem* chats = velaro::testing::findItem(view.contentItem(), QStringLiteral("rail-chats"));
  ASSERT_NE(chats, nullptr);
  QObject* tip = chats->findChild<QObject*>(QStringLiteral("rail-tip"));
  ASSERT_NE(tip, nullptr);
  // Without a delay the tooltip shows in the next pass of the event loop and the test does not
  // have to wait for a timer.
  tip->setProperty("delay", 0);
  const QPoint middle = chats->mapToScene({chats->width() / 2, chats->height() / 2}).toPoint();
  QTest::mouseMove(&view, middle);
  QCoreApplication::processEvents();
  ASSERT_TRUE(tip->property("visible").toBool()) << "the hovered button shows its name";
  // The tooltip's y is relative to the button, so it is mapped through the button to compare it
  // with the height of 60 in the scene.
  EXPECT_GE(chats->mapToScene({0, tip->property("y").toReal()}).y(), 60) << "below the column's header";

  // The question is started but not awaited: nothing would answer it yet, and the test would hang.
  // It is dismissed below and awaited after that.
  auto asking = ui.confirm({{}, QStringLiteral("退出登录？"), QStringLiteral("退出"), false, {}});
  QCoreApplication::processEvents();
  // Moving by one pixel makes a real mouse event, so what lies under the pointer is worked out
  // again with the dialog in place.
  QTest::mouseMove(&view, middle + QPoint(1, 0));
  QCoreApplication::processEvents();
  EXPECT_FALSE(tip->property("visible").toBool()) << "no tooltip over the dialog";
  qobject_cast<DialogModel*>(ui.dialogList()->at(0))->dismiss();
  // A dismissed question gives nullopt, which differs from both a yes and a no.
  EXPECT_EQ(velaro::testing::await(std::move(asking)), std::nullopt);
}

}  // namespace
}  // namespace velaro::app::testing
