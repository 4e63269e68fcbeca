/*
 * Drives the burn time, PIN setup and PIN entry dialogs through their models, with no view loaded.
 * A test starts a sheet call, which puts a dialog model on the UI host's list, takes that model
 * from the end of the list, acts on it as a user would and awaits the answer. The answer is an
 * optional whose empty state means the user backed out, so a 0 or an empty seal still counts as a
 * real answer.
 */
#include <gtest/gtest.h>

#include "desktop/composer/burn_dialog_model.h"
#include "desktop/composer/desktop_chat_sheets.h"
#include "desktop/composer/pin_entry_dialog_model.h"
#include "desktop/composer/pin_setup_dialog_model.h"
#include "runtime/virtual_clock.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace {

using velaro::testing::await;

class ComposerDialogs : public ::testing::Test {
 protected:
  // The newest dialog is the last row. An empty list and a dialog of another type both give null.
  template <class Model>
  Model* top() {
    const int rows = ui.dialogList()->rowCount();
    return rows == 0 ? nullptr : qobject_cast<Model*>(ui.dialogList()->at(rows - 1));
  }
  // Each of these is built from the one before, so the order of declaration matters.
  VirtualClock clock;
  DesktopUiHost ui{clock};
  DesktopChatSheets sheets{ui};
};

TEST_F(ComposerDialogs, TheBurnDialogGivesTheSelectionAndDismissingGivesNone) {
  const struct {
    const char* what;
    std::int64_t current;
    std::function<void(BurnDialogModel&)> act;
    std::optional<std::int64_t> result;
  } cases[] = {
      {"unchanged", 60, [](BurnDialogModel& m) { m.done(); }, 60},
      {"off is a result", 60, [](BurnDialogModel& m) {
         m.select(0);
         m.done();
       }, 0},
      {"a time not offered", 7, [](BurnDialogModel& m) { m.done(); }, 7},
      {"cancelled", 5, [](BurnDialogModel& m) {
         // Choosing 300 first shows that cancelling drops the choice instead of returning it.
         m.select(300);
         m.cancel();
       }, std::nullopt},
      {"dismissed", 5, [](BurnDialogModel& m) { m.dismiss(); }, std::nullopt},
  };
  for (const auto& c : cases) {
    // The dialog has to be open before the task is awaited, because top() looks for it at once.
    auto asking = sheets.chooseBurnTime(c.current);
    BurnDialogModel* dialog = top<BurnDialogModel>();
    ASSERT_NE(dialog, nullptr) << c.what;
    // This holds for 7 too, which is not among the offered times.
    EXPECT_EQ(dialog->selected(), c.current) << c.what;
    c.act(*dialog);
    EXPECT_EQ(await(std::move(asking)), c.result) << c.what;
  }
  auto asking = sheets.chooseBurnTime(0);
  QStringList labels;
  for (const QVariant& choice : top<BurnDialogModel>()->choices()) labels.append(choice.toMap()["label"].toString());
  EXPECT_EQ(labels, (QStringList{"关闭", "5 秒", "10 秒", "30 秒", "1 分钟", "5 分钟"}));
  top<BurnDialogModel>()->dismiss();
  await(std::move(asking));
}

TEST_F(ComposerDialogs, APinIsFourToEightAsciiLettersOrDigits) {
  // The newline case catches a pattern ending in a plain $, which also matches before a final line
  // break. The full-width digits and é count as digits or letters in Unicode but not in ASCII.
  const std::pair<const char*, bool> cases[] = {
      {"abc", false},      {"abcd", true},    {"aB3dE6g8", true}, {"12 4", false}, {"12-4", false},
      {"1234\n", false},   {"12é4", false},   {"１２３４", false}, {"", false},
  };
  for (const auto& [pin, valid] : cases) EXPECT_EQ(PinSetupDialogModel::isValidPin(pin), valid) << pin;

  PinSetupDialogModel dialog({}, {}, false, nullptr);
  dialog.setPin("123456789");
  EXPECT_EQ(dialog.pin(), "12345678");  // a ninth character is not taken
  EXPECT_EQ(dialog.counterText(), "8/8");
  // 49 letters and two emoji are 51 code points but 53 UTF-16 units. Keeping 50 code points leaves
  // one whole emoji, while a cut at 50 units would split it.
  dialog.setHint(QString(49, 'x') + "😀😀");  // cut by code points, not inside the emoji
  EXPECT_EQ(dialog.hint(), QString(49, 'x') + "😀");
}

TEST_F(ComposerDialogs, ThePinSetupGivesTheSealTheRemovalOrNone) {
  auto setting = sheets.setUpPin({}, false);
  PinSetupDialogModel* dialog = top<PinSetupDialogModel>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->editing());
  dialog->setPin("abc");
  dialog->submit();  // not ready: stays open
  ASSERT_TRUE(dialog->isOpen());
  dialog->removePin();  // not offered without a seal
  ASSERT_TRUE(dialog->isOpen());
  dialog->setPin("abcd");
  dialog->setHint("  a hint  ");
  dialog->submit();
  EXPECT_EQ(await(std::move(setting)), (PinSeal{"abcd", "a hint"}));

  auto editing = sheets.setUpPin({"abcd", "a hint"}, true);
  dialog = top<PinSetupDialogModel>();
  EXPECT_EQ(dialog->pin(), "abcd");
  EXPECT_EQ(dialog->hint(), "a hint");
  // Removal answers with an empty seal, which the caller can tell from the nullopt of a dismissed
  // dialog.
  dialog->removePin();
  EXPECT_EQ(await(std::move(editing)), PinSeal{});

  auto dismissed = sheets.setUpPin({"abcd", ""}, true);
  top<PinSetupDialogModel>()->dismiss();
  EXPECT_EQ(await(std::move(dismissed)), std::nullopt);
}

TEST_F(ComposerDialogs, ThePinEntryShowsHintAndTriesAndGivesAnyFourCharacters) {
  const struct {
    QString hint;
    int tries;
    bool mine;
    QString hintLine;
    QString triesText;
  } cases[] = {
      {"pet", 5, false, "提示：pet", ""},
      {"", 4, true, "没有设置提示", "还可以试 4 次"},
      {"", 1, false, "对方没有设置提示", "还可以试 1 次"},
  };
  // The tries line is blank at 5 and appears at 4 and at 1.
  for (const auto& c : cases) {
    PinEntryDialogModel dialog(c.hint, c.tries, c.mine, nullptr);
    EXPECT_EQ(dialog.hintLine(), c.hintLine);
    EXPECT_EQ(dialog.triesText(), c.triesText);
  }

  auto entering = sheets.enterPin("pet", 5, false);
  PinEntryDialogModel* dialog = top<PinEntryDialogModel>();
  dialog->setPin("a b");
  dialog->confirm();  // three characters: stays open
  ASSERT_TRUE(dialog->isOpen());
  // The trailing space is the fourth character and comes back untrimmed. Entry takes spaces,
  // although isValidPin refuses them for a new PIN.
  dialog->setPin("a b ");
  dialog->confirm();
  EXPECT_EQ(await(std::move(entering)), "a b ");

  auto dismissed = sheets.enterPin("", 5, true);
  top<PinEntryDialogModel>()->cancel();
  EXPECT_EQ(await(std::move(dismissed)), std::nullopt);
}

}  // namespace
}  // namespace velaro::app
