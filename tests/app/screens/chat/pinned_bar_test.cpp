// The pinned bar: which pin shows, its ticks and counter, and how clicks
// and the menu of all pins walk through them.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "screens/chat/pinned_bar_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Ids and texts count from 1 while positions in the bar count from 0, so position 2 is "p3".
QList<PinnedEntry> pins(int n) {
  QList<PinnedEntry> entries;
  for (int i = 1; i <= n; ++i) entries.append({.id = QString("p%1").arg(i), .text = QString("pin %1").arg(i)});
  return entries;
}

QList<double> tickHeights(const PinnedBarModel& bar) {
  QList<double> heights;
  for (const QVariant& tick : bar.ticks()) heights.append(tick.toMap().value("height").toDouble());
  return heights;
}

// Returns the first marked tick, or -1 when none is marked.
int markedTick(const PinnedBarModel& bar) {
  const QVariantList ticks = bar.ticks();
  for (int i = 0; i < ticks.size(); ++i) {
    if (ticks[i].toMap().value("marked").toBool()) return i;
  }
  return -1;
}

TEST(PinnedBar, TicksFillTheirHeightForUpToFourPins) {
  struct Case {
    int pins;
    QList<double> heights;
  };
  // The ticks share a height of 30 with gaps of 2 between them: two get (30 - 2) / 2 = 14, three
  // get (30 - 4) / 3, four get (30 - 6) / 4 = 6. Seven pins still show four ticks.
  const Case cases[] = {{1, {30}}, {2, {14, 14}}, {3, {26.0 / 3, 26.0 / 3, 26.0 / 3}}, {7, {6, 6, 6, 6}}};
  for (const Case& test : cases) {
    PinnedBarModel bar;
    bar.setEntries(pins(test.pins));
    EXPECT_EQ(tickHeights(bar), test.heights) << test.pins;
    EXPECT_EQ(bar.hasAll(), test.pins > 1);
  }
}

TEST(PinnedBar, ClicksJumpToTheShownPinAndMoveOn) {
  PinnedBarModel bar;
  bar.setEntries(pins(3));
  QSignalSpy jumps(&bar, &PinnedBarModel::jump);
  QStringList titles;
  // The title is read before the click because the click moves on to the next pin. The fourth
  // round shows the wrap from the last pin to the first.
  for (int click = 0; click < 4; ++click) {
    titles << bar.title();
    bar.click();
  }
  EXPECT_EQ(titles, (QStringList{"置顶消息 1/3", "置顶消息 2/3", "置顶消息 3/3", "置顶消息 1/3"}));
  ASSERT_EQ(jumps.size(), 4);
  EXPECT_EQ(jumps[0][0].toString(), "p1");
  EXPECT_EQ(jumps[2][0].toString(), "p3");

  // A choice from the menu takes a position and, unlike a click, does not move on after the jump.
  bar.choose(2);
  EXPECT_EQ(jumps.last()[0].toString(), "p3") << "a pin chosen in the menu is jumped to";
  EXPECT_EQ(bar.title(), "置顶消息 3/3") << "and stays shown, so the next click jumps to it again";
  bar.click();
  EXPECT_EQ(jumps.last()[0].toString(), "p3");
}

TEST(PinnedBar, PositionsFromTheFourthMarkTheLastTickAndSurviveNewLists) {
  PinnedBarModel bar;
  bar.setEntries(pins(7));
  // Position 5 is the sixth pin. With only four ticks, positions from 3 upwards share the last
  // one.
  bar.choose(5);
  EXPECT_EQ(markedTick(bar), 3);
  EXPECT_EQ(bar.title(), "置顶消息 6/7");
  // The old position 5 becomes 5 % 4 = 1. With a single pin it becomes 0, and the title drops its
  // counter.
  bar.setEntries(pins(4));
  EXPECT_EQ(bar.current(), 1) << "taken modulo the new length";
  bar.setEntries(pins(1));
  EXPECT_EQ(bar.title(), "置顶消息");
  EXPECT_EQ(bar.line(), "pin 1");
}

TEST(PinnedBar, ThePinnerFollowsTheTextOnlyWhenRecordedAndUnpinOnlyWhereAllowed) {
  PinnedBarModel bar;
  // The second pin leaves out the pinner and the permission, so its line is the bare text and it
  // may not be unpinned.
  bar.setEntries({{.id = "a", .text = "hello", .pinnedBy = "Bob", .canUnpin = true}, {.id = "b", .text = "bye"}});
  QSignalSpy unpins(&bar, &PinnedBarModel::unpin);
  EXPECT_EQ(bar.line(), "hello · Bob");
  EXPECT_TRUE(bar.canUnpin());
  bar.unpinShown();
  bar.click();
  EXPECT_EQ(bar.line(), "bye");
  EXPECT_FALSE(bar.canUnpin());
  // This call must stay silent: the spy holds just the one signal from the first pin.
  bar.unpinShown();
  ASSERT_EQ(unpins.size(), 1);
  EXPECT_EQ(unpins[0][0].toString(), "a");
}

}  // namespace
}  // namespace velaro::app::testing
