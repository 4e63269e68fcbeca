#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QQuickItem>
#include <QString>
#include <functional>

#include "runtime/virtual_clock.h"
#include "screens/account/move_out_flow.h"
#include "scripted_moves.h"

namespace velaro::app::testing {

// The old device's move page in each phase, as the screen tests of both
// presentations picture it: what to script before the page opens, what to
// let happen once it shows, the element that shows then, and the code's blur.
struct MoveOutShot {
  QString phase;  // the picture's name after the presentation's prefix
  std::function<void()> before;
  std::function<void()> after;
  QString shown;
  qreal sigma = 8;
};

inline QList<MoveOutShot> moveOutShots(ScriptedMoves& moves, VirtualClock& clock) {
  return {
      {"waiting", [] {}, [] {}, "move-out-code", 0},
      {"expired", [] {}, [&clock] { clock.advance(MoveOutFlow::kShownMs + 1000); }, "move-out-refresh"},
      {"failed",
       [&moves] {
         moves.startFailure = std::make_exception_ptr(AccountExportException(QStringLiteral("没有可以迁移的账号")));
       },
       [] {}, "move-out-failed"},
      {"done",
       [&moves] {
         moves.startFailure = nullptr;
         moves.moved = true;
       },
       [&clock] { clock.advance(MoveOutFlow::kCheckMs); }, "move-out-done"},
  };
}

// The shot's element shows, and the code is sharp only while waiting.
inline void expectMoveOutShown(const MoveOutShot& shot, QQuickItem* shown, QQuickItem* code) {
  ASSERT_NE(shown, nullptr) << shot.shown.toStdString();
  EXPECT_TRUE(shown->isVisible());
  if (code && code->isVisible()) {
    EXPECT_EQ(code->property("sigma").toReal(), shot.sigma);
  }
}

}  // namespace velaro::app::testing
