/*
 * Feeds the page from a plain list and callbacks that record what is sent, with no service or
 * window behind them. A change to the list reaches the rows only through refresh(), which also
 * drops picks whose sticker is gone. Outside selecting a tap sends at once; while selecting it
 * adds or removes a pick, and sendPicked() works through the picks. Those sends sleep on a virtual
 * clock, so the tests can stop between two of them and look at the state.
 */
#include "screens/composer/sticker_page_model.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "app/screens/scripted_ui_host.h"
#include "runtime/virtual_clock.h"
#include "support/qt_await.h"

// The sticker page follows my sticker list row by row, never by a reset,
// and runs multi-select: up to nine picks, sent one after another in order.
namespace velaro::app {
namespace VELARO_FILE_SCOPE {

models::StickerItem sticker(const QString& id) { return {.id = id, .mime = "image/png", .hash = id}; }

QStringList idsOf(StickerListModel& rows) {
  QStringList ids;
  for (int row = 0; row < rows.rowCount(); ++row) {
    ids.append(rows.data(rows.index(row), StickerListModel::StickerIdRole).toString());
  }
  return ids;
}

// The pick place of each row, in row order.
QList<int> checksOf(StickerListModel& rows) {
  // Places count from 0 in the order of picking, and -1 marks a row that is not picked.
  QList<int> checks;
  for (int row = 0; row < rows.rowCount(); ++row) {
    checks.append(rows.data(rows.index(row), StickerListModel::CheckRole).toInt());
  }
  return checks;
}

// Lets posted work run; ten passes, because one event can post the next.
void settle() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

TEST(StickerPageModel, RowsFollowTheListByIdAndPicturesArriveInPlace) {
  QList<models::StickerItem> list{sticker("a"), sticker("b"), sticker("c")};
  QList<QString> sent;
  testing::ScriptedUiHost ui;
  // Returns the list as it is at the call, so assigning a new one below is enough for refresh() to
  // see it.
  StickerPanel panel{.items = [&] { return list; },
                     .loadBytes = [](models::StickerItem item) -> QCoro::Task<std::optional<QByteArray>> {
                       if (item.id == "b") co_return std::nullopt;  // unreadable: an empty cell
                       co_return QByteArray("PNG-") + item.id.toLatin1();
                     },
                     .onSend = [&](models::StickerItem item) -> QCoro::Task<void> {
                       sent.append(item.id);
                       co_return;
                     },
                     .onAdd = {},
                     .onManage = {}};
  StickerPageModel page(std::move(panel), ui);
  StickerListModel& rows = *page.rows();
  EXPECT_EQ(idsOf(rows), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(page.title(), "我的表情 3/300");
  EXPECT_EQ(rows.data(rows.index(0), StickerListModel::SourceRole).toString(),
            "data:image/png;base64," + QByteArray("PNG-a").toBase64());
  EXPECT_EQ(rows.data(rows.index(1), StickerListModel::SourceRole).toString(), "");

  // Counted from here on, so filling the rows at the start does not matter.
  int resets = 0, inserts = 0, moves = 0, removals = 0;
  QObject::connect(&rows, &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(&rows, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
  QObject::connect(&rows, &QAbstractItemModel::rowsMoved, [&] { ++moves; });
  QObject::connect(&rows, &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
  // Taking b out leaves a, c; putting d in front gives d, a, c; one move of c before a gives the
  // rest. That is one signal of each kind.
  list = {sticker("d"), sticker("c"), sticker("a")};  // d added, c moved up, b removed
  page.refresh();
  EXPECT_EQ(idsOf(rows), (QStringList{"d", "c", "a"}));
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(inserts, 1);
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(removals, 1);
  // The picture belongs to the id and not to the row: a went from row 0 to row 2 with it.
  EXPECT_EQ(rows.data(rows.index(2), StickerListModel::SourceRole).toString(),
            "data:image/png;base64," + QByteArray("PNG-a").toBase64());

  page.tap("c");
  page.tap("gone");  // no such sticker
  settle();
  EXPECT_EQ(sent, QList<QString>{"c"});
}

class StickerSelectTest : public ::testing::Test {
 protected:
  // Each send takes 10 ms of the clock.
  std::unique_ptr<StickerPageModel> pageOf() {
    StickerPanel panel{.items = [this] { return list; },
                       .loadBytes = [](models::StickerItem) -> QCoro::Task<std::optional<QByteArray>> {
                         co_return std::nullopt;
                       },
                       .onSend = [this](models::StickerItem item) -> QCoro::Task<void> {
                         // Noted before the sleep, so this list tells which sends have begun, not
                         // which are done.
                         started.append(item.id);
                         co_await clock.sleep(10);
                       },
                       .onAdd = [this] { ++adds; },
                       .onManage = [this] { ++manages; }};
    return std::make_unique<StickerPageModel>(std::move(panel), ui);
  }

  QList<models::StickerItem> list{sticker("a"), sticker("b"), sticker("c"), sticker("d")};
  VirtualClock clock;
  testing::ScriptedUiHost ui;
  QList<QString> started;
  int adds = 0;
  int manages = 0;
  // Comes last because pageOf() uses the members above, and so that the page is destroyed before
  // them.
  std::unique_ptr<StickerPageModel> page = pageOf();
};

TEST_F(StickerSelectTest, TheHeaderAndTheAddCellFollowTheMode) {
  page->add();
  page->manage();
  EXPECT_EQ(adds, 1);
  EXPECT_EQ(manages, 1);
  EXPECT_EQ(page->selectLabel(), "多选");
  EXPECT_EQ(page->manageLabel(), "管理");

  page->startSelecting();
  EXPECT_TRUE(page->selecting());
  EXPECT_EQ(page->title(), "已选 0");
  EXPECT_EQ(page->sendLabel(), "发送");
  EXPECT_FALSE(page->canSend());
  page->add();  // the add cell rests while selecting
  EXPECT_EQ(adds, 1);
  page->tap("b");
  EXPECT_EQ(page->title(), "已选 1");
  EXPECT_EQ(page->sendLabel(), "发送 (1)");
  EXPECT_TRUE(page->canSend());
  page->tap("d");
  EXPECT_EQ(page->sendLabel(), "发送 (2)");
  EXPECT_TRUE(started.isEmpty());  // picking sends nothing

  page->cancelSelecting();
  EXPECT_FALSE(page->selecting());
  EXPECT_TRUE(page->picked().isEmpty());
  EXPECT_EQ(checksOf(*page->rows()), (QList<int>{-1, -1, -1, -1}));

  list.clear();
  page->refresh();
  EXPECT_TRUE(page->empty());
  EXPECT_EQ(page->title(), "我的表情 0/300");
  EXPECT_EQ(page->hint(), "从相册添加，或在聊天里长按图片添加");
  // With no stickers the page refuses to enter the mode.
  page->startSelecting();  // nothing to pick from
  EXPECT_FALSE(page->selecting());
}

TEST_F(StickerSelectTest, PicksAreNumberedInOrderAndStopAtNine) {
  list.clear();
  for (int i = 0; i < 10; ++i) list.append(sticker(QString::number(i)));
  page->refresh();
  page->startSelecting();
  page->tap("2");
  page->tap("0");
  page->tap("5");
  // Picked in the order 2, 0, 5, so row 2 has place 0, row 0 place 1 and row 5 place 2.
  EXPECT_EQ(checksOf(*page->rows()).first(6), (QList<int>{1, -1, 0, -1, -1, 2}));
  page->tap("2");  // the first pick goes: the others move up
  EXPECT_EQ(checksOf(*page->rows()).first(6), (QList<int>{0, -1, -1, -1, -1, 1}));

  // 0 and 5 are still picked, so these seven make nine; 2 joins again behind them.
  for (const char* id : {"1", "2", "3", "4", "6", "7", "8"}) page->tap(id);
  ASSERT_EQ(page->picked().size(), 9);
  // The tenth is refused with a message, and the nine stay as they are.
  page->tap("9");
  EXPECT_EQ(page->picked().size(), 9);
  EXPECT_FALSE(page->picked().contains("9"));
  EXPECT_EQ(ui.snackTexts(), QList<QString>{"最多选 9 个"});
  // Taking 8 back frees a place, so 9 now fits at the end without a second message.
  page->tap("8");
  page->tap("9");
  EXPECT_EQ(page->picked().last(), "9");
  EXPECT_EQ(ui.snackTexts().size(), 1);
}

TEST_F(StickerSelectTest, StickersGoneElsewhereLeaveTheSelection) {
  page->startSelecting();
  page->tap("a");
  page->tap("c");
  list.removeAt(0);  // "a" deleted elsewhere
  page->refresh();
  EXPECT_EQ(page->picked(), QStringList{"c"});
  EXPECT_EQ(page->title(), "已选 1");
  // The rows are b, c, d now, and c moves up from place 1 to 0 because a was picked before it.
  EXPECT_EQ(checksOf(*page->rows()), (QList<int>{-1, 0, -1}));
  list.clear();
  page->refresh();
  // An empty list ends the mode itself, not just the picks.
  EXPECT_FALSE(page->selecting());
  EXPECT_TRUE(page->picked().isEmpty());
}

TEST_F(StickerSelectTest, PicksGoOneAfterAnotherInPickOrder) {
  page->startSelecting();
  for (const char* id : {"c", "a", "d"}) page->tap(id);
  page->sendPicked();
  settle();
  // Only the first has begun: the next waits until its 10 ms are over.
  EXPECT_EQ(started, QList<QString>{"c"});
  EXPECT_TRUE(page->sending());
  EXPECT_FALSE(page->canSend());
  EXPECT_FALSE(page->canCancel());
  page->tap("b");          // no picks while sending
  page->cancelSelecting();  // nor leaving
  page->sendPicked();       // nor a second run
  settle();
  EXPECT_EQ(page->picked(), (QStringList{"c", "a", "d"}));
  // Ends the send of c, which starts a in the same step.
  clock.advance(10);
  EXPECT_EQ(started, (QList<QString>{"c", "a"}));
  clock.advance(10);
  // The step before started d and this one ends it; the run then leaves the mode by itself.
  clock.advance(10);
  settle();
  EXPECT_EQ(started, (QList<QString>{"c", "a", "d"}));
  EXPECT_FALSE(page->sending());
  EXPECT_FALSE(page->selecting());
  EXPECT_TRUE(page->picked().isEmpty());
}

// The page ends in the middle of a run, once by being destroyed and once by being reset while it
// lives on. In both cases the send under way may finish, but the next must not start.
TEST_F(StickerSelectTest, ASendStopsWhenThePageGoesOrThePanelCloses) {
  for (const bool destroyed : {true, false}) {
    // A new page for each round, as the first round leaves none behind.
    page = pageOf();
    started.clear();
    page->startSelecting();
    for (const char* id : {"a", "b", "c"}) page->tap(id);
    page->sendPicked();
    // The send of a is over and b is under way, with c still to come.
    clock.advance(10);
    ASSERT_EQ(started, (QList<QString>{"a", "b"}));
    if (destroyed) {
      // This is the pointer's reset() and destroys the page; the one in the other branch is the
      // page's own and keeps it alive.
      page.reset();
    } else {
      page->reset();
      EXPECT_FALSE(page->selecting());
      EXPECT_FALSE(page->sending());
      EXPECT_TRUE(page->picked().isEmpty());
    }
    // Time enough for b to end and for c to begin and end, had the run gone on.
    clock.advance(10);
    clock.advance(10);
    settle();
    EXPECT_EQ(started, (QList<QString>{"a", "b"})) << (destroyed ? "destroyed" : "closed");
  }
}

}  // namespace
}  // namespace velaro::app
