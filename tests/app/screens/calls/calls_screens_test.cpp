// Renders the home's calls column, the new call picker and the picker of
// people to invite into a call offscreen, light and dark, and saves them as
// PNGs in the build folder (screens/).
#include <gtest/gtest.h>

#include <QTest>

#include "app/screens/dialog_layer_view.h"
#include "chat_fixture.h"
#include "home_screen.h"
#include "runtime/pending.h"
#include "screens/calls/call_member_picker_model.h"
#include "screens/pickers/picker_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Joins the chat fixture's account and friend with a home window of 1100 by 720. The two tests of
// the home add friends and any call records first, then call enter(), then show the home, light
// before dark. The invite picker's test skips enter() and shows its dialog straight in a dialog
// layer.
class CallsScreens : public ChatTest, protected HomeScreen {
 protected:
  CallsScreens() : HomeScreen(1100, 720) {
    peer_->nickname = QStringLiteral("周晓雨");
    peer_->markChanged();
    chat();  // the conversation the pane opens
  }

  FriendPtr friendNamed(const QString& sid, const QString& name) {
    const FriendPtr contact = addFriend(*account_, sid);
    contact->nickname = name;
    contact->markChanged();
    return contact;
  }
  // ageMs counts back from the test clock, not the real one: 60'000 dates a record one minute
  // before clock_.nowMs(), and 2 * 86'400'000 two days before it.
  void addRecord(const QString& id, const QString& peer, models::CallResult result, bool out, bool video,
                 qint64 ageMs, qint64 ms = 0) {
    account_->callLogs.append({.id = id, .peer = peer, .out = out, .video = video,
                               .at = models::timeFromMilliseconds(clock_.nowMs() - ageMs), .result = result, .ms = ms});
  }
  // The home with the window's dialog layer above it.
  QObject* showHomeWithDialogs(bool dark) {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Sorvani.App\n"
                      "Item { property ScreenPages screenPages; property DesktopPages desktopPages\n"
                      "  property alias home: home\n"
                      "  DesktopHome { id: home; anchors.fill: parent; screenPages: parent.screenPages;"
                      " desktopPages: parent.desktopPages }\n"
                      "  DialogLayer { anchors.fill: parent } }\n",
                      QUrl());
    // ASSERT cannot be used in a function that returns a value, so a failure is recorded with
    // EXPECT and the caller gets null to assert on.
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    if (!component.isReady()) return nullptr;
    AppTheme::of(engine).setDark(dark);
    QObject* item = component.createWithInitialProperties(rootForDesktop());
    EXPECT_NE(item, nullptr) << component.errorString().toStdString();
    if (!item) return nullptr;
    view.setContent(QUrl(), &component, item);
    view.show();
    QCoreApplication::processEvents();
    // The root is a wrapper item here, so the home is handed out through the alias and callers can
    // read its model property as they do after showHome().
    return item->property("home").value<QObject*>();
  }
  // A failed ASSERT returns from this helper alone and the test runs on, so the tests look for an
  // item of the column right afterwards.
  void openCalls(QObject* home) {
    QObject* model = home->property("model").value<QObject*>();
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "select", Q_ARG(QString, QStringLiteral("calls"))));
    QCoreApplication::processEvents();
  }
  // Looks at the last row of the dialog list. It gives null both for an empty list and for a
  // dialog of another type, so until() can poll it while a dialog is on its way.
  template <class Dialog>
  Dialog* top() {
    const int rows = ui.dialogList()->rowCount();
    return rows == 0 ? nullptr : qobject_cast<Dialog*>(ui.dialogList()->at(rows - 1));
  }
  void enter() {
    state().enterMaster(identity_);
    state().switchTo(account_);
    root.attach(state(), ui);
    root.setClock(clock_);
  }
};

TEST_F(CallsScreens, TheCallsColumnWithEveryKindOfRecord) {
  friendNamed("S-li", "李雷")->connected = false;
  friendNamed("S-han", "韩梅梅");
  using models::CallResult;
  addRecord("1", peer_->sid, CallResult::missed, false, false, 60'000);
  addRecord("2", "S-han", CallResult::talked, true, true, 3'600'000, 754'000);
  addRecord("3", "S-li", CallResult::declined, false, false, 2 * 86'400'000);
  addRecord("4", peer_->sid, CallResult::noAnswer, true, false, 3 * 86'400'000);
  // This test adds no friend with the sid S-gone, so the column also has to show a record whose
  // peer is not among the friends.
  addRecord("5", "S-gone", CallResult::busy, true, true, 5 * 86'400'000);
  enter();
  for (const bool dark : {false, true}) {
    QObject* home = showHome(dark);
    ASSERT_NE(home, nullptr);
    openCalls(home);
    ASSERT_NE(find("calls"), nullptr);
    QObject* model = home->property("model").value<QObject*>();
    // The friend's conversation in the pane marks both of its records.
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "open", Q_ARG(QStringList, (QStringList{"chat", peer_->sid, ""}))));
    QCoreApplication::processEvents();
    EXPECT_NE(find("call-log-row-4"), nullptr);
    EXPECT_FALSE(find("calls-empty")->isVisible());
    save(QStringLiteral("home-calls"), dark);
  }
  // The list is changed directly, so the test notifies the listeners itself. The home still
  // showing is the one from the loop's last turn, which is why this picture is saved as dark.
  account_->callLogs.clear();
  state().notifyListeners();
  QCoreApplication::processEvents();
  EXPECT_TRUE(find("calls-empty")->isVisible());
  save(QStringLiteral("home-calls-empty"), true);
}

TEST_F(CallsScreens, TheNewCallPickerFromTheCallsColumn) {
  friendNamed("S-han", "韩梅梅");
  friendNamed("S-amy", "Amy");
  friendNamed("S-wang", "王芳");
  enter();
  for (const bool dark : {false, true}) {
    QObject* home = showHomeWithDialogs(dark);
    ASSERT_NE(home, nullptr);
    openCalls(home);
    QQuickItem* button = find("calls-new-call");
    ASSERT_NE(button, nullptr);
    QObject* column = find("calls");
    ASSERT_TRUE(QMetaObject::invokeMethod(column->property("model").value<QObject*>(), "newCall"));
    ASSERT_TRUE(until([&] { return top<PickerModel>() != nullptr; }));
    EXPECT_EQ(top<PickerModel>()->title(), "拨打语音");
    top<PickerModel>()->toggle("S-han");
    QCoreApplication::processEvents();
    save(QStringLiteral("new-call-picker"), dark);
    // If the light turn's picker stayed in the dialog list, the dark turn's wait for a PickerModel
    // would end at once on the old one.
    top<PickerModel>()->cancel();
    QCoreApplication::processEvents();
  }
}

TEST_F(CallsScreens, TheInvitePickerInSectionsWithItsLetterIndex) {
  const QHash<QString, QString> names = {
      {"S-1", "张三"}, {"S-2", "Alice"}, {"S-3", "李雷"},  {"S-4", "韩梅梅"}, {"S-5", "bob"},
      {"S-6", "王芳"}, {"S-7", "123"},   {"S-8", "艾丽"},  {"S-9", "赵伟"},  {"S-10", "Lucy"},
  };
  for (const bool dark : {false, true}) {
    QQuickItem* layer = showDialogLayer(engine, view, dark);
    ASSERT_NE(layer, nullptr);
    auto* picker = new CallMemberPickerModel({"S-1", "S-2", "S-3", "S-4", "S-5", "S-6", "S-7", "S-8", "S-9"},
                                             [&names](const QString& sid) { return names.value(sid); }, {"S-10"}, &ui);
    const Pending<std::optional<QVariant>> showing = Pending<std::optional<QVariant>>::of(ui.show(picker));
    picker->toggle("S-3");
    picker->toggle("S-6");
    QCoreApplication::processEvents();
    QQuickItem* index = velaro::testing::findItem(layer, QStringLiteral("call-picker-index"));
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(index->isVisible());
    // Grabbed before the press, so the picture shows the two chosen people and a list not yet
    // scrolled; it is written to disk only after the scrolling checks.
    const QImage image = view.grabWindow();
    // Pressing the index at its fourth letter (L) scrolls the list there,
    // and dragging above it comes back to the top.
    QQuickItem* list = velaro::testing::findItem(layer, QStringLiteral("call-picker-list"));
    ASSERT_NE(list, nullptr);
    // The names fall under A (Alice, 艾丽), B (bob), H (韩梅梅) and then L (李雷), so L is the fourth
    // row. With rows 18 high it spans 54 to 72, and 3 * 18 + 9 = 63 is its middle.
    const QPoint atL = index->mapToScene(QPointF(11, 3 * 18 + 9)).toPoint();
    QTest::mousePress(&view, Qt::LeftButton, {}, atL);
    QCoreApplication::processEvents();
    EXPECT_EQ(picker->currentLetter(), "L");
    QQuickItem* headerL = velaro::testing::findItem(layer, QStringLiteral("call-picker-header-L"));
    ASSERT_NE(headerL, nullptr);
    EXPECT_DOUBLE_EQ(headerL->y(), list->property("contentY").toDouble()) << "L's header at the top";
    // This point is 40 above the index, outside it. The item that took the press keeps getting the
    // moves until the release, and the letter stops at the first one, A.
    QTest::mouseMove(&view, index->mapToScene(QPointF(11, -40)).toPoint());
    QTest::mouseRelease(&view, Qt::LeftButton, {}, index->mapToScene(QPointF(11, -40)).toPoint());
    QCoreApplication::processEvents();
    EXPECT_EQ(picker->currentLetter(), "A");
    ASSERT_FALSE(image.isNull());
    const QString file = QStringLiteral("call-member-picker") + (dark ? "-dark.png" : "-light.png");
    ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir()).filePath(file)));
    picker->dismiss();
    QCoreApplication::processEvents();
    EXPECT_TRUE(showing.isDone());
    // Empties the view before the next turn shows its own layer; layer, index and list are not
    // used past this point.
    view.setContent(QUrl(), nullptr, nullptr);
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
