/*
 * Drives a CallScreen through the life of a call and watches four outlets: the requests noted in
 * calls_->asked, the snacks, the recorded closes and the lines sent to the device. calls_->show
 * plays the service's part by reporting a new state to the page, and the fixture's clock moves its
 * timers. In closes, true means the page was minimised and false that it was left for good.
 */
#include "call_screens/call_screen.h"

#include <gtest/gtest.h>

#include "call_screen_fixture.h"
#include "call_screens/call_guards.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using calls::CallEndReason;
using calls::CallInfo;
using calls::CallPhase;

TEST_F(CallScreenTest, APlacedCallAsksForTheMicrophoneThenStartsAndShowsThePeer) {
  // The earlier count is subtracted, so just the question asked by this page is checked.
  const int asksBefore = micAsks_;
  auto screen = open(peer_, placing(true));
  ASSERT_TRUE(until([&] { return calls_->asked.contains("startCall " + peer_->sid + " video"); }));
  EXPECT_EQ(micAsks_, asksBefore + 1);
  EXPECT_TRUE(closes.isEmpty()) << "no call yet while it is being placed keeps the page";
  EXPECT_EQ(screen->status(), "正在呼叫…");
  EXPECT_EQ(screen->name(), peer_->displayName("未知用户"));
  EXPECT_TRUE(screen->canMinimize());
  EXPECT_TRUE(screen->ringing());
}

TEST_F(CallScreenTest, HangingUpWhileTheMicrophoneQuestionIsOpenNeverPlacesTheCall) {
  // Has to be set up before the page opens, since opening with a start function asks the question.
  auto answer = holdMicQuestion();
  auto screen = open(peer_, placing());
  screen->hangup();
  EXPECT_EQ(closes, QList<bool>{false});
  answer->set(true);
  // The late answer resumes the waiting coroutine through the event loop. Without these turns the
  // empty list would prove nothing, as the page would have had no chance to place the call.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(calls_->asked.isEmpty()) << calls_->asked.join(", ").toStdString();
}

TEST_F(CallScreenTest, ARefusedMicrophoneOrStartClosesThePageWithItsReason) {
  struct Case {
    const char* name;
    bool microphone;
    QString failing;
    QString snack;
  };
  // The first case stops at the question; the second gets past it and fails in startCall, so the
  // snack joins a prefix with the service's reason.
  const Case cases[] = {
      {"no microphone", false, "", "没有麦克风权限，请到系统设置中开启"},
      {"the service refuses", true, "startCall", "呼叫失败：正在通话中"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    closes.clear();
    ui.snacks.clear();
    calls_->failing = c.failing;
    const bool granted = c.microphone;
    micAnswer_ = [granted]() -> QCoro::Task<bool> { co_return granted; };
    auto screen = open(peer_, placing());
    ASSERT_TRUE(until([&] { return !closes.isEmpty(); }));
    EXPECT_EQ(ui.snackTexts(), QList<QString>{c.snack});
    EXPECT_EQ(closes, QList<bool>{false});
  }
}

TEST_F(CallScreenTest, AnEndedCallShowsItsEndTextUntilDroppedOrForThreeSecondsAtMost) {
  calls_->current = callIn(CallPhase::active, false);
  auto screen = open();
  CallInfo ended = callIn(CallPhase::ended, false);
  ended.endReason = CallEndReason::decline;
  calls_->show(ended);
  EXPECT_EQ(screen->status(), "已拒绝来电");
  // Two seconds are short of the three-second limit, so the end text still stands.
  clock_.advance(2'000);
  EXPECT_TRUE(closes.isEmpty());
  calls_->show(callIn(CallPhase::ringing, false));
  // Four seconds have now passed since the call ended. A close timer left running would have fired
  // by this point.
  clock_.advance(2'000);
  EXPECT_TRUE(closes.isEmpty()) << "a new call cancels the close";
  EXPECT_EQ(screen->status(), "语音来电");
  calls_->show(ended);
  clock_.advance(3'000);
  EXPECT_EQ(closes, QList<bool>{false}) << "the service kept the ended call too long";

  closes.clear();
  calls_->current = callIn(CallPhase::active, false);
  auto second = open();
  calls_->show(ended);
  // Dropping the call closes the page with no move of the clock.
  calls_->show(std::nullopt);
  EXPECT_EQ(closes, QList<bool>{false}) << "the service dropped the call";
}

TEST_F(CallScreenTest, TheBackKeyLeavesOnlyAnEndedCallAndSaysWhyNot) {
  // Each refused leave shows the text for its phase, so two tries give two snacks and no close.
  calls_->current = callIn(CallPhase::ringing, false);
  auto screen = open();
  screen->leave();
  calls_->show(callIn(CallPhase::active, false));
  screen->leave();
  EXPECT_TRUE(closes.isEmpty());
  EXPECT_EQ(ui.snackTexts(), (QList<QString>{"请接听或拒绝来电", "通话中，挂断后才能返回"}));
  calls_->show(callIn(CallPhase::ended, false));
  screen->leave();
  EXPECT_EQ(closes, QList<bool>{false}) << "an ended call is left at once";
}

TEST_F(CallScreenTest, ActionsRunOneAtATimeAndAFailureShowsItsText) {
  calls_->current = callIn(CallPhase::ringing, false);
  auto screen = open();
  // The service holds accept at its gate, which keeps the page busy until the test opens it.
  calls_->held = "accept";
  screen->accept();
  ASSERT_TRUE(until([&] { return calls_->asked.contains("accept"); }));
  EXPECT_TRUE(screen->busy());
  screen->decline();
  screen->setMuted(true);
  // The two actions are dropped rather than queued; the mute has to be asked for again below.
  EXPECT_EQ(calls_->asked, QStringList{"accept"}) << "ignored while busy";
  // Set while accept is still held, so that the failure strikes when the gate opens. The snack
  // then shows the exception's text after its own prefix.
  calls_->failure = [] { throw std::runtime_error("media gone"); };
  calls_->failing = "accept";
  calls_->gate->set(true);
  ASSERT_TRUE(until([&] { return !screen->busy(); }));
  EXPECT_EQ(ui.snackTexts(), QList<QString>{"接听失败：media gone"});
  screen->setMuted(true);
  ASSERT_TRUE(until([&] { return calls_->asked.contains("setMuted 1"); }));
}

TEST_F(CallScreenTest, AcceptingWithoutTheMicrophoneDeclines) {
  micAnswer_ = []() -> QCoro::Task<bool> { co_return false; };
  calls_->current = callIn(CallPhase::ringing, false);
  auto screen = open();
  // Accepting asks for the microphone first. On a refusal the call is declined, and accept never
  // reaches the service.
  screen->accept();
  ASSERT_TRUE(until([&] { return calls_->asked.contains("decline"); }));
  EXPECT_FALSE(calls_->asked.contains("accept"));
  EXPECT_EQ(ui.snackTexts(), QList<QString>{"没有麦克风权限，请到系统设置中开启"});
}

TEST_F(CallScreenTest, TheDeviceRingsWhileRingingAndAMinimisedPageLeavesTheCallOn) {
  calls_->current = callIn(CallPhase::ringing, false);
  {
    auto screen = open();
    // sentToDevice returns what is new since the last look, so the expectations below list one
    // step's lines and no earlier ones.
    EXPECT_EQ(sentToDevice(),
              (QStringList{"startRinging sound=true", "inCall minimized=false on=true proximity=true"}));
    calls_->show(callIn(CallPhase::active, false));
    // Answering stops the ringing but sends no new in-call line, as the page is still open and not
    // minimised.
    EXPECT_EQ(sentToDevice(), QStringList{"stopRinging"});
    screen->minimize();
    EXPECT_EQ(closes, QList<bool>{true});
    EXPECT_EQ(sentToDevice(), QStringList{"inCall minimized=true on=true proximity=false"});
  }
  EXPECT_EQ(sentToDevice(), QStringList{}) << "going away minimised keeps the in-call state";
  {
    auto screen = open();
    // Discards the lines sent on opening, so the check after the block sees just what the page
    // sends on being destroyed.
    sentToDevice();
  }
  // This page was not minimised, so its end switches the in-call state off.
  EXPECT_EQ(sentToDevice(), QStringList{"inCall minimized=false on=false proximity=false"});
  EXPECT_EQ(calls_->listeners(), 0);
}

TEST_F(CallScreenTest, AVideoCallsCameraPausesWithTheWindow) {
  CallInfo video = callIn(CallPhase::active);
  video.video = true;
  video.cameraOn = true;
  calls_->current = video;
  auto screen = open();
  // The camera is on, so pausing switches it off and the page remembers to bring it back.
  screen->setAppActive(false);
  EXPECT_EQ(calls_->asked, QStringList{"setCamera 0"});
  // Plays the service's report that the camera is now off. A second pause in that state asks for
  // nothing and must not lose the memory of the first, or the camera would stay off on return.
  video.cameraOn = false;
  calls_->show(video);
  screen->setAppActive(false);
  screen->setAppActive(true);
  EXPECT_EQ(calls_->asked, (QStringList{"setCamera 0", "setCamera 1"}));
  // The camera was already brought back once, so a further return asks for nothing, though the
  // call still reports it off.
  screen->setAppActive(true);
  EXPECT_EQ(calls_->asked.size(), 2) << "a camera that was off stays off";
}

TEST_F(CallScreenTest, VideoShowsOnceTheViewsSinksAreThere) {
  CallInfo video = callIn(CallPhase::active);
  video.video = true;
  video.cameraOn = true;
  video.peerVideo = true;
  calls_->current = video;
  auto screen = open();
  // Both sides send video, but without sinks there is nowhere to draw it.
  EXPECT_FALSE(screen->showRemote());
  EXPECT_FALSE(screen->showLocal());
  QVideoSink peer;
  QVideoSink own;
  screen->setVideoSinks(&peer, &own);
  EXPECT_TRUE(screen->showRemote());
  EXPECT_TRUE(screen->showLocal());
  video.cameraOn = false;
  calls_->show(video);
  EXPECT_FALSE(screen->showLocal());
  // The sinks are declared after the page and would be destroyed before it, so the page is dropped
  // by hand while they still exist. Its end takes the video views back from the service.
  screen.reset();
  EXPECT_EQ(calls_->asked, (QStringList{"showVideo", "showVideo none"}));
}

TEST_F(CallScreenTest, AddingMembersOffersConnectedFriendsAndKeepsToTheLimit) {
  const QString peerSid = peer_->sid;
  FriendPtr demo = addFriend(*account_, "S-demo");
  demo->demo = true;
  FriendPtr gone = addFriend(*account_, "S-gone");
  gone->connected = false;
  FriendPtr blocked = addFriend(*account_, "S-blocked");
  account_->blocked.insertOrAssign("S-blocked", "blocked");
  QStringList friends;
  // These ten are the only friends who may be offered; the three before them each break one
  // condition.
  for (int n = 0; n < 10; ++n) friends << addFriend(*account_, QStringLiteral("S-f%1").arg(n))->sid;
  CallInfo video = callIn(CallPhase::active);
  video.video = true;
  calls_->current = video;
  auto screen = open();
  ASSERT_TRUE(screen->canAdd());

  struct Case {
    qsizetype picked;
    bool opens;
  };
  // The user and the peer count too: 8 picked make 10 people, over the video limit of 9, while 7
  // make exactly 9.
  for (const Case& c : {Case{8, false}, Case{7, true}}) {
    rooms.picked = friends.mid(0, c.picked);
    rooms.opened.clear();
    ui.snacks.clear();
    screen->addMembers();
    // Waits for either outcome, so a wrong one fails in the checks below instead of timing out
    // here.
    ASSERT_TRUE(until([&] { return !rooms.opened.isEmpty() || !ui.snacks.isEmpty(); }));
    // Holds in the refused case as well, because the limit is checked after the picking.
    EXPECT_EQ(rooms.offered, friends) << "no demo, disconnected or blocked friend and not the peer";
    EXPECT_EQ(rooms.offeredJoined, QStringList{peerSid});
    if (c.opens) {
      // The peer comes first, then the picked friends, and the id of the running call goes along
      // so the room can take it over.
      EXPECT_EQ(rooms.opened, QStringList{peerSid + "," + friends.mid(0, 7).join(',') + " video call-1"});
    } else {
      EXPECT_EQ(ui.snackTexts(), QList<QString>{"多人通话最多 9 人"});
    }
  }
}

TEST_F(CallScreenTest, AnOpenPageCountsAsACallInProgress) {
  FriendPtr other = addFriend(*account_, "S-other");
  EXPECT_FALSE(callInProgress(state()));
  setCallScreenOpen(state(), true);
  EXPECT_TRUE(callInProgress(state()));
  // The check shows its own snack when it refuses, so a caller need not add one.
  EXPECT_FALSE(canCallFriend(state(), ui, *other));
  EXPECT_EQ(ui.snackTexts(), QList<QString>{"已有通话在进行"});
  setCallScreenOpen(state(), false);
  // The page flag is down again, so from here the group call's phase alone decides.
  groupCall.status = calls::GroupCallInfo{.callId = "g", .phase = calls::GroupCallPhase::ended};
  EXPECT_FALSE(callInProgress(state())) << "an ended group call does not count";
  groupCall.status->phase = calls::GroupCallPhase::joining;
  EXPECT_TRUE(callInProgress(state()));
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
