/*
 * Checks when the window's group call layer opens, keeps, minimises and drops its one page. Calls
 * reach it as notifications from the service, or through openRoom, joinGroup and open. Work the
 * layer puts off runs when the test advances its clock, if only by 0, so most steps are followed
 * by clock_.advance(0).
 */
#include "screens/calls/window_group_call_layer.h"

#include <gtest/gtest.h>

#include "call_screens/call_guards.h"
#include "group_call_screen_fixture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using calls::GroupCallInfo;
using calls::GroupCallPhase;

class GroupCallLayerTest : public GroupCallScreenTest {
 protected:
  // The last argument stands in for the window's member picker: it notes who was offered and who
  // had joined, and answers with S-bea.
  GroupCallLayerTest() {
    layer = std::make_unique<WindowGroupCallLayer>(
        state(), ui, clock_, device,
        [this](QStringList candidates, QStringList joined,
               calls::RoomCallPages::NameOf) -> QCoro::Task<std::optional<QStringList>> {
          offered = candidates.join(',') + " / " + joined.join(',');
          co_return QStringList{"S-bea"};
        });
  }
  // The layer goes while the state it was given still exists. The mark that a page is open is kept
  // in that state, not in the layer, so it is taken back separately.
  ~GroupCallLayerTest() override {
    layer.reset();
    setGroupCallScreenOpen(state(), false);
  }

  std::unique_ptr<WindowGroupCallLayer> layer;
  QString offered;
};

TEST_F(GroupCallLayerTest, AnInvitationOpensThePageOnce) {
  calls_->show(callIn(GroupCallPhase::ringing));
  // The second notice comes before the opening put off by the first has run, and must not lead to
  // another page.
  calls_->show(callIn(GroupCallPhase::ringing));
  EXPECT_EQ(layer->screen(), nullptr) << "after the notification, not inside it";
  clock_.advance(0);
  ASSERT_NE(layer->screen(), nullptr);
  calls::GroupCallScreen* first = layer->screen();
  clock_.advance(0);
  EXPECT_EQ(layer->screen(), first);
  EXPECT_TRUE(callInProgress(state()));
}

TEST_F(GroupCallLayerTest, ANewRoomCallOpensItsPageWhichStartsIt) {
  calls_->placed = callIn(GroupCallPhase::joining, true);
  layer->openRoom(*calls_, account_, {peer_, account_->friends[1]}, true);
  ASSERT_NE(layer->screen(), nullptr);
  clock_.advance(0);
  EXPECT_TRUE(callInProgress(state())) << "the open page counts before the call exists";
  ASSERT_TRUE(until([&] { return calls_->asked.contains("startRoom S-peer,S-bea video"); }));
  // The room call's page is still open, so this request must be dropped without reaching the
  // service.
  layer->joinGroup(*calls_, account_, group_);
  clock_.advance(0);
  EXPECT_FALSE(calls_->asked.contains("join g-1")) << "one group call page at most";
}

TEST_F(GroupCallLayerTest, AOneToOneCallGrowsIntoARoomCall) {
  const std::optional<QStringList> picked = await(layer->pick({"S-bea", "S-cai"}, {"S-peer"}, {}));
  EXPECT_EQ(picked, QStringList{"S-bea"});
  EXPECT_EQ(offered, "S-bea,S-cai / S-peer");
  // The id of the 1:1 call goes along and shows up in the request as "from call-1".
  layer->open(account_, {peer_, account_->friends[1]}, false, {.callId = "call-1", .peerSid = "S-peer"});
  clock_.advance(0);
  ASSERT_TRUE(until([&] { return calls_->asked.contains("startRoom S-peer,S-bea from call-1"); }));
}

TEST_F(GroupCallLayerTest, TheBubbleOfAMinimisedCallCountsFromWhenItWasFirstActive) {
  calls_->current = callIn(GroupCallPhase::joining);
  layer->joinGroup(*calls_, account_, group_);
  clock_.advance(0);
  layer->screen()->minimize();
  EXPECT_TRUE(layer->minimized());
  EXPECT_EQ(layer->bubbleLabel(), "等待接听");
  calls_->show(callIn(GroupCallPhase::active));
  // 65 s after the call became active the label reads 01:05; the time spent joining is not
  // counted.
  clock_.advance(65'000);
  EXPECT_EQ(layer->bubbleLabel(), "01:05");
  layer->restore();
  ASSERT_NE(layer->screen(), nullptr);
  EXPECT_FALSE(layer->minimized());
  clock_.advance(0);
  layer->screen()->minimize();
  // Reading the device's record also empties it, so the last check sees only what the end of the
  // call sends.
  sentToDevice();
  calls_->show(callIn(GroupCallPhase::ended));
  EXPECT_FALSE(layer->minimized()) << "a minimised call that ends takes its bubble along";
  EXPECT_EQ(sentToDevice(), QStringList{"inCall minimized=false on=false proximity=false"});
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
