/*
 * Runs the dialog, snack and progress helpers against a scripted host. Answers are queued on the
 * host first, the helper is awaited, and the requests the host recorded are then compared. The
 * list of preset avatars is checked on its own, by its size and both ends.
 */
#include "ui/feedback.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "network/error_text.h"
#include "scripted_ui_host.h"
#include "support/qt_await.h"
#include "ui/preset_avatars.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

TEST(Feedback, PromptTextIsTheTextDialogWithSaveAndEmptyAllowed) {
  testing::ScriptedUiHost ui;
  // Two answers for two prompts: an empty text comes back as an empty string, a closed dialog as
  // nullopt, and callers have to tell them apart.
  ui.textAnswers = {QString(), std::nullopt};
  EXPECT_EQ(await(promptText(ui, QStringLiteral("昵称"), QStringLiteral("提示"), QStringLiteral("旧名"))), QString());
  ASSERT_EQ(ui.texts.size(), 1);
  EXPECT_EQ(ui.texts[0].action, QStringLiteral("保存"));
  EXPECT_EQ(ui.texts[0].initial, QStringLiteral("旧名"));
  EXPECT_EQ(ui.texts[0].hint, QStringLiteral("提示"));
  EXPECT_TRUE(ui.texts[0].allowEmpty);
  EXPECT_EQ(await(promptText(ui, QStringLiteral("昵称"))), std::nullopt);
}

TEST(Feedback, ConfirmAndSnackGoToTheHost) {
  testing::ScriptedUiHost ui;
  ui.confirmAnswers = {std::nullopt};
  EXPECT_EQ(await(showConfirmDialog(ui, {{}, QStringLiteral("退出？"), QStringLiteral("退出"), true, {}})),
            std::nullopt);
  EXPECT_TRUE(ui.confirms[0].destructive);
  showSnack(ui, QStringLiteral("已保存"));
  EXPECT_EQ(ui.snacks[0], std::make_pair(QStringLiteral("已保存"), kSnackDefaultMs));
}

TEST(Feedback, SnackShowsNetworkFailuresAsTheNetworkText) {
  testing::ScriptedUiHost ui;
  showSnack(ui, QStringLiteral("SocketException: Connection refused (OS Error: errno = 111)"));
  // The whole message is replaced, its own prefix included, while a text that names no network
  // error passes unchanged.
  showSnack(ui, QStringLiteral("发送失败：ClientException: Failed host lookup"));
  showSnack(ui, QStringLiteral("格式不对"));
  ASSERT_EQ(ui.snacks.size(), 3);
  EXPECT_EQ(ui.snacks[0].first, networkErrorText());
  EXPECT_EQ(ui.snacks[1].first, networkErrorText());
  EXPECT_EQ(ui.snacks[2].first, QStringLiteral("格式不对"));
}

TEST(Feedback, ProgressClosesOnSuccessAndOnFailure) {
  testing::ScriptedUiHost ui;
  EXPECT_EQ(await(withProgress(ui, []() -> QCoro::Task<int> { co_return 7; }())), 7);
  // The co_return makes the lambda a coroutine, so the error travels inside the task and reaches
  // withProgress instead of being thrown before it is called.
  EXPECT_THROW(await(withProgress(ui, []() -> QCoro::Task<int> {
                 throw std::runtime_error("offline");
                 co_return 0;
               }())),
               std::runtime_error);
  EXPECT_EQ(ui.progressShown, 2);
  // Two shown and a depth of zero: the failing task closed its progress too.
  EXPECT_EQ(ui.progressDepth, 0);
}

TEST(PresetAvatars, ThirtySixMonsters) {
  const QStringList& ids = presetAvatars();
  ASSERT_EQ(ids.size(), 36);
  EXPECT_EQ(ids.front(), QStringLiteral("monster_01"));
  EXPECT_EQ(ids.back(), QStringLiteral("monster_36"));
}

}  // namespace
}  // namespace velaro::app
