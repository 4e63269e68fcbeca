/*
 * Drives the two choosing dialogs without a window, by calling the methods of their models, and
 * checks how a friend list becomes pick items. A dialog test calls its show function first and
 * keeps the returned task, then takes the model from the end of the host's dialog list, acts on
 * it, and awaits the task last, since the answer exists only once the dialog is confirmed, chosen
 * from, cancelled or dismissed. An answer of nothing means the user backed out. The sorting test
 * needs no dialog and calls friendItems directly.
 */
#include <gtest/gtest.h>

#include "models/accounts.h"
#include "runtime/virtual_clock.h"
#include "screens/pickers/choose_one_model.h"
#include "screens/pickers/window_pickers.h"
#include "support/qt_await.h"

// The multi-select picker and the single-choice dialog, driven headless
// through the desktop UI host.
namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

PickItem item(const QString& id, const QString& label, std::optional<QString> note = std::nullopt) {
  return {.id = id, .label = label, .avatar = {.seed = id, .label = label}, .note = std::move(note)};
}

class Pickers : public ::testing::Test {
 protected:
  template <class Model>
  Model* top() {
    // The newest dialog is the last row of the host's list. The result is null both when no dialog
    // is up and when the last one is of another type, because qobject_cast then fails.
    const int rows = ui.dialogList()->rowCount();
    return rows == 0 ? nullptr : qobject_cast<Model*>(ui.dialogList()->at(rows - 1));
  }
  static QStringList keys(const PickRowListModel& rows) {
    QStringList out;
    for (const PickRowListModel::Row& row : rows.rows()) out.append(row.key);
    return out;
  }
  static const PickRowListModel::Row& row(const PickRowListModel& rows, const QString& key) {
    const auto found = std::find_if(rows.rows().cbegin(), rows.rows().cend(),
                                    [&key](const PickRowListModel::Row& row) { return row.key == key; });
    EXPECT_NE(found, rows.rows().cend()) << key.toStdString();
    return *found;
  }

  VirtualClock clock;
  WindowUiHost ui{clock};
  // The labels are chosen for the search: "ann" occurs in "anna" and, inside the word, in
  // "Hannah", but not in the other two. The note on s-4 is what disables its row in the
  // multi-select picker.
  const QList<PickItem> people{item("s-1", "Zoë"), item("s-2", "anna"), item("s-3", "Hannah"),
                               item("s-4", "Bob", "正在和对方交换密钥")};
};

TEST_F(Pickers, TheSearchKeepsTheItemsOrderAndTicksSurviveIt) {
  auto picking = showPicker(ui, {.action = "发送", .items = people, .title = "转发"});
  PickerModel* picker = top<PickerModel>();
  ASSERT_NE(picker, nullptr);
  PickRowListModel& rows = *picker->rowsModel();
  EXPECT_EQ(keys(rows), (QStringList{"s-1", "s-2", "s-3", "s-4"}));
  picker->toggle("s-3");
  // The blanks around the text and its case are ignored, so this finds s-2 and s-3. The tick on
  // s-3 was set before the search and must still be there on the filtered row.
  picker->setSearch("  ANN ");
  EXPECT_EQ(keys(rows), (QStringList{"s-2", "s-3"}));
  EXPECT_TRUE(row(rows, "s-3").chosen);
  picker->setSearch("nobody");
  EXPECT_TRUE(keys(rows).isEmpty());
  EXPECT_FALSE(picker->showsEmpty()) << "a search that hides everything shows no empty text";
  picker->setSearch("");
  EXPECT_EQ(keys(rows), (QStringList{"s-1", "s-2", "s-3", "s-4"}));
  // Dismissing answers nothing although s-3 is still ticked.
  picker->dismiss();
  EXPECT_FALSE(await(std::move(picking)));
}

TEST_F(Pickers, ARowWithANoteCannotBeTickedAndTheLimitDisablesOnlyUntickedRows) {
  auto picking = showPicker(ui, {.action = "视频通话", .items = people, .title = "拨打视频", .max = 2});
  PickerModel* picker = top<PickerModel>();
  PickRowListModel& rows = *picker->rowsModel();
  EXPECT_EQ(row(rows, "s-4").note, "正在和对方交换密钥");
  EXPECT_FALSE(row(rows, "s-4").enabled);
  picker->toggle("s-4");
  EXPECT_TRUE(picker->chosen().isEmpty());
  EXPECT_EQ(picker->counter(), "已选 0 人 / 2");

  picker->toggle("s-2");
  picker->toggle("s-1");
  EXPECT_EQ(picker->counter(), "已选 2 人 / 2");
  EXPECT_FALSE(row(rows, "s-3").enabled);
  EXPECT_TRUE(row(rows, "s-1").enabled) << "a ticked row can still be unticked";
  // With two of two ticked, a toggle of a disabled row changes nothing. Unticking s-2 then leaves
  // s-1 and frees one place, so s-3 can be added behind it and the answer is s-1, s-3.
  picker->toggle("s-3");
  EXPECT_EQ(picker->chosen(), (QStringList{"s-2", "s-1"}));
  picker->toggle("s-2");
  EXPECT_TRUE(row(rows, "s-3").enabled);
  picker->toggle("s-3");
  picker->confirm();
  EXPECT_EQ(await(std::move(picking)), (QStringList{"s-1", "s-3"})) << "ids come in ticking order";
}

TEST_F(Pickers, ConfirmWaitsForTheLeastNumberAndTheCounterHidesNoLimit) {
  auto picking = showPicker(
      ui, {.action = "下一步", .items = people, .title = "新增群组", .min = 2, .tooFew = "要邀请 2–999 位好友"});
  PickerModel* picker = top<PickerModel>();
  // No maximum is given here, so the counter drops the " / 2" part seen in the test above.
  EXPECT_EQ(picker->counter(), "已选 0 人");
  picker->toggle("s-1");
  EXPECT_FALSE(picker->canConfirm());
  EXPECT_EQ(picker->tooFewHint(), "要邀请 2–999 位好友") << "the greyed button says why";
  // One tick is below the minimum of two: confirm is ignored, the dialog stays open and the task
  // stays unanswered.
  picker->confirm();
  EXPECT_TRUE(picker->isOpen());
  picker->toggle("s-2");
  EXPECT_TRUE(picker->canConfirm());
  EXPECT_EQ(picker->tooFewHint(), "");
  picker->cancel();
  EXPECT_FALSE(await(std::move(picking))) << "cancel answers nothing, even with enough ticks";
}

TEST_F(Pickers, WithoutItemsTheEmptyTextStandsAndNothingCanBeConfirmed) {
  auto picking = showPicker(ui, {.action = "发送", .items = {}, .title = "转发", .empty = "没有可以转发的会话"});
  PickerModel* picker = top<PickerModel>();
  EXPECT_TRUE(picker->showsEmpty());
  EXPECT_EQ(picker->emptyText(), "没有可以转发的会话");
  EXPECT_FALSE(picker->canConfirm());
  // An id that is not among the items is ignored rather than recorded as a tick.
  picker->toggle("s-1");
  EXPECT_TRUE(picker->chosen().isEmpty());
  picker->dismiss();
  EXPECT_FALSE(await(std::move(picking)));
}

// Enter takes the first row of the filtered list: s-1 without a search, s-2 after "ann". The click
// picks s-4, whose note does not block it here as it does in the multi-select picker.
TEST_F(Pickers, ChooseOneTakesAClickOrTheFirstListedRowOnEnter) {
  const struct {
    const char* what;
    QString search;
    std::function<void(ChooseOneModel&)> act;
    std::optional<QString> result;
  } cases[] = {
      {"enter with no search", "", [](ChooseOneModel& m) { m.submit(); }, "s-1"},
      {"enter after a search", "ann", [](ChooseOneModel& m) { m.submit(); }, "s-2"},
      {"a click", "", [](ChooseOneModel& m) { m.choose("s-4"); }, "s-4"},
      {"closed", "", [](ChooseOneModel& m) { m.dismiss(); }, std::nullopt},
  };
  for (const auto& c : cases) {
    auto choosing = showChooseOne(ui, people, "选择");
    ChooseOneModel* dialog = top<ChooseOneModel>();
    ASSERT_NE(dialog, nullptr) << c.what;
    dialog->setSearch(c.search);
    c.act(*dialog);
    EXPECT_EQ(await(std::move(choosing)), c.result) << c.what;
  }

  auto choosing = showChooseOne(ui, people, "选择");
  ChooseOneModel* dialog = top<ChooseOneModel>();
  dialog->setSearch("nobody");
  // No row is listed, so enter has nothing to take and leaves the dialog open.
  dialog->submit();
  dialog->choose("s-1");  // hidden by the search
  EXPECT_TRUE(dialog->isOpen());
  dialog->dismiss();
  await(std::move(choosing));
}

TEST_F(Pickers, FriendItemsAreSortedByLowerCasedNameWithTheBlockersNote) {
  QList<FriendPtr> friends;
  // The label is the note if there is one, then the username, then the text for an unknown user.
  // So s-a is sorted as "alice at work" rather than "amy", and s-n, with neither, comes last.
  for (const auto& [sid, username, note] : {std::tuple{"s-z", "zed", ""}, {"s-b", "Bob", ""}, {"s-n", "", ""},
                                            {"s-a", "amy", "Alice at work"}}) {
    auto contact = std::make_shared<models::Friend>(sid);
    contact->username = username;
    contact->note = note;
    friends.append(contact);
  }
  const QList<PickItem> items =
      friendItems(friends, [](const models::Friend& f) -> std::optional<QString> {
        return f.sid == "s-b" ? std::optional<QString>("busy") : std::nullopt;
      });
  QStringList labels;
  for (const PickItem& entry : items) labels.append(entry.label);
  EXPECT_EQ(labels, (QStringList{"Alice at work", "Bob", "zed", "未知用户"}));
  EXPECT_EQ(items[1].note, "busy");
  EXPECT_EQ(items[0].note, std::nullopt);
  EXPECT_EQ(friends[0]->sid, "s-z") << "the caller's list keeps its order";
}

}  // namespace
}  // namespace velaro::app
