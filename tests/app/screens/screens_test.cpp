// Renders the window's root with each dialog kind offscreen, light and dark,
// and saves the pictures as PNGs in the build folder (screens/).
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTextLayout>

#include "app/media/test_image.h"
#include "app/screens/dialog_layer_view.h"
#include "runtime/virtual_clock.h"
#include "screens/composer/window_send_confirm.h"
#include "screens/kit/menu_model.h"
#include "screens/kit/text_dialog_model.h"
#include "screens/kit/window_ui_host.h"
#include "screens/moments/moment_audience_model.h"
#include "screens/pickers/choose_one_model.h"
#include "screens/pickers/option_sheet_model.h"
#include "screens/pickers/window_pickers.h"
#include "support/build_paths.h"
#include "support/qt_await.h"
#include "ui/app_theme.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// Shows the app's QML root in a real view over a window UI host that runs on a virtual clock.
// Tests open dialogs from C++, which puts a model on the host's dialog list, then act on the QML
// items or on the model and await the answer. A dialog has to be answered or dismissed before its
// task is awaited, since nothing else would end the wait. Tests reach dialogs by their index in
// the list, so each one is closed before the next step counts on index 0.
class Screens : public ::testing::Test {
 protected:
  // Builds the root from inline QML. The import path and the UI host must be in place on the
  // engine before create(), because the root's bindings may use them as it is made.
  void SetUp() override {
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    WindowUiHost::install(engine, ui);
    QQmlComponent root(&engine);
    root.setData("import Sorvani.App\nAppRoot {}\n", QUrl());
    QObject* item = root.create();
    ASSERT_NE(item, nullptr) << root.errorString().toStdString();
    // The root item follows the size of the view, so resizing the view is enough to lay out the
    // whole window.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setContent(QUrl(), &root, item);
    view.resize(1100, 720);
    view.show();
    QDir().mkpath(folder());
  }

  static QString folder() { return velaro::testing::screensDir(); }

  // Runs pending events first so that a dialog opened just before is in the picture. A failed
  // assertion returns from this helper but does not stop the test that called it.
  void save(const QString& name) {
    QCoreApplication::processEvents();
    const QImage image = view.grabWindow();
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(QDir(folder()).filePath(name + QStringLiteral(".png"))));
  }

  // Searches the visual tree: delegates are not QObject children of the root.
  QQuickItem* find(const char* objectName) {
    // Lets pending events run, so that items of a dialog opened by the previous statement can be
    // found.
    QCoreApplication::processEvents();
    return findIn(view.contentItem(), QString::fromLatin1(objectName));
  }
  // Searches depth first and returns the first match in child order, or null. Where several items
  // share a name, start from the nearest known parent.
  static QQuickItem* findIn(QQuickItem* item, const QString& objectName) {
    if (item->objectName() == objectName) return item;
    for (QQuickItem* child : item->childItems()) {
      if (QQuickItem* found = findIn(child, objectName)) return found;
    }
    return nullptr;
  }

  // The order matters: members are destroyed from the last to the first, so the view goes before
  // its engine, and the UI host before the clock it refers to.
  VirtualClock clock;
  WindowUiHost ui{clock};
  QQmlEngine engine;
  QQuickView view{&engine, nullptr};
};

TEST_F(Screens, EachDialogKindLightAndDark) {
  for (const bool dark : {false, true}) {
    AppTheme::of(engine).setDark(dark);
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    save(QStringLiteral("placeholder") + suffix);

    // The task starts running when it is called, so the dialog is already open while the picture
    // is taken; the task is kept to be awaited after the dismissal.
    auto confirm = ui.confirm({QStringLiteral("删除聊天记录"),
                               QStringLiteral("删除后无法恢复 😀 Delete everything with Alice?"),
                               QStringLiteral("删除"), true, {}});
    save(QStringLiteral("confirm") + suffix);
    ui.dialogList()->at(0)->dismiss();
    velaro::testing::await(std::move(confirm));

    TextDialogRequest request{QStringLiteral("修改备注"), QStringLiteral("保存"), QStringLiteral("小明"),
                              QStringLiteral("输入备注"), QStringLiteral("备注太长"), QStringLiteral("只在本机显示"),
                              5};
    auto text = ui.textDialog(request);
    save(QStringLiteral("text") + suffix);
    // Six characters against the 5 in the request, for the picture of a note that is too long.
    find("text-dialog-field")->setProperty("text", QStringLiteral("一二三四五六"));
    save(QStringLiteral("text-too-long") + suffix);
    qobject_cast<TextDialogModel*>(ui.dialogList()->at(0))->cancel();
    velaro::testing::await(std::move(text));

    auto menu = ui.menu({300, 200}, {{QStringLiteral("回复"), QStringLiteral("↩"), false},
                                     {QStringLiteral("删除"), QStringLiteral("🗑"), true}});
    save(QStringLiteral("menu") + suffix);
    ui.dialogList()->at(0)->dismiss();
    velaro::testing::await(std::move(menu));

    ui.beginProgress();
    save(QStringLiteral("progress") + suffix);
    // Ends the progress display before the snack bar is shown, so that it does not cover the next
    // picture.
    ui.endProgress();
    ui.showSnack(QStringLiteral("已复制 ✅"), 3000);
    save(QStringLiteral("snack") + suffix);
    // Lets the snack bar's 3000 ms pass on the virtual clock without waiting, so that it is gone
    // before the dark round.
    clock.advance(3000);
  }
}

TEST_F(Screens, ThePickersLightAndDark) {
  // The id also seeds the avatar. Only s-3 is given a note, which adds a second text to its row.
  const auto item = [](const char* id, const QString& label, std::optional<QString> note = std::nullopt) {
    return PickItem{.id = id, .label = label, .avatar = {.seed = id, .label = label}, .note = std::move(note)};
  };
  const QList<PickItem> items{item("s-1", QStringLiteral("王小明")), item("s-2", QStringLiteral("Ann 😀")),
                              item("s-3", QStringLiteral("bob"), QStringLiteral("正在和对方交换密钥")),
                              item("s-4", QStringLiteral("A very long name that does not fit on one line of the row"))};
  for (const bool dark : {false, true}) {
    AppTheme::of(engine).setDark(dark);
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    auto picking = showPicker(ui, {.action = QStringLiteral("视频通话"),
                                          .items = items,
                                          .title = QStringLiteral("拨打视频"),
                                          .empty = QStringLiteral("还没有联系人，点右上角加好友"),
                                          .max = 1});
    auto* picker = qobject_cast<PickerModel*>(ui.dialogList()->at(0));
    // With nothing chosen there is nothing to confirm; the button turns on after the toggle below.
    EXPECT_FALSE(find("picker-confirm")->isEnabled());
    picker->toggle(QStringLiteral("s-2"));
    save(QStringLiteral("picker") + suffix);
    EXPECT_TRUE(find("picker-confirm")->isEnabled());
    EXPECT_EQ(find("picker-counter")->property("text").toString(), "已选 1 人 / 1");
    EXPECT_TRUE(find("pick-row-s-3")->isVisible());
    EXPECT_FALSE(find("picker-empty")->isVisible());
    // A real click at a point inside the row, mapped from the row to the view's coordinates.
    // Calling the model instead would not test that the row ignores it.
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("pick-row-s-1")->mapToScene({20, 20}).toPoint());
    EXPECT_EQ(picker->chosen(), QStringList{"s-2"}) << "at the limit an unticked row does not react";
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("picker-confirm")->mapToScene({10, 10}).toPoint());
    EXPECT_EQ(velaro::testing::await(std::move(picking)), QStringList{"s-2"});

    auto empty = showPicker(ui, {.action = QStringLiteral("发送"),
                                        .items = {},
                                        .title = QStringLiteral("转发"),
                                        .empty = QStringLiteral("没有可以转发的会话")});
    save(QStringLiteral("picker-empty") + suffix);
    EXPECT_TRUE(find("picker-empty")->isVisible());
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("picker-cancel")->mapToScene({10, 10}).toPoint());
    // Cancelling gives no value, which differs from an empty choice.
    EXPECT_FALSE(velaro::testing::await(std::move(empty)));

    auto group = showPicker(ui, {.action = QStringLiteral("下一步"),
                                        .items = items,
                                        .title = QStringLiteral("新增群组"),
                                        .min = 2,
                                        .tooFew = QStringLiteral("要邀请 2–999 位好友")});
    // One chosen item is below the minimum of 2, so the button stays off and the reason is shown.
    qobject_cast<PickerModel*>(ui.dialogList()->at(0))->toggle(QStringLiteral("s-1"));
    QCoreApplication::processEvents();
    save(QStringLiteral("picker-too-few") + suffix);
    EXPECT_TRUE(find("picker-too-few")->isVisible()) << "the greyed button says why";
    EXPECT_FALSE(find("picker-confirm")->isEnabled());
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("picker-cancel")->mapToScene({10, 10}).toPoint());
    EXPECT_FALSE(velaro::testing::await(std::move(group)));

    auto choosing = showChooseOne(ui, items, QStringLiteral("选择成员"));
    save(QStringLiteral("choose-one") + suffix);
    // A single click on a row answers at once; this dialog has no confirm step. The row with a
    // note can be chosen like the others.
    QTest::mouseClick(&view, Qt::LeftButton, {}, find("pick-row-s-3")->mapToScene({20, 20}).toPoint());
    EXPECT_EQ(velaro::testing::await(std::move(choosing)), "s-3");
  }
}

// The waits of the pickers and the audience chooser, without their answers.
QCoro::Task<void> picked(WindowUiHost& ui, PickerRequest request) {
  // Drops the answer so that the different choosers share the type Task<void> and fit into one
  // table. The request is taken by value because the coroutine outlives the call; the host is a
  // reference and must outlive the coroutine.
  co_await showPicker(ui, std::move(request));
}
QCoro::Task<void> chosen(WindowUiHost& ui, QList<PickItem> items) {
  co_await showChooseOne(ui, std::move(items), QStringLiteral("选择成员"));
}
QCoro::Task<void> audienceChosen(WindowUiHost& ui, bool sheet) { co_await chooseMomentAudience(ui, sheet); }

// What lies under a picker or the moment's audience chooser loses the hover
// as it opens, so no tooltip of it (a bubble's "转发") stays drawn over it.
TEST_F(Screens, ThePickersAndTheAudienceChooserTakeTheHoverFromWhatLiesUnderThem) {
  QQuickItem* root = testing::showDialogLayer(engine, view, false, testing::kHoverTracker);
  ASSERT_NE(root, nullptr);
  QQuickItem* under = findIn(root, QStringLiteral("under"));
  ASSERT_NE(under, nullptr);
  // The lambdas below capture this list by reference and copy it when they open a chooser, so it
  // must live as long as the table.
  const QList<PickItem> items{{.id = "s-1", .label = QStringLiteral("王小明"), .avatar = {.seed = "s-1"}}};
  const struct {
    const char* what;
    std::function<QCoro::Task<void>()> open;
  } covers[] = {
      {"a picker",
       [&] {
         return picked(ui,
                       {.action = QStringLiteral("发送"), .items = items, .title = QStringLiteral("转发")});
       }},
      {"choose one", [&] { return chosen(ui, items); }},
      {"the audience dialog", [&] { return audienceChosen(ui, false); }},
      {"the audience sheet", [&] { return audienceChosen(ui, true); }},
  };
  const QPoint beside(10, 10);
  for (const auto& [what, open] : covers) {
    SCOPED_TRACE(what);
    // Makes sure that the item is hovered while uncovered; otherwise the check below would pass
    // without a chooser doing anything. In later rounds it also shows that the hover comes back
    // after the last chooser closed.
    ASSERT_TRUE(testing::hoveredAt(view, *under, beside));
    // Holds the running task and tells whether it is done, without blocking on it as await would.
    velaro::testing::TaskOutcome<void> picking(open());
    QCoreApplication::processEvents();
    // One pixel further on, so that the pointer's position differs from the last one.
    EXPECT_FALSE(testing::hoveredAt(view, *under, beside + QPoint(1, 1)));
    qobject_cast<DialogModel*>(ui.dialogList()->at(0))->dismiss();
    QCoreApplication::processEvents();
    // A chooser left open would cover the item in the next round, so the test stops here instead.
    ASSERT_TRUE(picking.done());
  }
  // Takes this test's own content out of the view before the fixture is torn down.
  view.setContent(QUrl(), nullptr, nullptr);
}

TEST_F(Screens, DialogResultsThroughTheScreen) {
  auto cancelled = ui.confirm({{}, QStringLiteral("退出登录？"), QStringLiteral("退出"), false, {}});
  QCoreApplication::processEvents();
  auto* cancel = find("confirm-cancel");
  ASSERT_NE(cancel, nullptr);
  // Emits the button's signal by name, which needs no mouse position or finished layout.
  QMetaObject::invokeMethod(cancel, "clicked");
  // The answers differ on purpose: Cancel gives false, while leaving the dialog with Escape gives
  // no value at all.
  EXPECT_EQ(velaro::testing::await(std::move(cancelled)), false);

  auto escaped = ui.confirm({{}, QStringLiteral("退出登录？"), QStringLiteral("退出"), false, {}});
  QCoreApplication::processEvents();
  auto* dialog = find("confirm-dialog");
  ASSERT_NE(dialog, nullptr);
  // Puts the keyboard focus on the dialog, so this part tests what Escape does and not who gets
  // the key.
  dialog->forceActiveFocus();
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_EQ(velaro::testing::await(std::move(escaped)), std::nullopt);

  auto confirmed = ui.confirm({{}, QStringLiteral("退出登录？"), QStringLiteral("退出"), false, {}});
  QCoreApplication::processEvents();
  QMetaObject::invokeMethod(find("confirm-ok"), "clicked");
  EXPECT_EQ(velaro::testing::await(std::move(confirmed)), true);

  auto entered = ui.confirm({{}, QStringLiteral("撤回这条消息？"), QStringLiteral("撤回"), false, {}});
  QCoreApplication::processEvents();
  // No focus is forced here: a new dialog must take Enter by itself.
  QTest::keyClick(&view, Qt::Key_Return);
  QCoreApplication::processEvents();
  ASSERT_EQ(ui.dialogList()->rowCount(), 0) << "Enter confirms";
  EXPECT_EQ(velaro::testing::await(std::move(entered)), true);
}

TEST_F(Screens, AMenuWidensForItsLongestEntry) {
  MenuModel* menu =
      ui.openMenu(10, 10,
                  {QVariantMap{{"label", QStringLiteral("Neue Themengruppe")}, {"icon", QStringLiteral("👥")}},
                   QVariantMap{{"label", QStringLiteral("Einen Kontakt als Visitenkarte senden")},
                               {"icon", QStringLiteral("👤")}}});
  ASSERT_NE(menu, nullptr);
  QQuickItem* entry = find("menu-entry-1");
  ASSERT_NE(entry, nullptr);
  // Looks inside this entry, so that the label of the first entry is not found instead.
  QQuickItem* label = findIn(entry, QStringLiteral("menu-entry-label"));
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(label->property("truncated").toBool()) << "the whole text shows";
  // The longer text has to widen the panel, not just be cut less.
  EXPECT_GT(find("desktop-menu-panel")->width(), 160);
  menu->dismiss();
  QCoreApplication::processEvents();
}

// As when a menu's choice opens a dialog and the menu goes after it.
TEST_F(Screens, ADialogsFocusedFieldKeepsTheKeysWhenTheDialogBelowCloses) {
  // The test is about which item holds the keyboard focus, so the window is asked to become active
  // first.
  view.requestActivate();
  auto below = ui.confirm({{}, QStringLiteral("退出登录？"), QStringLiteral("退出"), false, {}});
  auto text = ui.textDialog({.title = QStringLiteral("群名称"), .action = QStringLiteral("确定")});
  QQuickItem* field = find("text-dialog-field");
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(field->hasActiveFocus());
  // Index 0 is the confirm dialog, opened first; the text dialog lies above it at index 1 and
  // moves down to 0 when this one goes.
  qobject_cast<DialogModel*>(ui.dialogList()->at(0))->dismiss();
  EXPECT_EQ(velaro::testing::await(std::move(below)), std::nullopt);
  QCoreApplication::processEvents();
  ASSERT_EQ(ui.dialogList()->rowCount(), 1);
  EXPECT_TRUE(field->hasActiveFocus()) << "typing still goes to the field";
  qobject_cast<TextDialogModel*>(ui.dialogList()->at(0))->cancel();
  velaro::testing::await(std::move(text));
}

TEST_F(Screens, EscapeReachesEachNewDialogWithoutAClickFirst) {
  auto outer = ui.confirm({{}, QStringLiteral("退出登录？"), QStringLiteral("退出"), false, {}});
  auto inner = ui.textDialog({.title = QStringLiteral("群名称"), .action = QStringLiteral("确定")});
  QCoreApplication::processEvents();
  // The first Escape must close the text dialog alone. The second, again without a click, must
  // reach the confirm dialog, so the focus has to pass back to it.
  QTest::keyClick(&view, Qt::Key_Escape);
  QCoreApplication::processEvents();
  ASSERT_EQ(ui.dialogList()->rowCount(), 1) << "the newest dialog did not take Escape";
  EXPECT_EQ(velaro::testing::await(std::move(inner)), std::nullopt);
  QTest::keyClick(&view, Qt::Key_Escape);
  QCoreApplication::processEvents();
  ASSERT_EQ(ui.dialogList()->rowCount(), 0) << "the dialog below did not take Escape";
  EXPECT_EQ(velaro::testing::await(std::move(outer)), std::nullopt);
}

// Every pointer handler under a press sees it, even one below the sheet
// whose barrier took it: a tap on a sheet, or on its barrier, must not also
// be a tap of the page under it.
TEST_F(Screens, ATapOnASheetOrItsBarrierIsNoTapOfThePageBelow) {
  QQmlComponent page(&engine);
  // A page that counts its taps, with the dialog layer as a later sibling and therefore drawn
  // above it. The layer uses the host already installed on the engine.
  page.setData("import QtQuick\nimport Sorvani.App\nItem {\n"
               "  Rectangle { objectName: 'page'; anchors.fill: parent; property int taps: 0\n"
               "    TapHandler { onTapped: parent.taps++ } }\n"
               "  DialogLayer { anchors.fill: parent }\n}\n",
               QUrl());
  QObject* item = page.create();
  ASSERT_NE(item, nullptr) << page.errorString().toStdString();
  view.setContent(QUrl(), &page, item);
  // A tall, narrow window, which leaves room above the sheet for a tap on the barrier.
  view.resize(390, 844);
  QQuickItem* below = find("page");
  ASSERT_NE(below, nullptr);
  const struct {
    const char* pressed;  // the sheet's part under the tap; "" for the barrier above it
    std::optional<QString> chosen;
  } cases[] = {{"option-b", QStringLiteral("b")}, {"dialog-surface", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pressed);
    auto choice = chooseOption(ui, {{"a", "🅰", "A"}, {"b", "🅱", "B"}}, true);
    (void)view.grabWindow();
    // The window was grabbed just before, so the sheet is laid out and its parts have their final
    // size and place.
    QQuickItem* part = *c.pressed ? find(c.pressed) : nullptr;
    // A named part must be found; for the barrier, null is expected and a fixed point is used.
    ASSERT_TRUE(part || !*c.pressed);
    // The surface's top padding, or the option's middle, or high above the sheet.
    const QPoint at = !part ? QPoint(195, 100)
                      : std::string_view(c.pressed) == "dialog-surface" ? part->mapToScene({part->width() / 2, 8}).toPoint()
                                                                         : part->mapToScene({part->width() / 2, part->height() / 2}).toPoint();
    QTest::mouseClick(&view, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    // Just the tap on the surface leaves the sheet open, so it needs Escape before the task can
    // end. The option answers "b", and the barrier closes the sheet without a choice.
    if (!c.chosen && *c.pressed) {
      EXPECT_EQ(ui.dialogList()->rowCount(), 1) << "a tap on the surface keeps the sheet";
      QTest::keyClick(&view, Qt::Key_Escape);
    }
    EXPECT_EQ(velaro::testing::await(std::move(choice)), c.chosen);
    QCoreApplication::processEvents();
    // The counter is not reset between the cases, so it covers the taps of the earlier ones as
    // well.
    EXPECT_EQ(below->property("taps").toInt(), 0) << "the page under the sheet took no tap";
  }
  // The same point as in the barrier case. A count of 1 shows that the page's handler works, so
  // the zeros above are not due to a dead handler.
  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(195, 100));
  EXPECT_EQ(below->property("taps").toInt(), 1) << "with no sheet the page takes its taps";
}

TEST_F(Screens, TheTextDialogEditsAtTheEndAndEnterSendsThePicture) {
  view.requestActivate();
  auto text = ui.textDialog({.title = QStringLiteral("修改备注"), .action = QStringLiteral("保存"),
                             .initial = QStringLiteral("小明同学")});
  QQuickItem* field = find("text-dialog-field");
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->hasActiveFocus());
  // The initial text has four characters, so position 4 is its end.
  EXPECT_EQ(field->property("cursorPosition").toInt(), 4) << "the caret starts after the text";
  qobject_cast<TextDialogModel*>(ui.dialogList()->at(0))->cancel();
  velaro::testing::await(std::move(text));

  WindowSendConfirm confirm(ui);
  auto sending = confirm.confirmImage(QStringLiteral("发送这张图片？"), testing::pngOf(4, 4));
  // Besides checking that the dialog is there, find() runs the pending events, so the dialog is
  // ready when Enter is pressed.
  ASSERT_NE(find("send-confirm-dialog"), nullptr);
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_TRUE(velaro::testing::await(std::move(sending))) << "Enter sends";
}

// Needs no window: it lays the text out in the application's font, with the fallback fonts Qt
// chooses, and looks at the glyphs.
TEST(Fonts, ChineseAndEmojiHaveGlyphs) {
  QTextLayout layout(QStringLiteral("你好世界😀"), QGuiApplication::font());
  layout.beginLayout();
  // A layout has no glyph runs until at least one line is created between beginLayout and
  // endLayout.
  layout.createLine();
  layout.endLayout();
  int glyphs = 0;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    for (quint32 index : run.glyphIndexes()) {
      // Index 0 is a font's glyph for missing characters, drawn as an empty box or similar. The
      // family name in the message tells which font lacked the character.
      EXPECT_NE(index, 0U) << run.rawFont().familyName().toStdString();
      ++glyphs;
    }
  }
  // Four Chinese characters and one emoji. The emoji takes two UTF-16 units, so the string's
  // length is 6, but it must give one glyph. The count also fails when there are no runs, where
  // the loop would check nothing.
  EXPECT_EQ(glyphs, 5);
}

}  // namespace
}  // namespace velaro::app
