/*
 * Runs the one-to-one call service against fakes, usually as two devices in one process on a
 * shared virtual clock. Starting a call puts signals into that side's outbox; pump carries them to
 * the other side's handler until both outboxes are empty, and media changes are played through the
 * recorded events. Time moves only when a test advances the clock, so limits are checked to the
 * millisecond. Work continues on the event loop, so it must settle before results are read: call
 * info, sent signals, media steps, notes and logs.
 */
#include "services/calls/direct_call_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "call_service_fakes.h"
#include "runtime/virtual_clock.h"
#include "support/log_capture.h"
#include "support/qt_await.h"

namespace velaro::app::calls {
namespace VELARO_FILE_SCOPE {

using messaging::PushKind;
using models::CallNoteStatus;
using models::CallResult;
using namespace calls::testing;
using velaro::testing::TaskOutcome;

// One device: a sub-account with one friend, and its call service.
struct Side {
  Side(const QString& sid, const QString& peerSid, VirtualClock& clock)
      : master("m-" + sid, SecretBytes::copyOf(QByteArray(32, 1))),
        account(std::make_shared<models::SubAccount>(SubAccountKeys{.sid = sid, .uid = "u-" + sid}, master)),
        peer(std::make_shared<models::Friend>(peerSid)) {
    // Account and friend are linked before the service is built, so the service starts out with a
    // complete account.
    master.subs = {account};
    account->friends = {peer};
    service = std::make_unique<DirectCallService>(
        host, link, clock,
        [this](AccountPtr) -> QCoro::Task<QList<IceServer>> {
          // Counted before the gate and the failure, so a fetch that is held or fails is counted
          // too.
          ++turnFetches;
          if (turnGate) co_await *turnGate;
          if (turnFailure) std::rethrow_exception(turnFailure);
          co_return QList<IceServer>{{{"turn:127.0.0.1:3478"}, "u", "c"}};
        },
        [this] {
          // The record is kept in media before the fake is made. It is shared, so it can still be
          // read after the service has destroyed the media, and the list grows by one for each
          // call that gets as far as opening media.
          media.push_back(std::make_shared<MediaRecord>());
          return std::make_unique<FakeCallMedia>(media.back(), script);
        });
    service->addListener([this] {
      // Remembers the reason when it appears and does not reset it when the call is cleared or a
      // new one starts.
      if (const auto call = service->call(); call && call->endReason) ended = call->endReason;
    });
  }

  // Requires a current call: after the clear delay there is none, and lastEnd has to be used
  // instead.
  CallInfo info() const { return *service->call(); }
  // Why the last call ended, also once it was cleared.
  std::optional<CallEndReason> lastEnd() const { return ended; }
  MediaRecord& lastMedia() { return *media.back(); }
  void mediaState(MediaState state) { lastMedia().events.state(state); }

  models::MasterAccount master;
  AccountPtr account;
  FriendPtr peer;
  FakeCallHost host;
  FakeSignalLink link;
  FakeCallMedia::Script script;
  std::vector<std::shared_ptr<MediaRecord>> media;
  int turnFetches = 0;
  std::shared_ptr<OneShot<bool>> turnGate;  // holds the TURN answer back until set
  std::exception_ptr turnFailure;
  std::optional<CallEndReason> ended;
  // Declared last, so it is destroyed first, while the host and the link it was given still exist.
  // Its callbacks and its listener also hold this Side's address, so a Side must stay where it was
  // built.
  std::unique_ptr<DirectCallService> service;
};

// "S-alice" sorts before "S-bob": in crossed calls Alice's call stands.
class CallServiceTest : public ::testing::Test {
 public:
  // Resumes every coroutine that waits for a later turn of the loop.
  static void settle() {
    // A coroutine resumed in one round may wait for the next, so a chain of steps needs several
    // rounds.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }

  // Hands what one side sent to the other, as the messaging engine would.
  void deliver(Side& from, Side& to, std::optional<qint64> sentAtMs = std::nullopt) {
    while (!from.link.outbox.empty()) {
      // Copied and removed before the handler runs, since what the handler sets off may send more
      // signals.
      const SentSignal signal = from.link.outbox.front();
      from.link.outbox.pop_front();
      Inbound inner;
      inner.op = signal.kind;
      // A signal without an id, unlike an offer, gets a fresh one, m-1, m-2 and so on.
      inner.id = signal.id.value_or(QStringLiteral("m-%1").arg(++delivered_));
      inner.ts = sentAtMs.value_or(clock.nowMs());
      inner.payload = signal.payload;
      // The receiver is always told that the message came from its one preset friend, whichever
      // side from is. A third party's signal therefore has to be handed over by hand.
      to.link.handler(to.account, to.peer, inner);
      settle();
    }
  }
  void pump() {
    settle();
    // Repeats because a delivery can cause a reply: an answer produced while Alice's signals are
    // delivered goes back in the same round, and what that sets off goes out in the next.
    while (!alice.link.outbox.empty() || !bob.link.outbox.empty()) {
      deliver(alice, bob);
      deliver(bob, alice);
    }
  }

  void start(Side& side, bool video = false) {
    TaskOutcome<void> starting(side.service->startCall(side.account, side.peer, video));
    settle();
    ASSERT_TRUE(starting.done());
    // Rethrows what startCall failed with, so a test can catch a refusal from this helper. A start
    // held at a gate is not done after settling and fails the check above, so such tests call the
    // service directly.
    starting.take();
  }
  void run(QCoro::Task<void> task) {
    TaskOutcome<void> running(std::move(task));
    settle();
    ASSERT_TRUE(running.done());
    running.take();
  }

  // Alice calls Bob, Bob answers and both media connect.
  void connectCall(bool video = false) {
    start(alice, video);
    pump();
    run(bob.service->accept());
    pump();
    // The fakes do not connect by themselves; both ends have to report it before both calls are
    // active.
    bob.mediaState(MediaState::connected);
    alice.mediaState(MediaState::connected);
  }

  static CallEnd endOf(const SentSignal& signal) { return decodeCallEnd({.data = signal.payload}); }

  // Declared before the sides, which are handed a reference to it.
  VirtualClock clock;
  Side alice{"S-alice", "S-bob", clock};
  Side bob{"S-bob", "S-alice", clock};
  int delivered_ = 0;
};

TEST_F(CallServiceTest, AVoiceCallIsPlacedAnsweredTalkedAndHungUp) {
  start(alice);
  const CallInfo placed = alice.info();
  EXPECT_EQ(placed.phase, CallPhase::outgoing);
  EXPECT_TRUE(placed.outgoing);
  EXPECT_FALSE(placed.speaker);
  ASSERT_EQ(alice.link.sent.size(), 1u);
  // Refers into a vector that may move when it grows, so it is good only until Alice's next
  // signal. The end signal further down is copied instead.
  const SentSignal& offer = alice.link.sent[0];
  EXPECT_EQ(offer.kind, "call_offer");
  // The offer travels under the call's own id; the receiving side relies on the two being equal.
  EXPECT_EQ(offer.id, placed.callId);
  EXPECT_EQ(offer.push, PushKind::voice);
  EXPECT_EQ(alice.lastMedia().steps, (QList<QString>{"offer", "encrypt caller"}));

  pump();
  const CallInfo ringing = bob.info();
  EXPECT_EQ(ringing.callId, placed.callId);
  EXPECT_EQ(ringing.phase, CallPhase::ringing);
  EXPECT_EQ(ringing.peerSid, "S-alice");
  EXPECT_FALSE(ringing.outgoing);
  // Ringing alone opens no media; that waits until the call is accepted.
  EXPECT_TRUE(bob.media.empty());

  run(bob.service->accept());
  EXPECT_EQ(bob.info().phase, CallPhase::connecting);
  EXPECT_EQ(bob.lastMedia().steps, (QList<QString>{"accept offer-sdp", "encrypt callee"}));
  // Both ends derived the same pair of frame keys from the offer's call key.
  EXPECT_EQ(bob.lastMedia().callerKey, alice.lastMedia().callerKey);
  EXPECT_EQ(bob.lastMedia().calleeKey, alice.lastMedia().calleeKey);
  EXPECT_EQ(alice.lastMedia().callerKey.size(), 32);
  // The two directions use different keys, so each side must agree on which is the caller's, not
  // just on the pair.
  EXPECT_NE(alice.lastMedia().callerKey, alice.lastMedia().calleeKey);

  pump();
  EXPECT_EQ(alice.info().phase, CallPhase::connecting);
  EXPECT_EQ(alice.lastMedia().steps.last(), "answer answer-sdp");
  alice.mediaState(MediaState::connected);
  bob.mediaState(MediaState::connected);
  EXPECT_EQ(alice.info().phase, CallPhase::active);
  EXPECT_EQ(alice.info().connectedAt, models::timeFromMilliseconds(clock.nowMs()));
  EXPECT_EQ(alice.host.buzzes, 1);

  // Longer than the 30, 45 and 50 second limits of the earlier phases, so a timer left over from
  // one of them would end the call here.
  clock.advance(65'000);
  EXPECT_EQ(alice.info().phase, CallPhase::active) << "no timer runs while the call is active";
  run(alice.service->hangup());
  EXPECT_EQ(alice.info().phase, CallPhase::ended);
  EXPECT_EQ(alice.info().endReason, CallEndReason::hangup);
  EXPECT_TRUE(alice.lastMedia().closed);
  // The ended call is still held at this point, so its keys can be looked at: they are emptied
  // when the call ends, not when it is cleared.
  EXPECT_TRUE(alice.lastMedia().keys->callerKey.isEmpty());
  EXPECT_TRUE(alice.lastMedia().keys->calleeKey.isEmpty());
  const SentSignal end = alice.link.sent.back();
  EXPECT_EQ(end.kind, "call_end");
  // The end of a connected call carries no push, unlike the end of one that was still unanswered.
  EXPECT_EQ(end.push, std::nullopt);
  EXPECT_EQ(endOf(end).reason, "hangup");
  EXPECT_EQ(endOf(end).duration_ms, 65'000u);

  pump();
  EXPECT_EQ(bob.info().endReason, CallEndReason::hangup);
  EXPECT_TRUE(bob.lastMedia().keys->callerKey.isEmpty());
  ASSERT_EQ(alice.host.notes.size(), 1);
  EXPECT_EQ(alice.host.notes[0].note.status, CallNoteStatus::talked);
  EXPECT_EQ(alice.host.notes[0].note.ms, 65'000);
  EXPECT_TRUE(alice.host.notes[0].note.out);
  ASSERT_EQ(bob.host.notes.size(), 1);
  EXPECT_EQ(bob.host.notes[0].note.status, CallNoteStatus::talked);
  EXPECT_FALSE(bob.host.notes[0].note.out);
  ASSERT_EQ(alice.account->callLogs.size(), 1);
  const models::CallLog& log = alice.account->callLogs[0];
  EXPECT_EQ(log.id, placed.callId);
  EXPECT_EQ(log.peer, "S-bob");
  EXPECT_TRUE(log.out);
  EXPECT_EQ(log.result, CallResult::talked);
  EXPECT_EQ(log.ms, 65'000);
  EXPECT_EQ(bob.account->callLogs[0].result, CallResult::talked);

  // Both calls ended at the same virtual time, so both disappear at exactly 1,500 ms: 1,499 leaves
  // them, one more clears them.
  clock.advance(1'499);
  EXPECT_TRUE(alice.service->call().has_value()) << "the ended call stays readable for 1.5 s";
  clock.advance(1);
  EXPECT_FALSE(alice.service->call().has_value());
  EXPECT_FALSE(bob.service->call().has_value());
}

TEST_F(CallServiceTest, AVideoCallTurnsTheSpeakerOnAndFollowsCameraAndPeerVideo) {
  // Has to be set before Bob accepts, because the media copies the script when it is made.
  bob.script.camera = false;
  start(alice, true);
  EXPECT_TRUE(alice.info().speaker);
  EXPECT_TRUE(alice.info().cameraAvailable);
  EXPECT_TRUE(alice.info().cameraOn);
  EXPECT_EQ(alice.link.sent[0].push, PushKind::video);
  pump();
  EXPECT_TRUE(bob.info().video);
  run(bob.service->accept());
  EXPECT_FALSE(bob.info().cameraAvailable) << "no camera: the call goes on receiving video";
  EXPECT_FALSE(bob.info().cameraOn);
  pump();
  alice.mediaState(MediaState::connected);
  // The info shows the speaker on from the start; the step on the media is looked for once the
  // call has connected.
  EXPECT_TRUE(alice.lastMedia().steps.contains("speaker on"));

  alice.lastMedia().events.peerVideo(true);
  EXPECT_TRUE(alice.info().peerVideo);
  alice.lastMedia().events.peerVideo(false);
  EXPECT_FALSE(alice.info().peerVideo);

  alice.service->setCamera(false);
  alice.service->switchCamera();
  alice.service->setMuted(true);
  EXPECT_FALSE(alice.info().cameraOn);
  // A single switch leaves the front camera, so a call begins with it.
  EXPECT_FALSE(alice.info().frontCamera);
  EXPECT_TRUE(alice.info().muted);
  // Only the last three steps are compared, in the order of the calls above; the setup steps
  // before them do not matter here.
  EXPECT_EQ(alice.lastMedia().steps.mid(alice.lastMedia().steps.size() - 3),
            (QList<QString>{"camera off", "switch camera", "muted"}));
  bob.service->setCamera(true);
  EXPECT_FALSE(bob.info().cameraOn) << "without a camera nothing turns on";
}

// A side without a microphone still answers, and hears the peer; its page
// says why the peer hears nothing.
TEST_F(CallServiceTest, ACallWithoutAMicrophoneIsAnsweredToListenAndSaysWhy) {
  bob.script.microphone = CaptureProblem::failed;
  start(alice);
  pump();
  run(bob.service->accept());
  pump();
  alice.mediaState(MediaState::connected);
  bob.mediaState(MediaState::connected);
  EXPECT_EQ(bob.info().phase, CallPhase::active);
  // The problem is kept as information on the side that has it. It does not end the call, and the
  // peer's info shows none.
  EXPECT_EQ(bob.info().microphone, CaptureProblem::failed);
  EXPECT_EQ(alice.info().phase, CallPhase::active);
  EXPECT_EQ(alice.info().microphone, std::nullopt);
}

TEST_F(CallServiceTest, ACameraTurnedOffWhileTheCallIsSetUpStaysOff) {
  TaskOutcome<void> starting(alice.service->startCall(alice.account, alice.peer, true));
  // Comes before the settle, so the start has not yet been waited for. The wish must survive the
  // setup: the camera is found available, yet stays off, and the media has been told so.
  alice.service->setCamera(false);
  settle();
  ASSERT_TRUE(starting.done());
  EXPECT_TRUE(alice.info().cameraAvailable);
  EXPECT_FALSE(alice.info().cameraOn);
  EXPECT_TRUE(alice.lastMedia().steps.contains("camera off"));
}

// How each way of ending leaves both sides.
struct EndCase {
  const char* name;
  // Brings the call to its end. The fixture's helpers are public so that these free-standing
  // functions can use them.
  std::function<void(CallServiceTest&, Side& alice, Side& bob, VirtualClock& clock)> act;
  CallEndReason aliceReason;
  CallNoteStatus aliceNote;
  CallResult aliceLog;
  std::optional<CallEndReason> bobReason;  // none: Bob never rang
  CallNoteStatus bobNote;
  CallResult bobLog;
};

class CallEnds : public CallServiceTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CallEnds, LeaveTheRightReasonNoteAndLogOnBothSides) {
  const EndCase& c = GetParam();
  c.act(*this, alice, bob, clock);
  // Carries the last signals across, so a row may stop as soon as its own side has ended.
  pump();
  // Reads the remembered reason, not the current call, which may be cleared by now: a caller that
  // times out at 45 s is gone at 46.5 s, before a row that advances to 50 s is over.
  EXPECT_EQ(alice.lastEnd(), c.aliceReason);
  ASSERT_EQ(alice.host.notes.size(), 1);
  EXPECT_EQ(alice.host.notes[0].note.status, c.aliceNote);
  ASSERT_EQ(alice.account->callLogs.size(), 1);
  EXPECT_EQ(alice.account->callLogs[0].result, c.aliceLog);
  // Passes without a check when no media was opened, as in the row where the TURN servers cannot
  // be fetched.
  for (const auto& media : alice.media) EXPECT_TRUE(media->closed);
  if (!alice.media.empty() && alice.media.back()->keys) {
    EXPECT_TRUE(alice.media.back()->keys->callerKey.isEmpty());
  }
  // Rows without a reason for Bob carry filler in his last two columns, which are not compared.
  // The busy callee is looked at in a test of its own below.
  if (!c.bobReason) return;
  EXPECT_EQ(bob.lastEnd(), c.bobReason);
  ASSERT_EQ(bob.host.notes.size(), 1);
  EXPECT_EQ(bob.host.notes[0].note.status, c.bobNote);
  ASSERT_EQ(bob.account->callLogs.size(), 1);
  EXPECT_EQ(bob.account->callLogs[0].result, c.bobLog);
  for (const auto& media : bob.media) EXPECT_TRUE(media->closed);
}

using R = CallEndReason;
using N = CallNoteStatus;
using L = CallResult;

// After the action come reason, note and log for Alice, then the same for Bob. The two sides can
// differ: a call cancelled by Alice is canceled in her note and log, but peerCanceled in Bob's
// note and missed in his log. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    CallService, CallEnds,
    ::testing::Values(EndCase{"CallerCancels",
                              [](CallServiceTest& test, Side& a, Side&, VirtualClock&) {
                                test.start(a);
                                test.pump();
                                test.run(a.service->hangup());
                              },
                              R::cancel, N::canceled, L::canceled, R::cancel, N::peerCanceled, L::missed},
                      EndCase{"CalleeDeclines",
                              [](CallServiceTest& test, Side& a, Side& b, VirtualClock&) {
                                test.start(a);
                                test.pump();
                                test.run(b.service->decline());
                              },
                              R::decline, N::declined, L::declined, R::decline, N::declined, L::declined},
                      EndCase{"NobodyAnswersIn45s",
                              [](CallServiceTest& test, Side& a, Side&, VirtualClock& clock) {
                                test.start(a);
                                test.pump();
                                // One millisecond short of the limit the call still waits; the
                                // next one ends it. Bob's own limit is later, so he learns of the
                                // timeout from Alice's end signal.
                                clock.advance(44'999);
                                EXPECT_EQ(a.info().phase, CallPhase::outgoing);
                                clock.advance(1);
                              },
                              R::timeout, N::noAnswer, L::noAnswer, R::timeout, N::missed, L::missed},
                      EndCase{"TheCalleeRingsOutAfter50s",
                              [](CallServiceTest& test, Side& a, Side& b, VirtualClock& clock) {
                                test.start(a);
                                test.pump();
                                a.link.refused.insert("call_end");  // the caller's end never arrives
                                // One step passes both limits: Alice gives up at 45 s, but her end
                                // signal is refused, so Bob rings on until his own timer fires at
                                // 50 s.
                                clock.advance(50'000);
                                EXPECT_EQ(b.info().endReason, R::timeout);
                                EXPECT_EQ(b.link.sent.size(), 0u)
                                    << "a ringing call that times out sends nothing";
                              },
                              R::timeout, N::noAnswer, L::noAnswer, R::timeout, N::missed, L::missed},
                      EndCase{"TheMediaFails",
                              [](CallServiceTest& test, Side& a, Side&, VirtualClock&) {
                                test.connectCall();
                                // Only Alice's media fails. Bob's is still connected, so his
                                // failed reason has to come from her end signal.
                                a.mediaState(MediaState::failed);
                              },
                              R::failed, N::failed, L::failed, R::failed, N::failed, L::failed},
                      EndCase{"TheMediaNeverConnectsIn30s",
                              [](CallServiceTest& test, Side& a, Side& b, VirtualClock& clock) {
                                test.start(a);
                                test.pump();
                                test.run(b.service->accept());
                                test.pump();
                                // The clock has not moved since Bob accepted, so the 30 s for
                                // connecting count from zero here.
                                clock.advance(29'999);
                                EXPECT_EQ(b.info().phase, CallPhase::connecting);
                                clock.advance(1);
                              },
                              R::failed, N::failed, L::failed, R::failed, N::failed, L::failed},
                      EndCase{"TheMediaDoesNotComeBackIn15s",
                              [](CallServiceTest& test, Side& a, Side&, VirtualClock& clock) {
                                test.connectCall();
                                a.mediaState(MediaState::disconnected);
                                EXPECT_EQ(a.info().phase, CallPhase::reconnecting);
                                // Coming back after 14,999 ms must cancel the grace timer. The 60
                                // s that follow would reveal one still running, and the second
                                // interruption gets a full 15 s of its own.
                                clock.advance(14'999);
                                a.mediaState(MediaState::connected);
                                EXPECT_EQ(a.info().phase, CallPhase::active) << "back within the grace";
                                clock.advance(60'000);
                                a.mediaState(MediaState::disconnected);
                                clock.advance(15'000);
                              },
                              R::failed, N::failed, L::failed, R::failed, N::failed, L::failed},
                      EndCase{"TheCalleeIsInAGroupCall",
                              [](CallServiceTest& test, Side& a, Side& b, VirtualClock&) {
                                // Nothing is delivered in this row's action; the offer meets the
                                // busy Bob in the pump that follows.
                                b.service->setGroupBusy([] { return true; });
                                test.start(a);
                              },
                              R::busy, N::busy, L::busy, std::nullopt, N::missed, L::missed},
                      EndCase{"TheCallerIsRefusedByTheSendPath",
                              [](CallServiceTest& test, Side& a, Side&, VirtualClock&) {
                                // The refusal fails the call but not the start: startCall
                                // completes without an exception and the failure shows in the end
                                // reason.
                                a.link.refused.insert("call_offer");
                                test.start(a);
                                EXPECT_TRUE(a.link.sent.empty())
                                    << "no call_end for an offer that never left";
                              },
                              R::failed, N::failed, L::failed, std::nullopt, N::missed, L::missed},
                      EndCase{"TheTurnServersCannotBeFetched",
                              [](CallServiceTest& test, Side& a, Side&, VirtualClock&) {
                                // The fetch comes before the media is opened, so its failure
                                // leaves no media record at all.
                                a.turnFailure = std::make_exception_ptr(StateError("账号还没有连上中继"));
                                test.start(a);
                                EXPECT_TRUE(a.media.empty());
                              },
                              R::failed, N::failed, L::failed, std::nullopt, N::missed, L::missed},
                      EndCase{"TheCalleeCannotAnswer",
                              [](CallServiceTest& test, Side& a, Side& b, VirtualClock&) {
                                // The failure strikes after Bob has accepted, while his media
                                // takes the offer, so Alice, still waiting for an answer, has to
                                // be told.
                                b.script.failing = {"accept"};
                                test.start(a);
                                test.pump();
                                test.run(b.service->accept());
                              },
                              R::failed, N::failed, L::failed, R::failed, N::failed, L::failed}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(CallServiceTest, TheBusyCalleeRecordsAMissedCallAndAnswersBusy) {
  bob.service->setGroupBusy([] { return true; });
  start(alice);
  pump();
  // Bob never gets a call to show, yet he keeps a trace of it: a missed note and a missed log
  // entry, besides the busy reply.
  EXPECT_FALSE(bob.service->call().has_value());
  ASSERT_EQ(bob.link.sent.size(), 1u);
  EXPECT_EQ(endOf(bob.link.sent[0]).reason, "busy");
  EXPECT_EQ(bob.host.notes[0].note.status, CallNoteStatus::missed);
  EXPECT_EQ(bob.account->callLogs[0].result, CallResult::missed);
  EXPECT_EQ(alice.info().endReason, CallEndReason::busy);
}

TEST_F(CallServiceTest, AnOfferDuringAnotherCallIsAnsweredBusy) {
  Side carol{"S-carol", "S-bob", clock};
  connectCall();
  start(carol);
  auto carolFriend = std::make_shared<models::Friend>("S-carol");
  // An offer from someone who is not in the friends list is ignored, so without this Carol would
  // get no busy reply.
  bob.account->friends.append(carolFriend);
  const SentSignal offer = carol.link.outbox.front();
  // Handed over directly, because deliver would present the offer as coming from Bob's preset
  // friend, Alice.
  bob.link.handler(bob.account, carolFriend,
                   Inbound{.op = offer.kind, .id = *offer.id, .ts = clock.nowMs(), .payload = offer.payload});
  settle();
  EXPECT_EQ(bob.info().phase, CallPhase::active) << "the running call goes on";
  EXPECT_EQ(endOf(bob.link.sent.back()).reason, "busy");
  EXPECT_EQ(bob.link.sent.back().to, "S-carol");
  EXPECT_EQ(bob.host.notes.last().peer, "S-carol");
  EXPECT_EQ(bob.host.notes.last().note.status, CallNoteStatus::missed);
}

TEST_F(CallServiceTest, CrossedCallsEndUpAsTheCallOfTheSideWhoseSidSortsFirst) {
  start(alice);
  // Both calls are placed before anything is delivered, so each offer arrives at a side that is
  // already calling.
  start(bob);
  const QString aliceCall = alice.info().callId;
  pump();
  EXPECT_EQ(alice.info().callId, aliceCall);
  EXPECT_EQ(bob.info().callId, aliceCall) << "Bob cancelled his own call and answered Alice's";
  EXPECT_EQ(bob.info().phase, CallPhase::connecting);
  EXPECT_EQ(alice.info().phase, CallPhase::connecting);
  // Bob's own call is freed by now, its keys with it (zero-filled as they go).
  EXPECT_TRUE(bob.media.front()->closed);
  // Bob's first signal was his own offer, the second ends it, before he answers Alice's.
  const SentSignal bobsEnd = bob.link.sent[1];
  EXPECT_EQ(endOf(bobsEnd).reason, "cancel");
  EXPECT_EQ(bobsEnd.push, std::nullopt) << "the peer switches: no push";
  // The dropped call leaves no note or log, since the two are connecting in the call that stands.
  EXPECT_TRUE(bob.host.notes.isEmpty());
  EXPECT_TRUE(bob.account->callLogs.isEmpty());
  EXPECT_TRUE(alice.host.notes.isEmpty());
}

TEST_F(CallServiceTest, OffersThatRingNothing) {
  struct Case {
    const char* name;
    std::function<void(Inbound&, Side& bob)> change;
    bool rings;
    bool missedNote;
  };
  // Age is measured against the clock: 60,000 ms still rings, 60,001 ms leaves only a missed note.
  // The other refusals leave no note. The rows change either the message or what Bob knows, such
  // as his friends or his log.
  const Case cases[] = {
      {"exactly 60 s old", [](Inbound& in, Side&) { in.ts -= 60'000; }, true, false},
      {"older than 60 s", [](Inbound& in, Side&) { in.ts -= 60'001; }, false, true},
      {"call id is not the message id", [](Inbound& in, Side&) { in.id = "another"; }, false, false},
      {"from someone who is no friend", [](Inbound&, Side& b) { b.account->friends.clear(); }, false, false},
      {"a demo friend", [](Inbound&, Side& b) { b.peer->demo = true; }, false, false},
      {"already in the call log",
       [](Inbound& in, Side& b) { b.account->callLogs.append({.id = in.id, .peer = "S-alice"}); }, false,
       false},
      {"a malformed payload", [](Inbound& in, Side&) { in.payload = "junk"; }, false, false},
  };
  for (const Case& c : cases) {
    // New sides for each row, since a row may clear the friends, mark one as demo or add to the
    // log, and none of that may reach the next.
    Side caller{"S-alice", "S-bob", clock};
    Side callee{"S-bob", "S-alice", clock};
    start(caller);
    const SentSignal offer = caller.link.outbox.front();
    Inbound inner{.op = offer.kind, .id = *offer.id, .ts = clock.nowMs(), .payload = offer.payload};
    // Applied to a genuine offer just before delivery, so the named change is the only thing wrong
    // with it.
    c.change(inner, callee);
    callee.link.handler(callee.account, callee.peer, inner);
    settle();
    EXPECT_EQ(callee.service->call().has_value(), c.rings) << c.name;
    EXPECT_EQ(callee.host.notes.size(), c.missedNote ? 1 : 0) << c.name;
    EXPECT_TRUE(callee.link.sent.empty()) << c.name << ": nothing is answered";
  }
}

TEST_F(CallServiceTest, AReplayedOfferRingsNothingAgain) {
  start(alice);
  // Copied before pump empties the outbox, so that it can be delivered again.
  const SentSignal offer = alice.link.outbox.front();
  pump();
  run(bob.service->decline());
  // Longer than the 1.5 s clear delay, so the declined call is gone and a new ring would be
  // visible.
  clock.advance(2'000);
  ASSERT_FALSE(bob.service->call().has_value());
  // The same offer again, and once more on a service that knows only the call log.
  const Inbound replay{.op = offer.kind, .id = *offer.id, .ts = clock.nowMs(), .payload = offer.payload};
  bob.link.handler(bob.account, bob.peer, replay);
  EXPECT_FALSE(bob.service->call().has_value());
  // The link has room for one handler, so the old service goes before the new one is built and
  // sets its own. The new service has seen no offer yet; only the account's log still knows the
  // id.
  bob.service.reset();
  bob.service = std::make_unique<DirectCallService>(
      bob.host, bob.link, clock, [](AccountPtr) -> QCoro::Task<QList<IceServer>> { co_return {}; },
      [] { return std::make_unique<NoCallMedia>(); });
  bob.link.handler(bob.account, bob.peer, replay);
  EXPECT_FALSE(bob.service->call().has_value());
  // The one note comes from the decline; the replays add none.
  EXPECT_EQ(bob.host.notes.size(), 1);
}

TEST_F(CallServiceTest, StartingIsRefusedDuringACallAndForAnAccountOfThisDevice) {
  alice.host.localSids.insert("S-bob");
  try {
    // The exception passes through the start helper, so ADD_FAILURE is reached only if the call
    // was accepted.
    start(alice);
    ADD_FAILURE() << "started";
  } catch (const StateError& e) {
    EXPECT_EQ(e.message(), "不能呼叫本机的其他账号");
  }
  alice.host.localSids.clear();
  alice.service->setGroupBusy([] { return true; });
  EXPECT_THROW(start(alice), StateError);
  alice.service->setGroupBusy([] { return false; });
  // The refusals left nothing behind, so the same call starts now and then stands in the way of
  // the next.
  start(alice);
  try {
    start(alice);
    ADD_FAILURE() << "started twice";
  } catch (const StateError& e) {
    EXPECT_EQ(e.message(), "正在通话中");
  }
}

TEST_F(CallServiceTest, HangingUpBeforeTheOfferLeftTellsThePeerNothing) {
  // Holds the media's createOffer, so the call exists but its offer has not been sent.
  alice.script.gate = std::make_shared<OneShot<bool>>();
  TaskOutcome<void> starting(alice.service->startCall(alice.account, alice.peer, false));
  settle();
  run(alice.service->hangup());
  // Lets the held start run to its end. It must notice that the call is over by then and drop the
  // offer it has just been given.
  alice.script.gate->set(true);
  settle();
  ASSERT_TRUE(starting.done());
  EXPECT_TRUE(alice.link.sent.empty());
  EXPECT_EQ(alice.info().endReason, CallEndReason::cancel);
  EXPECT_EQ(alice.host.notes[0].note.status, CallNoteStatus::canceled);
}

TEST_F(CallServiceTest, CancellingAfterTheOfferLeftPushesTheEndAfterTheOffer) {
  start(alice);
  run(alice.service->hangup());
  EXPECT_EQ(alice.link.kinds(), (QList<QString>{"call_offer", "call_end"}));
  // The callee may have been woken by the offer's push, so the end of an unanswered call is pushed
  // as well.
  EXPECT_EQ(alice.link.sent[1].push, PushKind::end);
}

TEST_F(CallServiceTest, ClosingWaitsForTheCallEndOnItsWayAndSendsNothingAfterIt) {
  connectCall();
  // Set after connecting, so it holds only what is sent from here on.
  alice.link.gate = std::make_shared<OneShot<bool>>();
  // Completes although its call_end is held: hanging up does not wait for the signal, so closing
  // has to.
  run(alice.service->hangup());
  TaskOutcome<void> closing(alice.service->close());
  settle();
  EXPECT_FALSE(closing.done()) << "the call_end is still on its way";
  alice.link.gate->set(true);
  settle();
  ASSERT_TRUE(closing.done());
  closing.take();
  EXPECT_EQ(alice.link.kinds().last(), "call_end");
  pump();

  // An offer that still comes in rings, but its decline sends nothing.
  clock.advance(2'000);
  // The 2 s above have cleared the ended call. From here on the count must not grow, although the
  // closed service still shows Bob's call and lets it be declined.
  const qsizetype sentBefore = alice.link.sent.size();
  start(bob);
  pump();
  run(alice.service->decline());
  EXPECT_EQ(alice.info().endReason, CallEndReason::decline);
  EXPECT_EQ(alice.link.sent.size(), sentBefore);
}

TEST_F(CallServiceTest, ClosingEndsALiveCallWithItsEndAndNoteOnBothSides) {
  connectCall();
  clock.advance(65'000);
  // Closing counts as hanging up: the 65 s talked are recorded and Bob still gets his end signal.
  run(alice.service->close());
  EXPECT_EQ(alice.lastEnd(), CallEndReason::hangup);
  ASSERT_EQ(alice.host.notes.size(), 1);
  EXPECT_EQ(alice.host.notes[0].note.status, CallNoteStatus::talked);
  EXPECT_EQ(alice.host.notes[0].note.ms, 65'000);
  EXPECT_EQ(alice.account->callLogs.first().result, CallResult::talked);
  EXPECT_TRUE(alice.lastMedia().closed);
  pump();
  EXPECT_EQ(bob.lastEnd(), CallEndReason::hangup);
  EXPECT_EQ(bob.host.notes.size(), 1);
}

TEST_F(CallServiceTest, ClosingWaitsForATurnFetchUnderWayWhichThenOpensNothing) {
  // Holds the TURN answer, so the start is suspended before any media is opened.
  alice.turnGate = std::make_shared<OneShot<bool>>();
  TaskOutcome<void> starting(alice.service->startCall(alice.account, alice.peer, false));
  settle();
  TaskOutcome<void> closing(alice.service->close());
  settle();
  EXPECT_FALSE(closing.done()) << "the TURN fetch would resume on a destroyed state";
  // The call has ended already, while close itself still waits for the fetch to come back.
  EXPECT_EQ(alice.lastEnd(), CallEndReason::cancel);
  // The fetch now succeeds, but finds its call ended: the start completes without opening media or
  // sending an offer.
  alice.turnGate->set(true);
  settle();
  ASSERT_TRUE(closing.done());
  closing.take();
  EXPECT_TRUE(starting.done());
  EXPECT_TRUE(alice.media.empty());
  EXPECT_TRUE(alice.link.sent.empty()) << "no offer left, so no end either";
  EXPECT_EQ(alice.host.notes[0].note.status, CallNoteStatus::canceled);
}

TEST_F(CallServiceTest, TheScreensVideoSinksReachEachCallsMediaAndFollowChanges) {
  QVideoSink peer;
  QVideoSink own;
  // Given before any call exists, so the service has to remember the sinks and pass them to the
  // media it opens later.
  alice.service->showVideo(&peer, &own);
  start(alice, true);
  EXPECT_EQ(alice.lastMedia().peerSink, &peer) << "given when the media opens";
  EXPECT_EQ(alice.lastMedia().ownSink, &own);
  // A change during the call reaches the running media at once, and null takes both sinks back.
  alice.service->showVideo(nullptr, nullptr);
  EXPECT_EQ(alice.lastMedia().peerSink, nullptr);
  EXPECT_EQ(alice.lastMedia().ownSink, nullptr);
}

TEST_F(CallServiceTest, HandOffEndsOnlyAConnectedCallWithItsNoteAndNoSignal) {
  start(alice);
  pump();
  run(bob.service->accept());
  pump();
  const QString id = alice.info().callId;
  // Both conditions are tried one by one: here id and peer fit but the call is still connecting,
  // and further down it is connected but the peer is another.
  EXPECT_EQ(alice.service->handOff(id, "S-bob"), std::nullopt) << "not connected yet";
  EXPECT_EQ(alice.info().phase, CallPhase::connecting);
  alice.mediaState(MediaState::connected);
  alice.service->setMuted(true);
  EXPECT_EQ(alice.service->handOff(id, "S-carol"), std::nullopt);
  const std::optional<HandedOff> handed = alice.service->handOff(id, "S-bob");
  ASSERT_TRUE(handed);
  // The mute state travels with the result, so that whatever takes the call over can go on with
  // it.
  EXPECT_TRUE(handed->muted);
  EXPECT_EQ(alice.info().endReason, CallEndReason::hangup);
  // The offer stays Alice's only signal: the call ends on her side with a talked note, and Bob is
  // sent no call_end.
  EXPECT_EQ(alice.link.kinds(), (QList<QString>{"call_offer"}));
  EXPECT_EQ(alice.host.notes[0].note.status, CallNoteStatus::talked);
}

TEST_F(CallServiceTest, ARemovedFriendEndsTheCallWithoutANote) {
  connectCall();
  // The service does not see the list change by itself; it looks again when the host reports a
  // change.
  alice.account->friends.clear();
  alice.host.changed();
  EXPECT_EQ(alice.info().endReason, CallEndReason::hangup);
  // The peer is still told, although the friend is no longer listed. Note and log stay empty.
  EXPECT_EQ(endOf(alice.link.sent.back()).reason, "hangup");
  EXPECT_TRUE(alice.host.notes.isEmpty());
  EXPECT_TRUE(alice.account->callLogs.isEmpty());

  pump();
  start(bob);
  // The second half removes the account instead of the friend. Bob's new call is unanswered, so it
  // ends as cancel where Alice's connected one ended as hangup.
  bob.host.removed.insert(bob.account.get());
  bob.host.changed();
  EXPECT_EQ(bob.info().endReason, CallEndReason::cancel);
}

TEST_F(CallServiceTest, ACallEndedInTheBackgroundPutsTheEngineBackToSleep) {
  connectCall();
  // Set once the call is connected. Bob's host stays in the foreground, so his link must not be
  // suspended when the same call ends there.
  alice.host.background = true;
  run(alice.service->hangup());
  settle();
  EXPECT_EQ(alice.link.suspends, 1);
  EXPECT_EQ(bob.link.suspends, 0);
}

TEST_F(CallServiceTest, ANewCallWithinTheClearDelayReplacesTheEndedOne) {
  start(alice);
  run(alice.service->hangup());
  const QString first = alice.info().callId;
  // Still within the 1.5 s during which the ended call is shown, so the new call has to push it
  // aside.
  clock.advance(1'000);
  start(alice);
  EXPECT_NE(alice.info().callId, first);
  // Now 2 s after the first call ended: its clear timer would have fired at 1.5 s and removed the
  // new call.
  clock.advance(1'000);
  EXPECT_EQ(alice.info().phase, CallPhase::outgoing) << "the old clear timer is gone";
}

TEST_F(CallServiceTest, LogLinesNameTheCallByItsLastEightCharacters) {
  velaro::testing::LogCapture log;
  start(alice);
  const QString id8 = alice.info().callId.right(8);
  EXPECT_TRUE(log.lines().contains("[relay] call " + id8 + " -> S-bob: start"))
      << log.lines().join("\n").toStdString();
  EXPECT_TRUE(log.lines().contains("[relay] call " + id8 + ": offer sent"));
  // The short form must be the only one: no captured line may hold the full call id.
  for (const QString& line : log.lines())
    EXPECT_FALSE(line.contains(alice.info().callId)) << line.toStdString();
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::calls
