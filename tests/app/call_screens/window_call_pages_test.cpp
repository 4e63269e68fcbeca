/*
 * Drives the window's call pages through a fake call state and a virtual clock. A test shows a
 * call with calls_->show or asks for one with open, then advances the clock by zero so that the
 * deferred opening runs, and reads back the page, the bubble and what was sent to the device. The
 * order matters: before that advance no page exists yet.
 */
#include "screens/calls/window_call_pages.h"

#include <gtest/gtest.h>

#include "call_screen_fixture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using calls::CallInfo;
using calls::CallPhase;

class CallPages : public CallScreenTest {
 protected:
  std::unique_ptr<WindowCallPages> makePages() {
    auto made = std::make_unique<WindowCallPages>(state(), ui, clock_, device, rooms);
    // The lambda takes the bare pointer because the unique_ptr moves out to the caller while the
    // object stays where it is. The connection ends with its sender, so the pointer is not used
    // after that.
    QObject::connect(made.get(), &WindowCallPages::changed, [this, pages = made.get()] {
      if (pages->screen() && !screens.contains(pages->screen())) screens << pages->screen();
    });
    return made;
  }
  // Each distinct page seen so far, in order of appearance. The pointers are only compared and
  // counted, since a page may be gone by the time a test looks.
  QList<calls::CallScreen*> screens;
};

TEST_F(CallPages, AnIncomingCallOpensOnePageFromAnyScreen) {
  auto pages = makePages();
  calls_->show(callIn(CallPhase::ringing, false));
  calls_->show(callIn(CallPhase::ringing, false));
  EXPECT_EQ(pages->screen(), nullptr) << "opened after the notification, not inside it";
  clock_.advance(0);
  ASSERT_NE(pages->screen(), nullptr);
  EXPECT_EQ(screens.size(), 1);
  EXPECT_EQ(pages->screen()->name(), peer_->displayName("未知用户")) << "the page finds the peer itself";
  pages->screen()->decline();
  CallInfo ended = callIn(CallPhase::ended, false);
  calls_->show(ended);
  calls_->show(std::nullopt);
  EXPECT_EQ(pages->screen(), nullptr);
  // Gives a wrongly queued opening its chance to run before the count is checked.
  clock_.advance(0);
  EXPECT_EQ(screens.size(), 1) << "no page for no call";
}

TEST_F(CallPages, AMinimisedCallShowsItsBubbleUntilRestoredOrEnded) {
  auto pages = makePages();
  calls_->show(callIn(CallPhase::outgoing));
  clock_.advance(0);
  ASSERT_NE(pages->screen(), nullptr);
  pages->screen()->minimize();
  EXPECT_EQ(pages->screen(), nullptr);
  EXPECT_TRUE(pages->minimized());
  clock_.advance(0);
  EXPECT_EQ(pages->screen(), nullptr) << "a minimised call opens no page by itself";
  EXPECT_EQ(pages->bubbleLabel(), "等待接听");

  CallInfo active = callIn(CallPhase::active);
  // Connected at the clock's present time, so the label's duration equals exactly what the next
  // advance adds.
  active.connectedAt = models::timeFromMilliseconds(clock_.nowMs());
  calls_->show(active);
  int ticks = 0;
  QObject::connect(pages.get(), &WindowCallPages::changed, [&ticks] { ++ticks; });
  // 3725 s is 3600 + 2 × 60 + 5, hence the label 1:02:05.
  clock_.advance(3725'000);
  EXPECT_EQ(pages->bubbleLabel(), "1:02:05");
  EXPECT_GE(ticks, 3725) << "the label is read again every second";

  pages->restore();
  EXPECT_FALSE(pages->minimized());
  ASSERT_NE(pages->screen(), nullptr);
  pages->screen()->minimize();
  // Takes what was sent up to here, so the comparison below sees only what the call's end sends.
  sentToDevice();
  calls_->show(callIn(CallPhase::ended));
  EXPECT_FALSE(pages->minimized());
  EXPECT_EQ(sentToDevice(), QStringList{"inCall minimized=false on=false proximity=false"});
}

TEST_F(CallPages, CallingAFriendOpensThePageThatPlacesTheCall) {
  auto pages = makePages();
  pages->open(*calls_, account_, peer_, true);
  ASSERT_TRUE(until([&] {
    clock_.advance(0);
    return calls_->asked.contains("startCall " + peer_->sid + " video");
  }));
  ASSERT_NE(pages->screen(), nullptr);
  pages->open(*calls_, account_, peer_, false);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  // The first request ends in " video" and so does not match this text; only a voice call from the
  // second open would.
  EXPECT_EQ(calls_->asked.count("startCall " + peer_->sid), 0) << "a second page never opens";
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
