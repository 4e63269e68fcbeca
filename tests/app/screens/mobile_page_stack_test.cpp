// The phone's page stack: pages and the dialogs opened among them, taken
// back one step at a time, and the UI host's dialogs placed on it while the
// phone's home shows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <deque>

#include "runtime/virtual_clock.h"
#include "screens/home/mobile_page_stack.h"
#include "screens/kit/confirm_dialog_model.h"
#include "screens/kit/window_ui_host.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::TaskOutcome;

// What the stack holds, the lowest first: a page's key, or "dialog <title>".
QStringList rowsOf(const MobilePageStack& stack) {
  QStringList rows;
  for (int row = 0; row < stack.rowCount(); ++row) {
    const QModelIndex index = stack.index(row);
    if (auto* dialog = stack.data(index, MobilePageStack::DialogRole).value<DialogModel*>()) {
      rows << QStringLiteral("dialog ") + static_cast<ConfirmDialogModel*>(dialog)->title();
    } else {
      rows << stack.data(index, MobilePageStack::KeyRole).toStringList().join(QLatin1Char(' '));
    }
  }
  return rows;
}

class PageStack : public ::testing::Test {
 protected:
  PageStack() { ui.showDialogsAmong(stack, home, [this] { return callPageShown; }); }

  // A question opened through the UI host, as the screens open theirs. Its
  // outcome outlives the host, whose dialogs still open as it goes end it.
  TaskOutcome<std::optional<bool>>* ask(const QString& title) {
    return &questions.emplace_back(ui.confirm({.title = title}));
  }
  // Whether the question was answered: its task resumes from the event loop.
  static bool finished(const TaskOutcome<std::optional<bool>>& question) {
    QCoreApplication::processEvents();
    return question.done();
  }
  ConfirmDialogModel* dialogAt(int row) {
    return static_cast<ConfirmDialogModel*>(stack.data(stack.index(row), MobilePageStack::DialogRole).value<DialogModel*>());
  }

  std::deque<TaskOutcome<std::optional<bool>>> questions;
  VirtualClock clock;
  WindowUiHost ui{clock};
  MobilePageStack stack;
  QObject home;
  bool callPageShown = false;
};

TEST_F(PageStack, BackDismissesTheDialogsOnTopOneAtATimeBeforeThePageGoes) {
  QSignalSpy resets(&stack, &QAbstractItemModel::modelReset);
  stack.push({"chat", "S-bob", ""});
  const auto actions = ask("actions");
  const auto sure = ask("sure");
  EXPECT_EQ(rowsOf(stack), (QStringList{"chat S-bob ", "dialog actions", "dialog sure"}));
  EXPECT_EQ(stack.depth(), 1) << "dialogs are no pages";
  EXPECT_EQ(ui.dialogList()->rowCount(), 0) << "nothing over the window";

  stack.back();
  ASSERT_TRUE(finished(*sure));
  EXPECT_EQ(sure->take(), std::nullopt) << "dismissed, not answered";
  EXPECT_FALSE(finished(*actions));
  EXPECT_EQ(rowsOf(stack), (QStringList{"chat S-bob ", "dialog actions"}));
  stack.back();
  EXPECT_TRUE(finished(*actions));
  EXPECT_EQ(rowsOf(stack), QStringList{"chat S-bob "});
  stack.back();
  EXPECT_EQ(rowsOf(stack), QStringList{});
  stack.back();
  EXPECT_EQ(resets.count(), 0);
}

TEST_F(PageStack, APageLeavingTakesTheDialogsOverItAndADialogClosingUnderAPageLeavesTheRest) {
  stack.push({"chat", "S-bob", ""});
  const auto viewer = ask("viewer");
  stack.push({"friend", "S-bob"});
  const auto sheet = ask("sheet");
  EXPECT_EQ(rowsOf(stack), (QStringList{"chat S-bob ", "dialog viewer", "friend S-bob", "dialog sheet"}));

  dialogAt(1)->confirm();  // the covered viewer closes by itself
  ASSERT_TRUE(finished(*viewer));
  EXPECT_EQ(viewer->take(), std::optional<bool>(true));
  EXPECT_EQ(rowsOf(stack), (QStringList{"chat S-bob ", "friend S-bob", "dialog sheet"}));

  stack.pop();
  EXPECT_TRUE(finished(*sheet)) << "the sheet of the page that left";
  EXPECT_EQ(rowsOf(stack), QStringList{"chat S-bob "});

  stack.push({"group", "G1"}, true);
  EXPECT_EQ(rowsOf(stack), QStringList{"group G1"}) << "in the top page's place";
  const auto last = ask("last");
  stack.clear();
  EXPECT_TRUE(finished(*last));
  EXPECT_EQ(rowsOf(stack), QStringList{});
}

TEST_F(PageStack, DialogsGoOverTheWindowWhileACallPageCoversItOrOnceTheHomeHasGone) {
  callPageShown = true;
  ask("over the call");
  EXPECT_EQ(ui.dialogList()->rowCount(), 1);
  EXPECT_EQ(stack.rowCount(), 0);
  callPageShown = false;
  ask("on the stack");
  EXPECT_EQ(ui.dialogList()->rowCount(), 1);
  EXPECT_EQ(rowsOf(stack), QStringList{"dialog on the stack"});

  auto phoneHome = std::make_unique<QObject>();
  auto second = std::make_unique<QObject>();
  ui.showDialogsAmong(stack, *phoneHome, {});
  ui.showDialogsAmong(stack, *second, {});
  phoneHome.reset();  // the home that went first leaves the one shown now
  ask("again");
  EXPECT_EQ(stack.rowCount(), 2);
  second.reset();
  ask("afterwards");
  EXPECT_EQ(ui.dialogList()->rowCount(), 2) << "no phone home: over the window";
  stack.clear();
  while (ui.dialogList()->rowCount() > 0) ui.dialogList()->at(0)->dismiss();
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app
