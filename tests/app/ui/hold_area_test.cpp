/*
 * Checks press-and-hold recognition at two levels: HoldGesture alone, fed with stamped presses,
 * and HoldArea in a real window, fed with Qt's synthetic mouse and touch events. Both run on a
 * VirtualClock, so time passes only when a test advances it and a threshold can be checked to the
 * millisecond. Reported steps are collected as words in order and compared as one string, which
 * also catches steps that are missing, doubled or extra.
 */
#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <vector>

#include "runtime/virtual_clock.h"
#include "ui/hold_area.h"
#include "ui/hold_gesture.h"
#include "ui/ui_clock.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using Step = HoldGesture::Step;

const char* nameOf(Step step) {
  switch (step) {
    case Step::Tap: return "tap";
    case Step::Hold: return "hold";
    case Step::Release: return "release";
    case Step::Cancel: return "cancel";
  }
  // Reached only for a value outside the enum. With no default case above, a compiler can warn
  // when a new step is not named.
  return "?";
}

// One thing a finger or the event loop does; stamps count from the first
// press's, which falls at 0 ms of the test's time.
struct Act {
  enum Kind { Press, Wait, Move, Release, Cancel } kind;
  qint64 value = 0;  // press: its stamp; wait: ms; move: pixels right; release: its stamp
  qint64 late = 0;   // press: how long before it was handled it was stamped
};

TEST(HoldGesture, TapsHoldsAndCancelsInVirtualTime) {
  struct Case {
    const char* what;
    qint64 holdMs;
    std::vector<Act> acts;
    const char* reported;  // each step "@" the ms it came at
  };
  // In the row handled 150 ms late, 350 of the 500 ms are left, so the hold comes at 350. Handled
  // 900 ms late, nothing is left, and the wait of 0 lets the clock run what is already due.
  const std::vector<Case> cases = {
      {"released early: a tap", 500, {{Act::Press, 0}, {Act::Wait, 499}, {Act::Release, 499}}, "tap@499"},
      {"held: once, at the threshold, and its release is no tap",
       500,
       {{Act::Press, 0}, {Act::Wait, 499}, {Act::Wait, 1}, {Act::Wait, 2000}, {Act::Release, 2500}},
       "hold@500 release@2500"},
      {"moving further than the drag distance cancels",
       500,
       {{Act::Press, 0}, {Act::Wait, 100}, {Act::Move, 11}, {Act::Wait, 1000}, {Act::Release, 1100}},
       "cancel@100"},
      {"moving within it still holds", 500, {{Act::Press, 0}, {Act::Move, 10}, {Act::Wait, 600}}, "hold@500"},
      {"handled 150 ms late: it holds 350 ms later", 500, {{Act::Press, 0, 150}, {Act::Wait, 1000}}, "hold@350"},
      {"handled later than the hold time: it holds at once", 500, {{Act::Press, 0, 900}, {Act::Wait, 0}}, "hold@0"},
      {"late and not known to be: the release's stamp shows the hold",
       500,
       {{Act::Press, 0}, {Act::Wait, 120}, {Act::Release, 600}},
       "hold@120 release@120"},
      {"a release stamped before its press is a tap", 500, {{Act::Press, 900}, {Act::Release, 10}}, "tap@0"},
      {"cancelled after the hold", 500, {{Act::Press, 0}, {Act::Wait, 700}, {Act::Cancel}}, "hold@500 cancel@700"},
      {"a new press starts the time again",
       500,
       {{Act::Press, 0}, {Act::Wait, 300}, {Act::Press, 300}, {Act::Wait, 499}, {Act::Wait, 1}},
       "hold@800"},
      {"three seconds: lifted after 2.9 s it is a tap", 3000, {{Act::Press, 0}, {Act::Wait, 2900}, {Act::Release, 2900}},
       "tap@2900"},
      {"three seconds: held", 3000, {{Act::Press, 0}, {Act::Wait, 3500}, {Act::Release, 3500}}, "hold@3000 release@3500"},
      {"nothing pressed: a release or a cancel says nothing", 500, {{Act::Release, 10}, {Act::Cancel}}, ""},
  };
  for (const Case& row : cases) {
    // Each row gets its own clock and gesture, so nothing pending from one row can report into the
    // next.
    VirtualClock clock;
    const qint64 start = clock.nowMs();
    QStringList reported;
    HoldGesture gesture(clock, [&](Step step) {
      // Notes when the report arrived on the clock, which may differ from the event's stamp: a
      // release stamped 600 but handled after 120 ms appears as release@120.
      reported << QStringLiteral("%1@%2").arg(QLatin1String(nameOf(step))).arg(clock.nowMs() - start);
    });
    gesture.setHoldMs(row.holdMs);
    for (const Act& act : row.acts) {
      switch (act.kind) {
        // Press and release stamps are shifted by the same 10'000, so their distance is what the
        // table says: 0 and 499 become 10'000 and 10'499, still 499 ms apart. A press's stamp does
        // not move the clock; only Wait does.
        case Act::Press: gesture.press({50, 50}, static_cast<quint64>(act.value + 10'000), act.late); break;
        case Act::Wait: clock.advance(act.value); break;
        // The distance is counted from the press at x = 50: 10 pixels, to 60, still hold, and 11,
        // to 61, cancel.
        case Act::Move: gesture.move({50.0 + static_cast<qreal>(act.value), 50}); break;
        case Act::Release: gesture.release(static_cast<quint64>(act.value + 10'000)); break;
        case Act::Cancel: gesture.cancel(); break;
      }
    }
    EXPECT_EQ(reported.join(' ').toStdString(), row.reported) << row.what;
  }
}

TEST(HoldGesture, AReportMayDestroyTheGesture) {
  VirtualClock clock;
  QStringList reported;
  // Declared before the gesture is made because the callback captures it by reference and clears
  // it.
  std::unique_ptr<HoldGesture> gesture;
  gesture = std::make_unique<HoldGesture>(clock, [&](Step step) {
    reported << QLatin1String(nameOf(step));
    // Destroys the gesture while its release() is still running, so that method must not touch its
    // members after a report. It stays the last statement here, as the callback may be destroyed
    // along with the gesture.
    gesture.reset();
  });
  gesture->press({0, 0}, 100);
  // The stamps are 600 ms apart while the clock has not moved. No hold time is set, so this relies
  // on a default of at most 600 ms.
  gesture->release(700);  // the stamps show a hold: hold and release in one go
  EXPECT_EQ(reported.join(' ').toStdString(), "hold") << "nothing after the report that ended it";
}

TEST(HoldArea, AStampsAgeCountsOnlyInTheMonotonicClocksBase) {
  struct Case {
    const char* what;
    quint64 stamp;
    qint64 now;
    qint64 age;
  };
  for (const Case row : {Case{"100 ms ago", 5'000'000, 5'000'100, 100}, Case{"just now", 7'000, 7'000, 0},
                         Case{"at the limit", 1'000, 1'500, 500}, Case{"further than the limit: another base", 1'000, 1'501, 0},
                         Case{"a stamp ahead of now", 2'000, 1'990, 0},
                         Case{"X's 32 bits wrapped between them", 0xFFFF'FFF0, 0x1'0000'0010, 0x20},
                         Case{"counts of a test's own", 12, 86'400'000, 0}}) {
    // An age counts up to and including the limit: 500 is kept, 501 becomes 0. In the wrap row the
    // stamp lies 0x10 before the 32-bit boundary and now 0x10 after it, which gives 0x20.
    EXPECT_EQ(HoldArea::stampAge(row.stamp, row.now, 500), row.age) << row.what;
  }
}

// An area in a window on the offscreen platform, over the test's clock:
// alone, or around a child that takes the presses itself.
class MouseTaker : public QQuickItem {
 public:
  // Without accepted buttons Qt Quick would not deliver mouse presses to this item.
  explicit MouseTaker(QQuickItem* parent) : QQuickItem(parent) { setAcceptedMouseButtons(Qt::LeftButton); }
  int presses = 0;

 protected:
  // The base handler would ignore the event and let it travel on; not calling it leaves the press
  // accepted by this item.
  void mousePressEvent(QMouseEvent* /*event*/) override { ++presses; }
};

class HoldAreaInWindow : public ::testing::Test {
 protected:
  HoldAreaInWindow() {
    // Set on the engine before the area exists, so the area can find the test's clock from its
    // first use.
    setUiClock(engine, clock);
    window.resize(200, 200);
    area = new HoldArea(window.contentItem());
    // An item created in C++ has no QML context. This gives it one, through which its engine, and
    // so the clock, can be reached.
    QQmlEngine::setContextForObject(area, engine.rootContext());
    area->setSize({200, 200});
    for (auto [signal, name] : {std::pair{&HoldArea::tapped, "tap"}, std::pair{&HoldArea::held, "hold"},
                                std::pair{&HoldArea::released, "release"}, std::pair{&HoldArea::canceled, "cancel"}}) {
      QObject::connect(area, signal, [this, name = name] { reported << QLatin1String(name); });
    }
    window.show();
    // Waits until the window is really shown before events are sent to it. It is an EXPECT because
    // gtest's ASSERT macros cannot be used in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  std::string said() const { return reported.join(' ').toStdString(); }

  // Declared first, so it is destroyed last, after the engine and the window with the area.
  VirtualClock clock;
  QQmlEngine engine;
  QQuickWindow window;
  HoldArea* area = nullptr;
  QStringList reported;
};

TEST_F(HoldAreaInWindow, TheMouseTapsHoldsAndCancelsByMoving) {
  const QPoint at(100, 100);
  QTest::mousePress(&window, Qt::LeftButton, {}, at);
  EXPECT_TRUE(area->pressed());
  EXPECT_EQ(area->pressPosition(), QPointF(at));
  clock.advance(200);
  QTest::mouseRelease(&window, Qt::LeftButton, {}, at);
  EXPECT_EQ(said(), "tap");
  EXPECT_FALSE(area->pressed());

  reported.clear();
  QTest::mousePress(&window, Qt::LeftButton, {}, at);
  // Stopping 1 ms short and then adding it pins the area's default hold time to exactly 500 ms.
  clock.advance(499);
  EXPECT_EQ(said(), "");
  clock.advance(1);
  EXPECT_EQ(said(), "hold");
  clock.advance(1000);
  QTest::mouseRelease(&window, Qt::LeftButton, {}, at);
  EXPECT_EQ(said(), "hold release");

  reported.clear();
  QTest::mousePress(&window, Qt::LeftButton, {}, at);
  // Moves 40 pixels, beyond the drag distance. The second that follows shows that a cancelled
  // press no longer turns into a hold.
  QTest::mouseMove(&window, at + QPoint(40, 0));
  clock.advance(1000);
  QTest::mouseRelease(&window, Qt::LeftButton, {}, at + QPoint(40, 0));
  EXPECT_EQ(said(), "cancel");

  reported.clear();
  QTest::mouseClick(&window, Qt::RightButton, {}, at);
  clock.advance(1000);
  EXPECT_EQ(said(), "") << "a right click is left to its own handler";
}

TEST_F(HoldAreaInWindow, ASecondFingerCancelsOneFingerHolds) {
  // Going, it leaves the window system's devices.
  const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
  QPointingDevice* screen = device.get();
  // The touch event is sent when the temporary sequence is destroyed at the end of the statement.
  QTest::touchEvent(&window, screen).press(0, {100, 100});
  clock.advance(300);
  // The first finger stays where it was, so only the second one's press can be the reason for the
  // cancel.
  QTest::touchEvent(&window, screen).move(0, {100, 100}).press(1, {150, 150});
  clock.advance(1000);
  QTest::touchEvent(&window, screen).release(0, {100, 100}).release(1, {150, 150});
  EXPECT_EQ(said(), "cancel");

  reported.clear();
  // A single finger holds again afterwards, so the cancelled touch left nothing behind.
  QTest::touchEvent(&window, screen).press(0, {100, 100});
  clock.advance(600);
  QTest::touchEvent(&window, screen).release(0, {100, 100});
  EXPECT_EQ(said(), "hold release");
}

TEST_F(HoldAreaInWindow, AroundAChildThatTakesThePressItStillHolds) {
  auto* child = new MouseTaker(area);
  child->setSize({100, 100});
  // The point lies inside the child, which covers the area's top left 100 by 100. The area has to
  // notice the press without taking it away.
  QTest::mousePress(&window, Qt::LeftButton, {}, {50, 50});
  clock.advance(500);
  QTest::mouseRelease(&window, Qt::LeftButton, {}, {50, 50});
  EXPECT_EQ(child->presses, 1) << "the child keeps its press";
  EXPECT_EQ(said(), "hold release");
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
