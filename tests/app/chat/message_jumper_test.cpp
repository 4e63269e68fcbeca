/*
 * Drives the jumper against a simulated list whose geometry is plain arithmetic, so offsets, steps
 * and frames can be checked exactly. The jumper moves the list and waits for a frame; the list
 * then reports its built rows back through placed(), which closes the loop. The fake's frames and
 * scrolls finish at once and take no virtual time, so the clock matters just for the highlight's
 * timeout. The list and jumper refer to each other, so a test has to set list.jumper before rows
 * can be reported.
 */
#include "chat/message_jumper.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>
#include <functional>

#include "runtime/virtual_clock.h"
#include "support/qt_await.h"

namespace velaro::app::chat {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// A list of equal rows, 100 high, that builds only the rows within 100 of
// its visible part and reports each built row's index to the jumper on
// every frame, as a lazily built list view does.
class FakeList final : public JumpList {
 public:
  static constexpr double rowHeight = 100;
  static constexpr double viewport = 500;

  explicit FakeList(int rows) : rows_(rows) {}

  static QString idOf(int index) { return QString::number(index); }

  // Works from the id and ignores the index. At offset 0 rows 0 to 5 are built: row 5 starts at
  // 500, below the limit of 600, while row 6 starts exactly on it. Ids at or past the row count
  // are never built.
  bool isBuilt(const QString& id, int /*index*/) const override {
    const int index = id.toInt();
    const double top = index * rowHeight;
    return index < rows_ && top + rowHeight > offset_ - 100 && top < offset_ + viewport + 100;
  }
  bool isOnScreen(const QString& id, int /*index*/) const override {
    const double top = id.toInt() * rowHeight - offset_;
    return rowOnScreen(QRectF(0, top, 10, rowHeight), QRectF(0, 0, 10, viewport));
  }
  // showRow and scrollToRow are logged apart, so a test can tell an immediate placement from an
  // animated one.
  void showRow(const QString& id, int /*index*/, double alignment) override {
    shown.append({id, alignment});
    place(id, alignment);
  }
  QCoro::Task<void> scrollToRow(QString id, int /*index*/, double alignment, qint64 durationMs) override {
    scrolled.append({id, alignment});
    EXPECT_EQ(durationMs, MessageJumper::centreMs);
    place(id, alignment);
    co_return;
  }
  bool isAttached() const override { return attached; }
  double offset() const override { return offset_; }
  double viewportHeight() const override { return viewport; }
  double minOffset() const override { return 0; }
  double maxOffset() const override { return rows_ * rowHeight - viewport; }
  // Records the clamped offset. Placements through showRow or scrollToRow bypass this log, so
  // offsets holds just the jumper's own search steps.
  void setOffset(double offset) override {
    offset_ = std::clamp(offset, minOffset(), maxOffset());
    offsets.append(offset_);
  }
  // Rows are reported before onFrame runs, so a test's callback sees the state after building and
  // may even destroy the jumper.
  QCoro::Task<void> nextFrame() override {
    ++frames;
    build();
    if (onFrame) onFrame();
    co_return;
  }

  void build() const {
    for (int i = 0; i < rows_; ++i) {
      if (jumper && isBuilt(idOf(i), i)) jumper->placed(idOf(i), i);
    }
  }

  MessageJumper* jumper = nullptr;
  bool attached = true;
  int frames = 0;
  std::function<void()> onFrame;
  QList<double> offsets;
  QList<std::pair<QString, double>> shown;
  QList<std::pair<QString, double>> scrolled;

 private:
  // Alignment shares out the free space around the row: 0 puts it at the top, 1 at the bottom. Row
  // 300 at 0.5 gives 30,000 - 0.5 * 400 = 29,800.
  void place(const QString& id, double alignment) {
    offset_ = std::clamp(id.toInt() * rowHeight - alignment * (viewport - rowHeight), minOffset(), maxOffset());
  }

  int rows_;
  double offset_ = 0;
};

class Jumper : public ::testing::Test {
 protected:
  void SetUp() override { list.jumper = &jumper; }
  // Clears the log so that the starting position isn't counted as a step, then reports the rows
  // built there so the jumper knows where it is.
  void startAt(double offset) {
    list.setOffset(offset);
    list.offsets.clear();
    list.build();
  }
  void jump(int index, bool reveal = false) { await(jumper.jump(FakeList::idOf(index), index, reveal)); }

  VirtualClock clock;
  FakeList list{1000};
  MessageJumper jumper{clock, list};
};

// The list spans 100 to 500. A row from 99.5 to 500.5 still passes, while one starting at 99.4 or
// ending at 500.6 does not. A missing rectangle on either side counts as off screen.
TEST(RowOnScreen, HalfAPixelOfSlackOnBothEdges) {
  const QRectF list(0, 100, 50, 400);
  EXPECT_TRUE(rowOnScreen(QRectF(0, 100, 50, 50), list));
  EXPECT_TRUE(rowOnScreen(QRectF(0, 99.5, 50, 401), list));
  EXPECT_FALSE(rowOnScreen(QRectF(0, 99.4, 50, 50), list));
  EXPECT_FALSE(rowOnScreen(QRectF(0, 460, 50, 40.6), list));
  EXPECT_FALSE(rowOnScreen(std::nullopt, list));
  EXPECT_FALSE(rowOnScreen(QRectF(0, 100, 50, 50), std::nullopt));
}

TEST_F(Jumper, RevealOfAFullyVisibleRowDoesNotMove) {
  startAt(0);
  jump(2, true);
  EXPECT_TRUE(list.shown.isEmpty());
  EXPECT_EQ(list.offset(), 0);
  EXPECT_TRUE(jumper.highlightedId().isEmpty());
}

// At offset 0 row 5 spans 500 to 600, just under the viewport but within the built margin, so one
// showRow call is enough and no stepping is needed.
TEST_F(Jumper, RevealOfAPartlyVisibleRowBringsItNearTheBottomWithoutHighlight) {
  startAt(0);
  jump(5, true);
  ASSERT_EQ(list.shown.size(), 1);
  EXPECT_EQ(list.shown[0], std::make_pair(QStringLiteral("5"), MessageJumper::revealAlignment));
  EXPECT_TRUE(list.scrolled.isEmpty());
  EXPECT_TRUE(jumper.highlightedId().isEmpty());
}

TEST_F(Jumper, FarRowAboveIsReachedInStepsThenCentredAndHighlighted) {
  startAt(list.maxOffset());
  const double start = list.offset();
  jump(300);

  ASSERT_FALSE(list.offsets.isEmpty());
  // One frame is awaited per step, since the list can't report new rows before it has had a frame
  // to build them.
  EXPECT_EQ(list.frames, list.offsets.size());
  for (qsizetype step = 0; step < list.offsets.size(); ++step) {
    // Steps are 0.9 of the viewport, 450 here, so neighbouring views overlap. From 99,500 the
    // search first finds row 300 built at 29,750, after 155 steps.
    EXPECT_DOUBLE_EQ(list.offsets[step], start - (step + 1) * 0.9 * FakeList::viewport) << step;
  }
  ASSERT_EQ(list.scrolled.size(), 1);
  EXPECT_EQ(list.scrolled[0], std::make_pair(QStringLiteral("300"), 0.5));
  EXPECT_EQ(jumper.highlightedId(), QStringLiteral("300"));

  clock.advance(MessageJumper::highlightMs - 1);
  EXPECT_EQ(jumper.highlightedId(), QStringLiteral("300"));
  clock.advance(1);
  EXPECT_TRUE(jumper.highlightedId().isEmpty());
}

// Row 40 starts at 4,000 and is built once the offset passes 3,400, which the eighth step reaches
// at 3,600.
TEST_F(Jumper, FarRowBelowStepsDownwards) {
  startAt(0);
  jump(40);
  ASSERT_GE(list.offsets.size(), 2);
  EXPECT_DOUBLE_EQ(list.offsets[0], 0.9 * FakeList::viewport);
  EXPECT_DOUBLE_EQ(list.offsets[1], 2 * 0.9 * FakeList::viewport);
  EXPECT_EQ(jumper.highlightedId(), QStringLiteral("40"));
}

TEST_F(Jumper, ASecondJumpMovesTheHighlightAndRestartsItsTimer) {
  startAt(0);
  QSignalSpy changes(&jumper, &MessageJumper::highlightedIdChanged);
  jump(3);
  clock.advance(1000);
  jump(4);
  EXPECT_EQ(jumper.highlightedId(), QStringLiteral("4"));
  clock.advance(1000);
  EXPECT_EQ(jumper.highlightedId(), QStringLiteral("4"));
  // The second jump's timer ends within these 200 ms. Had the first timer kept running, it would
  // have cleared the highlight during the previous wait.
  clock.advance(200);
  EXPECT_TRUE(jumper.highlightedId().isEmpty());
  // The three changes are to "3", to "4" and to empty; the highlight is not cleared between the
  // two jumps.
  EXPECT_EQ(changes.count(), 3);
}

TEST_F(Jumper, GivesUpWithoutMovingForever) {
  startAt(0);
  jump(-1);
  EXPECT_TRUE(list.offsets.isEmpty());

  list.attached = false;
  jump(600);
  EXPECT_TRUE(list.offsets.isEmpty());
  list.attached = true;

  // A row the list never builds: the list moves until its step limit.
  jump(5000);
  // frames adds up over all three jumps, so this also shows that the negative index and the
  // detached list never waited for a frame.
  EXPECT_EQ(list.frames, MessageJumper::maxSteps);
  EXPECT_TRUE(jumper.highlightedId().isEmpty());
}

// With 30 rows the largest offset is 2,500: five steps reach 2,250, the sixth is clamped to 2,500,
// and from there no step can move the list. The jump must end there rather than use up its step
// limit.
TEST(JumperEnd, StopsWhereTheListCannotMoveFurther) {
  VirtualClock clock;
  FakeList list(30);
  MessageJumper jumper(clock, list);
  list.jumper = &jumper;
  list.build();
  await(jumper.jump(FakeList::idOf(5000), 5000));
  EXPECT_EQ(list.offset(), list.maxOffset());
  EXPECT_LT(list.frames, 10);
  EXPECT_TRUE(jumper.highlightedId().isEmpty());
}

TEST_F(Jumper, UnreadDividerGoesAboveTheUnreadRowOnly) {
  // With no unread id set, an empty id must not match it and produce a divider.
  EXPECT_FALSE(jumper.hasDividerAbove({}));
  QSignalSpy changes(&jumper, &MessageJumper::unreadIdChanged);
  jumper.setUnreadId(QStringLiteral("7"));
  jumper.setUnreadId(QStringLiteral("7"));
  EXPECT_EQ(changes.count(), 1);
  EXPECT_TRUE(jumper.hasDividerAbove(QStringLiteral("7")));
  EXPECT_FALSE(jumper.hasDividerAbove(QStringLiteral("8")));
}

// Row 900 lies 9,500 above the start, so the jump has to wait for a frame, and the jumper is
// deleted inside that wait. The resumed jump must notice this before it touches the jumper or the
// list again.
TEST(JumperLifetime, DestroyedDuringAJumpStopsAtTheNextStep) {
  VirtualClock clock;
  FakeList list(1000);
  auto jumper = std::make_unique<MessageJumper>(clock, list);
  list.jumper = jumper.get();
  list.setOffset(list.maxOffset());
  list.build();
  list.onFrame = [&] {
    // Cleared first, so the list keeps no pointer to the deleted jumper.
    list.jumper = nullptr;
    jumper.reset();
  };
  await(jumper->jump(FakeList::idOf(900), 900));
  EXPECT_EQ(list.frames, 1);
  EXPECT_TRUE(list.scrolled.isEmpty());
}

}  // namespace
}  // namespace velaro::app::chat
