/*
 * Checks the group call page from its first question for the microphone to its end: title, tiles,
 * video outputs, device state, adding members and the members sheet. A test makes a call current,
 * opens the page on it and then shows changed copies, to which the page must adapt. What the page
 * does in return is read from records: requests in asked, streams in shown, closings in closes and
 * messages in the snacks. The roster rules are also tested without a page.
 */
#include "call_screens/group_call_screen.h"

#include <gtest/gtest.h>

#include <QVideoSink>
#include <stdexcept>

#include "call_screens/group_call_rules.h"
#include "group_call_screen_fixture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using calls::GroupCallInfo;
using calls::GroupCallInvite;
using calls::GroupCallPhase;

// Puts each tile into one string, key:sid:name, so that order and content are compared together.
QStringList tileNames(calls::GroupCallScreen& screen) {
  QStringList names;
  for (const calls::GroupCallTile& tile : screen.tiles()->rows()) names << tile.key + ":" + tile.sid + ":" + tile.name;
  return names;
}

TEST_F(GroupCallScreenTest, TheTitleFollowsThePhaseAndCountsTheUser) {
  struct Case {
    const char* name;
    GroupCallPhase phase;
    bool room;
    bool video;
    std::optional<QString> endText;
    QString title;
  };
  const Case cases[] = {
      {"group ringing", GroupCallPhase::ringing, false, true, {}, "周晓雨 邀请你加入群视频通话"},
      {"room ringing", GroupCallPhase::ringing, true, false, {}, "周晓雨 邀请你加入多人语音通话"},
      {"joining", GroupCallPhase::joining, false, false, {}, "正在连接…"},
      {"group active", GroupCallPhase::active, false, false, {}, "周末爬山 · 4"},
      {"room active", GroupCallPhase::active, true, false, {}, "多人通话 · 4"},
      {"ended with a text", GroupCallPhase::ended, false, false, QString("通话已被挂断"), "通话已被挂断"},
      {"ended", GroupCallPhase::ended, false, false, {}, "通话已结束"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GroupCallInfo call = callIn(c.phase, c.room);
    call.video = c.video;
    call.endText = c.endText;
    // Three seats besides the user's make the 4 in the titles of the active calls. The other
    // phases do not show the count.
    call.members = {seat("p1", "S-peer"), seat("p2", "S-bea"), seat("p3", "S-cai")};
    calls_->current = call;
    auto screen = open();
    EXPECT_EQ(screen->title(), c.title);
  }
}

TEST_F(GroupCallScreenTest, TilesPutTheUserFirstAndNameEachSeat) {
  GroupCallInfo call = callIn(GroupCallPhase::active, true);
  // The second seat has no sid, so its pid stands in for it and its name is "…". The stranger's
  // name is cut from S-stranger99 to S-stra.
  call.members = {seat("p1", "S-peer"), seat("p2", std::nullopt), seat("p3", "S-stranger99")};
  calls_->current = call;
  auto screen = open();
  EXPECT_EQ(tileNames(*screen),
            (QStringList{"own:" + account_->sid() + ":我", "p1:S-peer:周晓雨", "p2:p2:…", "p3:S-stranger99:S-stra"}))
      << "an unknown seat shows its pid; a stranger in a room call the first 6 characters";
  EXPECT_FALSE(screen->twoUp());
  // With a group id the same call is no longer a room call, and a member who is no friend gets the
  // name the group state gives, not a cut sid.
  call.groupId = group_->gid;
  call.members = {seat("p1", "S-dan")};
  // Two pictures laid over each other need video and exactly one other seat; the voice call of the
  // same two further down falls back to the grid.
  call.video = true;
  calls_->show(call);
  EXPECT_EQ(tileNames(*screen).last(), "p1:S-dan:" + state().groupState().memberName(account_, group_, "S-dan"));
  EXPECT_TRUE(screen->twoUp()) << "a video call of two lays the own picture over the other";
  call.video = false;
  calls_->show(call);
  EXPECT_FALSE(screen->twoUp()) << "the same two in a voice call use the grid";
}

TEST_F(GroupCallScreenTest, EachTilesOutputShowsItsSeatsStream) {
  GroupCallInfo call = callIn(GroupCallPhase::active);
  call.video = true;
  call.cameraOn = true;
  call.members = {seat("p1", "S-peer", true), seat("p2", "S-bea")};
  calls_->current = call;
  auto screen = open();
  QVideoSink own, first, second;
  screen->setTileSink("own", &own);
  screen->setTileSink("p1", &first);
  // p2 gets its output although it has no stream yet. Nothing is shown for it now, but the output
  // is kept for when a stream arrives.
  screen->setTileSink("p2", &second);
  EXPECT_EQ(calls_->shown, (QStringList{"show own", "show v-p1"})) << "a seat without a stream shows its avatar";
  EXPECT_EQ(calls_->sinks["v-p1"], &first);
  EXPECT_TRUE(screen->tiles()->rows()[1].showsVideo);
  EXPECT_FALSE(screen->tiles()->rows()[2].showsVideo);
  calls_->shown.clear();
  // The stream moves from the first seat to the second while the outputs stay as they are, so the
  // page must hide the one and show the other without a new setTileSink.
  call.members = {seat("p1", "S-peer"), seat("p2", "S-bea", true)};
  calls_->show(call);
  EXPECT_EQ(calls_->shown, (QStringList{"hide v-p1", "show v-p2"}));
  calls_->shown.clear();
  // The page is deleted by hand while the three sinks still exist. They are declared after it, so
  // at the end of the test they would be destroyed before it.
  screen.reset();
  EXPECT_EQ(calls_->shown.size(), 2) << "a page that goes takes its outputs away";
  EXPECT_TRUE(calls_->shown.contains("hide own"));
}

TEST_F(GroupCallScreenTest, AStartThatCannotRunClosesThePageWithItsReason) {
  struct Case {
    const char* name;
    bool microphone;
    std::function<void()> failure;
    QString snack;
  };
  const Case cases[] = {
      {"no microphone", false, {}, "没有麦克风权限，请到系统设置中开启"},
      {"refused", true, [] { throw StateError(QStringLiteral("正在通话中")); }, "正在通话中"},
      {"failed", true, [] { throw std::runtime_error("socket"); }, "通话连接失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the records of the case before are emptied first.
    closes.clear();
    ui.snacks.clear();
    calls_->asked.clear();
    // failing names the request that is to throw, and failure is what it throws. The text of a
    // StateError reaches the user as it is; another exception gives the general message.
    calls_->failing = c.failure ? QStringLiteral("start") : QString();
    if (c.failure) calls_->failure = c.failure;
    const bool granted = c.microphone;
    micAnswer_ = [granted]() -> QCoro::Task<bool> { co_return granted; };
    AccountPtr account = account_;
    GroupPtr group = group_;
    auto screen = open([this, account, group] { return calls_->start(account, group, {"S-bea"}, false); });
    ASSERT_TRUE(until([&] { return !closes.isEmpty(); }));
    EXPECT_EQ(ui.snackTexts(), QList<QString>{c.snack});
    // The value in closes tells whether the page was minimised: false for a page that is done,
    // true when minimize() closes it.
    EXPECT_EQ(closes, QList<bool>{false});
    EXPECT_EQ(calls_->asked.isEmpty(), !c.microphone) << "without the microphone nothing starts";
  }
}

TEST_F(GroupCallScreenTest, HangingUpBeforeTheCallExistsLeavesItUnstarted) {
  // The answer about the microphone is held back, so the page is still waiting for it when the
  // user hangs up.
  auto answer = holdMicQuestion();
  AccountPtr account = account_;
  GroupPtr group = group_;
  auto screen = open([this, account, group] { return calls_->join(account, group); });
  screen->hangup();
  EXPECT_EQ(closes, QList<bool>{false});
  answer->set(true);
  // The permission comes after the hang-up. A few turns of the event loop give a late join the
  // chance to show itself before the record is checked to be empty.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(calls_->asked.isEmpty()) << calls_->asked.join(", ").toStdString();
}

TEST_F(GroupCallScreenTest, TheDeviceRingsWhileRingingAndAMinimisedPageLeavesTheCallOn) {
  calls_->current = callIn(GroupCallPhase::ringing);
  {
    // The page lives in a block of its own because its destruction is part of the test: what it
    // sends on going away is read after the brace.
    auto screen = open();
    EXPECT_EQ(sentToDevice(), QStringList{"startRinging sound=true"});
    EXPECT_FALSE(screen->back()) << "a ringing call is left by its buttons only";
    // Has no effect while the call rings, just as back() refuses.
    screen->leave();
    EXPECT_TRUE(closes.isEmpty());
    calls_->show(callIn(GroupCallPhase::active));
    EXPECT_EQ(sentToDevice(), (QStringList{"stopRinging", "inCall minimized=false on=true proximity=true"}));
    screen->minimize();
    EXPECT_EQ(closes, QList<bool>{true});
    // The call stays on for the device, but the proximity sensor is released, as no page is held
    // to the ear any more.
    EXPECT_EQ(sentToDevice(), QStringList{"inCall minimized=true on=true proximity=false"});
  }
  EXPECT_EQ(sentToDevice(), QStringList{}) << "going away minimised keeps the in-call state";
  {
    // A second page on the call that is still active, as after a return from the bubble.
    auto screen = open();
    // Drops what the opening sent, so the check after the block sees only the end of the call and
    // of the page.
    sentToDevice();
    calls_->show(std::nullopt);
    EXPECT_EQ(closes.last(), false) << "a call that is gone closes its page";
  }
  EXPECT_EQ(sentToDevice(), QStringList{"inCall minimized=false on=false proximity=false"});
  // Both pages must have unsubscribed; a listener left behind would be called for a page that no
  // longer exists.
  EXPECT_EQ(calls_->listeners(), 0);
}

TEST_F(GroupCallScreenTest, AVideoCallOfTwoFillsThePhonesPageOnceActive) {
  GroupCallInfo call = callIn(GroupCallPhase::joining, true);
  call.video = true;
  call.members = {seat("p1", "S-peer", true)};
  calls_->current = call;
  auto screen = open();
  // The phase does not matter for twoUp(), only for fullScreen(), which also needs the call to be
  // active.
  EXPECT_TRUE(screen->twoUp());
  EXPECT_FALSE(screen->fullScreen()) << "joining: the two pictures inside the normal page";
  call.phase = GroupCallPhase::active;
  calls_->show(call);
  EXPECT_TRUE(screen->fullScreen());
  EXPECT_EQ(screen->otherName(), "周晓雨");
  call.members.append(seat("p2", "S-bea"));
  calls_->show(call);
  EXPECT_FALSE(screen->twoUp()) << "a third person turns it into the grid";
  EXPECT_FALSE(screen->fullScreen());
  // Back to one other seat, but now without video, so it is the kind of call and not the number of
  // people that keeps the page from filling the screen.
  call.members.removeLast();
  call.video = false;
  calls_->show(call);
  EXPECT_FALSE(screen->fullScreen()) << "a voice call of two is a grid";
}

TEST_F(GroupCallScreenTest, TheSpeakerButtonWorksWhileTheCallIsActive) {
  calls_->current = callIn(GroupCallPhase::joining);
  auto screen = open();
  calls::CallSpeakerModel* speaker = screen->speakerButton();
  // The button exists before the call is active, but is disabled. The same object is used after
  // the change of phase, so it must follow the call.
  EXPECT_FALSE(speaker->enabled());
  GroupCallInfo call = callIn(GroupCallPhase::active);
  calls_->show(call);
  EXPECT_TRUE(speaker->enabled());
  speaker->tap();
  ASSERT_TRUE(until([&] { return calls_->asked.contains("setSpeaker 1"); }));
  // The service here only records the request, so the test shows the call with the loudspeaker on
  // before it reads the button again.
  call.speaker = true;
  calls_->show(call);
  EXPECT_TRUE(speaker->speakerOn());
  EXPECT_EQ(speaker->caption(), "扬声器");
}

TEST_F(GroupCallScreenTest, TheBackKeyLeavesOnlyAnEndedCall) {
  calls_->current = callIn(GroupCallPhase::joining);
  auto screen = open();
  screen->leave();
  calls_->show(callIn(GroupCallPhase::active));
  screen->leave();
  EXPECT_TRUE(closes.isEmpty()) << "a live call is left by hang-up or minimise only";
  // The same leave() that did nothing while joining and active closes the page now, and as a
  // finished one, not as minimised.
  calls_->show(callIn(GroupCallPhase::ended));
  screen->leave();
  EXPECT_EQ(closes, QList<bool>{false});
}

TEST_F(GroupCallScreenTest, AddingMembersOffersTheGroupsOthersAndRingsThePicked) {
  GroupCallInfo call = callIn(GroupCallPhase::active);
  call.members = {seat("p1", "S-peer")};
  calls_->current = call;
  auto screen = open();
  rooms.picked = QStringList{"S-cai"};
  // The page asks the picker with the group's members less S-peer, who has a seat, and rings only
  // the one the picker returns.
  screen->addMembers();
  ASSERT_TRUE(until([&] { return calls_->asked.contains("ringMore S-cai"); }));
  EXPECT_EQ(rooms.offered, (QStringList{"S-bea", "S-cai", "S-dan"})) << "those in the call are not offered";
  EXPECT_EQ(rooms.offeredJoined, QStringList{"S-peer"});
  calls_->failing = "ringMore";
  // Rings one person without the picker, and fails because ringMore was just set to throw. The
  // user gets a message while the call goes on.
  screen->ringAgain("S-cai");
  ASSERT_TRUE(until([&] { return ui.snackTexts() == QList<QString>{"通话连接失败"}; }));
  EXPECT_TRUE(closes.isEmpty()) << "a failed ring keeps the page";
}

TEST_F(GroupCallScreenTest, AddingMembersKeepsTheCallWithinItsSize) {
  struct Case {
    const char* name;
    bool video;
    bool room;
    int picked;
    bool rung;
  };
  // Two seats besides ours are taken.
  const Case cases[] = {
      {"a video room call fills up to nine", true, true, 6, true},
      {"one more than nine", true, true, 7, false},
      {"a voice room call holds twelve", false, true, 9, true},
      {"one more than twelve", false, true, 10, false},
      {"a group video call holds nine too", true, false, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GroupCallInfo call = callIn(GroupCallPhase::active, c.room);
    call.video = c.video;
    // The second seat has no known person yet, but takes a place all the same.
    call.members = {seat("p1", "S-peer"), seat("p2", std::nullopt)};
    calls_->current = call;
    calls_->asked.clear();
    ui.snacks.clear();
    auto screen = open();
    QStringList picked;
    for (int i = 0; i < c.picked; ++i) picked.append(QStringLiteral("S-x%1").arg(i));
    rooms.picked = picked;
    screen->addMembers();
    // A fixed number of turns, not a wait for a request, because in the refused cases no request
    // ever comes.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    if (c.rung) {
      // The picked are rung together in one request. When they are too many, none is rung, not
      // even those who would still fit.
      EXPECT_EQ(calls_->asked, QStringList{"ringMore " + picked.join(',')});
      EXPECT_TRUE(ui.snackTexts().isEmpty());
    } else {
      EXPECT_TRUE(calls_->asked.isEmpty()) << calls_->asked.join(", ").toStdString();
      EXPECT_EQ(ui.snackTexts(), QList<QString>{c.video ? "多人通话最多 9 人" : "多人通话最多 12 人"});
    }
  }
}

TEST_F(GroupCallScreenTest, TheRosterKeepsEachPersonsLatestInvitation) {
  GroupCallInfo call = callIn(GroupCallPhase::active);
  const QString me = account_->sid();
  call.members = {seat("p1", "S-peer")};
  // S-bea was invited by the user at 100 and by S-peer at 50, so the later one counts: 100, by the
  // user. S-cai has 200 by S-peer and 300 by the user, so 300 counts. The order in the list must
  // not matter.
  call.invites = {GroupCallInvite{.atMs = 100, .by = me, .sid = "S-bea"},
                  GroupCallInvite{.atMs = 50, .by = "S-peer", .sid = "S-bea"},
                  GroupCallInvite{.atMs = 200, .by = "S-peer", .sid = "S-cai"},
                  GroupCallInvite{.atMs = 300, .by = me, .sid = "S-cai"},
                  GroupCallInvite{.atMs = 400, .by = me, .sid = "S-peer"},
                  GroupCallInvite{.atMs = 500, .by = "S-peer", .sid = me}};
  const calls::GroupCallRoster roster = calls::groupCallRoster(call, [](const QString&) { return false; });
  EXPECT_EQ(roster.joined, QStringList{"S-peer"});
  EXPECT_EQ(roster.invited, (QList<calls::GroupCallInvited>{{"S-cai", 300}, {"S-bea", 100}}))
      << "newest first; the joined and the user are left out";
  EXPECT_EQ(roster.mine, (QSet<QString>{"S-bea", "S-cai"})) << "an older invitation does not change who rang";
}

TEST_F(GroupCallScreenTest, TheMembersSheetShowsWhoStillRingsAndWhoCanBeRungAgain) {
  const qint64 now = clock_.nowMs();
  const QString me = account_->sid();
  GroupCallInfo call = callIn(GroupCallPhase::active);
  call.members = {seat("p1", "S-peer")};
  // S-bea's invitation is one second short of a minute old. S-cai declined half a second after
  // being invited, at now - 1,500 against now - 2,000.
  call.invites = {GroupCallInvite{.atMs = now - 59'000, .by = me, .sid = "S-bea"},
                  GroupCallInvite{.atMs = now - 1'000, .by = "S-peer", .sid = "S-dan"},
                  GroupCallInvite{.atMs = now - 2'000, .by = me, .sid = "S-cai"}};
  call.declined = {{"S-cai", now - 1'500}};
  calls_->current = call;
  auto screen = open();
  screen->openMembers();
  // The sheet belongs to the page, so this pointer must not be used once the page has dropped it.
  calls::GroupCallMembers* sheet = screen->members();
  ASSERT_NE(sheet, nullptr);
  // Reads the rows anew at each call, so it shows the states at the clock's present time. The
  // order is newest invitation first: 1 s, 2 s, then 59 s ago.
  const auto states = [&] {
    QStringList shown;
    for (const QVariant& row : sheet->invited()) {
      shown << row.toMap()["sid"].toString() + "=" + row.toMap()["state"].toString();
    }
    return shown;
  };
  EXPECT_EQ(sheet->header(), "1 位成员已加入");
  EXPECT_TRUE(sheet->canAdd());
  EXPECT_EQ(states(), (QStringList{"S-dan=ring", "S-cai=ring", "S-bea=ringing"}))
      << "someone else's invitation never rings here; a decline after ours may be rung again";
  int redrawn = 0;
  QObject::connect(sheet, &calls::GroupCallMembers::changed, [&redrawn] { ++redrawn; });
  // Brings S-bea's invitation to 60 s, where the ringing is over. No call is shown in between, so
  // the change can only come from the clock.
  clock_.advance(1'000);
  EXPECT_EQ(redrawn, 1) << "the sheet reads the clock again while someone rings";
  EXPECT_EQ(states(), (QStringList{"S-dan=ring", "S-cai=ring", "S-bea=ring"})) << "a minute on, without a notice";
  clock_.advance(5'000);
  // The count is still the one from before, so five more seconds brought no redraw.
  EXPECT_EQ(redrawn, 1) << "with nobody ringing the refresh stops";
  // The phase goes back to joining with the same invitations, which leaves the rows in place but
  // empties their states.
  call.phase = GroupCallPhase::joining;
  calls_->show(call);
  EXPECT_FALSE(sheet->canAdd());
  EXPECT_EQ(states(), (QStringList{"S-dan=", "S-cai=", "S-bea="})) << "before the call is active nobody is rung again";
  screen->minimize();
  EXPECT_EQ(screen->members(), nullptr) << "the page takes its sheet along";
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
