/*
 * Checks the model behind a chat's bar of pinned messages. Entries go in through setEntries, which
 * updates the rows in place, and the user's actions come out as jump and unpin requests that
 * others carry out. Unpinning needs a long hold, timed by the virtual clock and cancelled by
 * moving too far or letting go. The expanded state belongs to the model and outlasts entry updates
 * until the bar runs empty.
 */
#include "chat/pinned_bar_list_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "runtime/virtual_clock.h"

namespace velaro::app::chat {
namespace VELARO_FILE_SCOPE {

PinnedEntry pin(const QString& id, const QString& by = {}, bool canUnpin = true) {
  return {id, QStringLiteral("消息 ") + id, by, canUnpin};
}

class PinnedBar : public ::testing::Test {
 protected:
  QString idAt(int row) const { return bar.data(bar.index(row), PinnedBarListModel::IdRole).toString(); }

  VirtualClock clock;
  PinnedBarListModel bar{clock};
  // Checks the model's signals and indexes after every change and aborts the test run at the first
  // inconsistency. It and the spies are declared after the bar, so they are destroyed before it.
  QAbstractItemModelTester tester{&bar, QAbstractItemModelTester::FailureReportingMode::Fatal};
  QSignalSpy jumps{&bar, &PinnedBarListModel::jumpRequested};
  QSignalSpy unpins{&bar, &PinnedBarListModel::unpinRequested};
};

TEST_F(PinnedBar, PinnerLineOnlyWithAName) {
  bar.setEntries({pin("a", QStringLiteral("小明")), pin("b")});
  EXPECT_EQ(bar.data(bar.index(0), PinnedBarListModel::PinnerRole).toString(), QStringLiteral("由 小明 置顶"));
  EXPECT_EQ(bar.data(bar.index(1), PinnedBarListModel::PinnerRole).toString(), QString());
}

TEST_F(PinnedBar, ChoosingInTheExpandedBarCollapsesBeforeTheJump) {
  bar.setEntries({pin("a"), pin("b"), pin("c")});
  EXPECT_FALSE(bar.expanded());
  bar.expand();
  // Starts as true, so the check below fails if the signal never arrives as well as if the bar is
  // still expanded when it does.
  bool expandedAtJump = true;
  QObject::connect(&bar, &PinnedBarListModel::jumpRequested, [&] { expandedAtJump = bar.expanded(); });
  bar.choose(QStringLiteral("b"));
  EXPECT_FALSE(expandedAtJump);
  ASSERT_EQ(jumps.count(), 1);
  EXPECT_EQ(jumps[0][0].toString(), QStringLiteral("b"));
}

TEST_F(PinnedBar, LosingTheLastPinCollapsesSoANewPinShowsCollapsed) {
  bar.setEntries({pin("a")});
  bar.expand();
  // Adding a pin keeps the bar expanded; it is the empty list that collapses it.
  bar.setEntries({pin("a"), pin("b")});
  EXPECT_TRUE(bar.expanded());
  bar.setEntries({});
  EXPECT_FALSE(bar.expanded());
  bar.setEntries({pin("c")});
  EXPECT_FALSE(bar.expanded());
}

TEST_F(PinnedBar, NewEntriesUpdateRowsByKeyWithoutAReset) {
  QSignalSpy resets(&bar, &QAbstractItemModel::modelReset);
  QSignalSpy inserts(&bar, &QAbstractItemModel::rowsInserted);
  QSignalSpy removes(&bar, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changes(&bar, &QAbstractItemModel::dataChanged);
  bar.setEntries({pin("a"), pin("b"), pin("c")});
  bar.setEntries({pin("c"), pin("a", QStringLiteral("小红")), pin("d")});
  EXPECT_EQ((QList<QString>{idAt(0), idAt(1), idAt(2)}), (QList<QString>{"c", "a", "d"}));
  EXPECT_EQ(bar.data(bar.index(1), PinnedBarListModel::PinnerRole).toString(), QStringLiteral("由 小红 置顶"));
  EXPECT_EQ(resets.count(), 0);
  // Three inserts fill the empty bar and the fourth adds d. The one removal is b and the one data
  // change is the new pinner of a, so moving c to the front must not appear as a removal and an
  // insert.
  EXPECT_EQ(inserts.count(), 4);
  EXPECT_EQ(removes.count(), 1);
  EXPECT_EQ(changes.count(), 1);
}

// The signal is just a request, so row a is still there afterwards and can be pressed again.
TEST_F(PinnedBar, HoldingThreeSecondsUnpins) {
  bar.setEntries({pin("a"), pin("locked", {}, false)});
  const QPointF down(100, 100);

  bar.press(QStringLiteral("a"), down);
  bar.move(down + QPointF(6, 8));  // exactly 10 away: still holding
  clock.advance(PinnedBarListModel::holdToUnpinMs - 1);
  EXPECT_EQ(unpins.count(), 0);
  clock.advance(1);
  ASSERT_EQ(unpins.count(), 1);
  EXPECT_EQ(unpins[0][0].toString(), QStringLiteral("a"));

  // Moving 11 away cancels the hold. The full hold time then passes, so a timer left running would
  // be caught.
  bar.press(QStringLiteral("a"), down);
  bar.move(down + QPointF(11, 0));
  clock.advance(PinnedBarListModel::holdToUnpinMs);

  bar.press(QStringLiteral("a"), down);
  clock.advance(2900);
  bar.release();
  clock.advance(PinnedBarListModel::holdToUnpinMs);

  bar.press(QStringLiteral("locked"), down);
  clock.advance(PinnedBarListModel::holdToUnpinMs);
  // One count covers the three holds that must not fire: moved away, released after 2,900 ms, and
  // an entry that can't be unpinned.
  EXPECT_EQ(unpins.count(), 1);
}

// The clock and the counter outlive the bar, so a hold timer that survived the model would still
// fire here and be noticed.
TEST(PinnedBarLifetime, DestroyedWhileHoldingNeverUnpins) {
  VirtualClock clock;
  int unpinned = 0;
  {
    PinnedBarListModel bar(clock);
    QObject::connect(&bar, &PinnedBarListModel::unpinRequested, [&] { ++unpinned; });
    bar.setEntries({pin("a")});
    bar.press(QStringLiteral("a"), {});
  }
  clock.advance(PinnedBarListModel::holdToUnpinMs);
  EXPECT_EQ(unpinned, 0);
}

}  // namespace
}  // namespace velaro::app::chat
