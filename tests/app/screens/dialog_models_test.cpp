/*
 * Drives the models behind the window's dialogs, menus and snacks with no QML: TextDialogModel and
 * the Kit and glyph helpers directly, the rest through a WindowUiHost on a VirtualClock. In most
 * host tests a call adds a row to dialogList(), top() fetches its model, the test acts on it as a
 * user would, and await() then hands over the answer. The model has to be closed before its task
 * is awaited, because no one else would answer it. The snack test moves the clock by hand instead
 * of waiting.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "runtime/virtual_clock.h"
#include "screens/kit/confirm_dialog_model.h"
#include "screens/kit/icon_glyphs.h"
#include "screens/kit/kit.h"
#include "screens/kit/menu_model.h"
#include "screens/kit/text_dialog_model.h"
#include "screens/kit/window_ui_host.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// One request, the text typed into it and the three readings that must follow. An empty counter or
// error means the model shows none; QString treats null and empty as equal, so either passes.
struct TextCase {
  const char* what;
  TextDialogRequest request;
  QString typed;
  bool ready;
  QString counter;
  QString error;
};

// Gives the limit and the error text together, since the cases past the limit expect exactly this
// text back.
TextDialogRequest limited(int maxRunes) {
  TextDialogRequest request;
  request.maxRunes = maxRunes;
  request.tooLong = QStringLiteral("太长了");
  return request;
}

// The request refuses a submit that would leave the initial text as it was.
TextDialogRequest changing(QString initial) {
  TextDialogRequest request;
  request.initial = std::move(initial);
  request.mustChange = true;
  return request;
}

TextDialogRequest emptyAllowed() {
  TextDialogRequest request;
  request.allowEmpty = true;
  return request;
}

TEST(TextDialogModel, ReadinessCounterAndErrorFollowTheText) {
  // Each emoji is a surrogate pair, so this string has size() 20. The counter must still read
  // 10/10, which a count of UTF-16 units would miss.
  const QString tenEmoji = QString(QStringLiteral("😀")).repeated(10);
  // The counter reads the text as typed, readiness the trimmed one. " ab " counts 4 of 3 although
  // only 2 runes remain once trimmed, and " name " trims to the initial "name" and so is
  // unchanged. The last case types exactly its initial " name", but the trimmed "name" differs
  // from it, hence ready.
  const TextCase cases[] = {
      {"ten emoji are ten runes", limited(10), tenEmoji, true, "10/10", ""},
      {"an eleventh is too long", limited(10), tenEmoji + "😀", false, "11/10", "太长了"},
      {"blanks count toward the limit", limited(3), " ab ", false, "4/3", "太长了"},
      {"blanks only are not ready", TextDialogRequest{}, "   ", false, "", ""},
      {"blanks only with empty allowed", emptyAllowed(), "   ", true, "", ""},
      {"the unchanged text is not ready", changing("name"), " name ", false, "", ""},
      {"a changed text is ready", changing("name"), "name2", true, "", ""},
      {"an initial with blanks never equals a trimmed entry", changing(" name"), " name", true, "", ""},
  };
  for (const TextCase& c : cases) {
    TextDialogModel model(c.request, nullptr);
    model.setText(c.typed);
    EXPECT_EQ(model.ready(), c.ready) << c.what;
    EXPECT_EQ(model.counterText(), c.counter) << c.what;
    EXPECT_EQ(model.errorText(), c.error) << c.what;
  }
}

// The return value says whether Enter was taken, not whether the dialog was submitted: with blanks
// only it is true and the dialog stays open. With either flag set it is false, so the key is left
// to the caller.
TEST(TextDialogModel, EnterSubmitsUnlessShiftOrComposing) {
  TextDialogRequest request;
  request.multiline = true;
  TextDialogModel model(request, nullptr);
  model.setText(QStringLiteral("  "));
  EXPECT_FALSE(model.handleEnter(true, false));
  EXPECT_FALSE(model.handleEnter(false, true));
  EXPECT_TRUE(model.handleEnter(false, false));  // taken, but not ready
  EXPECT_TRUE(model.isOpen());
  model.setText(QStringLiteral(" 你好 "));
  EXPECT_TRUE(model.handleEnter(false, false));
  EXPECT_FALSE(model.isOpen());
  EXPECT_EQ(model.result(), QVariant(QStringLiteral("你好")));
}

// The framework builds a new fixture for each test, so the list starts empty; the row counts below
// rely on that.
class WindowUi : public ::testing::Test {
 protected:
  // The newest open dialog, as QML would see it.
  template <class Model>
  Model* top() {
    // New dialogs are appended, so the last row is the newest. The cast gives null when that one
    // is of another type, and a dialog must be open for the index to be valid.
    return qobject_cast<Model*>(ui.dialogList()->at(ui.dialogList()->rowCount() - 1));
  }
  // Declared before the host that is built on it, so it also outlives the host at destruction.
  VirtualClock clock;
  WindowUiHost ui{clock};
};

TEST_F(WindowUi, ConfirmGivesTrueFalseOrNone) {
  const std::function<void(ConfirmDialogModel&)> closes[] = {
      [](ConfirmDialogModel& m) { m.confirm(); },
      [](ConfirmDialogModel& m) { m.cancel(); },
      [](ConfirmDialogModel& m) { m.dismiss(); },
  };
  // Matched to closes by index. A dismissal has to stay apart from a cancel: none, not false.
  const std::optional<bool> expected[] = {true, false, std::nullopt};
  for (int i = 0; i < 3; ++i) {
    auto task = ui.confirm({QStringLiteral("删除"), QStringLiteral("确定吗？"), QStringLiteral("删除"), true, {}});
    // The dialog is already in the list when confirm() returns, before anything awaits the task;
    // top() depends on it.
    ASSERT_EQ(ui.dialogList()->rowCount(), 1);
    auto* model = top<ConfirmDialogModel>();
    ASSERT_NE(model, nullptr);
    // The request passes no such label, so this is the default one.
    EXPECT_EQ(model->cancelLabel(), QStringLiteral("取消"));
    closes[i](*model);
    EXPECT_EQ(await(std::move(task)), expected[i]) << i;
    EXPECT_EQ(ui.dialogList()->rowCount(), 0);
  }
}

// A dialog destroyed open, as its window goes at quit: the wait for its
// answer ends with none at once (else its coroutines never end) and its row goes.
TEST_F(WindowUi, ADialogDestroyedUnansweredGivesNoneAndLeavesTheList) {
  // The outcome is asked for right after the delete with no events run between, so the answer has
  // to come from the destruction itself.
  velaro::testing::TaskOutcome<std::optional<bool>> answer(
      ui.confirm({QStringLiteral("删除"), QStringLiteral("确定吗？"), QStringLiteral("删除"), true, {}}));
  delete top<ConfirmDialogModel>();
  ASSERT_TRUE(answer.done());
  EXPECT_EQ(answer.take(), std::nullopt);
  EXPECT_EQ(ui.dialogList()->rowCount(), 0);
}

// The answer is trimmed, " 新的 " giving "新的", and a cancel gives none instead of an empty text, so
// a caller can tell the two apart.
TEST_F(WindowUi, TextDialogGivesTheTrimmedTextOrNone) {
  auto saved = ui.textDialog({QStringLiteral("备注"), QStringLiteral("保存"), QStringLiteral("旧")});
  auto* model = top<TextDialogModel>();
  model->setText(QStringLiteral(" 新的 "));
  model->submit();
  EXPECT_EQ(await(std::move(saved)), QStringLiteral("新的"));

  auto cancelled = ui.textDialog({QStringLiteral("备注"), QStringLiteral("保存"), QStringLiteral("旧")});
  top<TextDialogModel>()->cancel();
  EXPECT_EQ(await(std::move(cancelled)), std::nullopt);
}

// An empty menu must answer by itself, as no row exists that could be chosen or dismissed. Indexes
// start at 0, so choose(1) picks the second entry.
TEST_F(WindowUi, MenusGiveTheChosenIndexOnceClosedAndAnEmptyMenuNothing) {
  EXPECT_EQ(await(ui.menu({10, 10}, {})), std::nullopt);
  EXPECT_EQ(ui.dialogList()->rowCount(), 0);
  auto task = ui.menu({10, 10}, {{"回复", "", false}, {"删除", "", true}});
  top<MenuModel>()->choose(1);
  EXPECT_EQ(await(std::move(task)), 1);

  // This call hands out the model itself instead of a task: null for no entries, and the choice
  // arrives through the chosen signal.
  EXPECT_EQ(ui.openMenu(0, 0, {}), nullptr);
  auto* rowMenu = qobject_cast<MenuModel*>(ui.openMenu(5, 6, {QVariantMap{{"label", "复制"}}}));
  ASSERT_NE(rowMenu, nullptr);
  QSignalSpy chosen(rowMenu, &MenuModel::chosen);
  rowMenu->dismiss();
  EXPECT_EQ(chosen.count(), 0);

  // The entry's action (a system dialog, say) runs with the menu gone.
  auto* attachMenu = qobject_cast<MenuModel*>(ui.openMenu(5, 6, {QVariantMap{{"label", "文件"}}}));
  // Starts at a value no row count can have, so the check for 0 also fails if the signal is not
  // emitted.
  int rowsWhenChosen = -1;
  QObject::connect(attachMenu, &MenuModel::chosen, [&] { rowsWhenChosen = ui.dialogList()->rowCount(); });
  attachMenu->choose(0);
  EXPECT_EQ(rowsWhenChosen, 0);
}

// A name in the table becomes its glyph, and a glyph given directly passes through. An unknown
// name such as "sparkles" gives an empty text, so that no raw word is drawn where an icon belongs.
TEST(IconGlyphs, NamedIconsDrawAGlyphAndNeverTheirName) {
  const std::pair<const char*, const char*> cases[] = {
      {"delete", "🗑"}, {"refresh", "↻"}, {"undo", "↩"}, {"warning", "⚠"},
      {"📋", "📋"},     {"", ""},         {"sparkles", ""},
  };
  for (const auto& [icon, glyph] : cases) {
    EXPECT_EQ(iconGlyph(QString::fromUtf8(icon)), QString::fromUtf8(glyph)) << icon;
  }
}

TEST_F(WindowUi, MenuEntriesAndQuestionsShowTheGlyphOfANamedIcon) {
  auto menu = ui.menu({0, 0}, {{"删除", "delete", true}});
  EXPECT_EQ(top<MenuModel>()->entries()[0].toMap()["icon"].toString(), "🗑");
  // Closed before the question opens, which leaves the question as the newest dialog for top().
  top<MenuModel>()->dismiss();
  auto question = ui.confirm({.title = "删除账号", .content = "?", .confirmLabel = "删除", .icon = "warning"});
  EXPECT_EQ(top<ConfirmDialogModel>()->icon(), "⚠");
  top<ConfirmDialogModel>()->dismiss();
  await(std::move(menu));
  await(std::move(question));
}

TEST_F(WindowUi, ANewSnackReplacesTheShownOneForItsOwnDuration) {
  SnackController& snack = *ui.snackController();
  ui.showSnack(QStringLiteral("第一条"), 3000);
  clock.advance(2000);
  ui.showSnack(QStringLiteral("第二条"), 3000);
  EXPECT_EQ(snack.text(), QStringLiteral("第二条"));
  // The second snack was shown at 2000 and lasts to 5000. The clock now reads 4000, past the 3000
  // at which the first would have ended, so a leftover timer of the first would hide the second
  // here.
  clock.advance(2000);
  EXPECT_TRUE(snack.visible());
  clock.advance(1000);
  EXPECT_FALSE(snack.visible());
}

TEST(Kit, BadgesAndRows) {
  EXPECT_EQ(Kit::badgeText(99), QStringLiteral("99"));
  EXPECT_EQ(Kit::badgeText(100), QStringLiteral("99+"));
  // Selection wins over hover when a row has both.
  EXPECT_EQ(Kit::rowLook(true, true), Kit::Selected);
  EXPECT_EQ(Kit::rowLook(false, true), Kit::Hovered);
  EXPECT_FALSE(Kit::rowHasSecondLine(false, 0, false));
  EXPECT_TRUE(Kit::rowHasSecondLine(false, 3, false)) << "the badge goes on the second line, beside an empty subtitle";
  EXPECT_TRUE(Kit::rowHasSecondLine(true, 0, false));
  EXPECT_TRUE(Kit::rowHasSecondLine(false, 0, true));
}

}  // namespace
}  // namespace velaro::app
