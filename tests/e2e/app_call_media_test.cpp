/*
 * Runs whole calls between two app instances with real WebRTC media, a relay and a TURN server.
 * Each person gets a call service that builds its media through a wrapper, and the tests keep a
 * pointer to that wrapper to read how many frames of the peer were decoded. Call phases, the chat
 * note and the call log are then compared on both sides, since each side records the same call
 * from its own view. Ring times and talk times pass on the fixture's clock, which the tests
 * advance themselves.
 */
#include <gtest/gtest.h>

#include <QVideoFrame>
#include <QVideoSink>

#include "app_chat_e2e.h"
#include "services/calls/webrtc_call_media.h"
#include "services/calls/capture_devices.h"
#include "state/call_ports.h"
#include "support/test_capture_devices.h"
#include "support/test_source_backend.h"
#include "support/wait_for.h"
#include "turn_server_process.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Started before the relay, which hands out its credentials.
struct TurnServerFirst {
  relay_client::TurnServerProcess turn;
};

// The real media, on test sources unless given a backend, with the
// callee's view of the caller's key replaced when the test asks for a
// wrong one.
class TestCallMedia final : public calls::CallMedia {
 public:
  // A null backend selects the generated test sources. Passing one is how a test brings in the
  // device backend.
  TestCallMedia(Clock& clock, bool wrongCallerKey, std::shared_ptr<calls::RtcBackend> backend)
      : media_(clock, calls::WebRtcCallMediaSettings{.backend = backend ? std::move(backend)
                                                                        : std::make_shared<TestSourceBackend>()}),
        wrongCallerKey_(wrongCallerKey) {}

  // Gives the tests the decode counters, which the CallMedia interface they are wrapped in does
  // not carry.
  calls::WebRtcCallMedia& real() { return media_; }

  QCoro::Task<QString> createOffer(QList<calls::IceServer> servers, bool video) override {
    return media_.createOffer(std::move(servers), video);
  }
  QCoro::Task<QString> acceptOffer(QList<calls::IceServer> servers, QString offerSdp, bool video) override {
    return media_.acceptOffer(std::move(servers), std::move(offerSdp), video);
  }
  QCoro::Task<void> applyAnswer(QString answerSdp) override { return media_.applyAnswer(std::move(answerSdp)); }
  QCoro::Task<void> enableEncryption(bool outgoing, const calls::FrameKeys& keys) override {
    // This is a plain function that hands on the inner task, not a coroutine of its own, so
    // nothing local to it survives until that task is done.
    if (!wrongCallerKey_) return media_.enableEncryption(outgoing, keys);
    // Only the caller's key is replaced, by 32 bytes of value 9. The callee's key stays correct,
    // so just one direction of the media fails to open.
    keys_ = {.callerKey = SecretBytes::copyOf(QByteArray(32, 9)),
             .calleeKey = SecretBytes::copyOf(keys.calleeKey.view())};
    return media_.enableEncryption(outgoing, keys_);
  }
  void setMuted(bool muted) override { media_.setMuted(muted); }
  void setSpeaker(bool on) override { media_.setSpeaker(on); }
  void setCamera(bool on) override { media_.setCamera(on); }
  void switchCamera() override { media_.switchCamera(); }
  bool hasCameraTrack() const override { return media_.hasCameraTrack(); }
  std::optional<calls::CaptureProblem> microphoneProblem() const override {
    return media_.microphoneProblem();
  }
  void showVideo(QVideoSink* peer, QVideoSink* own) override { media_.showVideo(peer, own); }
  void listen(calls::CallMediaEvents events) override { media_.listen(std::move(events)); }
  QCoro::Task<void> close() override { return media_.close(); }

 private:
  calls::WebRtcCallMedia media_;
  bool wrongCallerKey_;
  // A member rather than a local because the task returned by enableEncryption may still refer to
  // the keys after that function has returned.
  calls::FrameKeys keys_;
};

// Base classes are built from left to right, so the TURN server is running before AppChatE2E
// receives its arguments. As a member of this class it would be built after both bases, which is
// too late. Destruction goes the other way round, so the server also outlives the relay side.
class AppCallMediaTest : protected TurnServerFirst, public AppChatE2E {
 protected:
  AppCallMediaTest() : AppChatE2E(turn.relay_args()) {}

  // A person together with the media of that person's calls, in the order they were made: media[0]
  // belongs to the first call.
  struct Caller {
    Person person;
    std::vector<TestCallMedia*> media;  // owned by the call service's calls
  };

  // Brings a person online whose calls use TestCallMedia. The factories are nested: the outer one
  // makes the services, the next one the call service for a given state, and the innermost one a
  // new media object for each call.
  std::unique_ptr<Caller> withMedia(const QString& name, bool wrongCallerKey = false,
                                    std::shared_ptr<calls::RtcBackend> backend = nullptr) {
    auto caller = std::make_unique<Caller>();
    // The factories run later and keep this raw pointer. The Caller sits on the heap so that its
    // address stays the same when the unique_ptr is returned, and it must live as long as the
    // person's side may still make calls.
    Caller* made = caller.get();
    caller->person = online(name, [this, made, wrongCallerKey, backend] {
      AppServices services;
      services.calls = [this, made, wrongCallerKey, backend](AppState& state, Messenger&,
                                                             calls::TurnFetch turnServers) {
        return makeDirectCallService(state, state.direct(), clock_, std::move(turnServers),
                                     [this, made, wrongCallerKey, backend] {
                                       auto media = std::make_unique<TestCallMedia>(clock_, wrongCallerKey, backend);
                                       // Noted before ownership passes on with the return, as this
                                       // is the last place that has the object at hand.
                                       made->media.push_back(media.get());
                                       return media;
                                     });
      };
      return services;
    });
    return caller;
  }

  // Empty when the person has no call, which is different from a call that has ended but is still
  // shown.
  static std::optional<calls::CallInfo> callOf(const Person& person) { return person.state().calls()->call(); }

  // No call at all matches no phase, so waiting for ended does not succeed just because the call
  // is gone.
  static bool inPhase(const Person& person, calls::CallPhase phase) {
    const auto call = callOf(person);
    return call && call->phase == phase;
  }

  // Places the call and answers it; true once both sides talk.
  bool callAndAnswer(Caller& from, Caller& to, bool video) {
    // Starting the call completes before the callee rings, so ringing is waited for separately.
    QCoro::Task<void> placing =
        from.person.state().calls()->startCall(from.person.account, friendOf(from.person, to.person.sid()), video);
    await(std::move(placing));
    // Stops here if the callee never rings, as there would be nothing to accept. The tests turn
    // the false into a failure.
    if (!waitAdvancing(clock_, [&] { return inPhase(to.person, calls::CallPhase::ringing); })) return false;
    QCoro::Task<void> answering = to.person.state().calls()->accept();
    await(std::move(answering));
    // The two sides become active independently, so both are required before a test looks at media
    // or hangs up.
    return waitAdvancing(clock_, [&] {
      return inPhase(from.person, calls::CallPhase::active) && inPhase(to.person, calls::CallPhase::active);
    });
  }

  // The direction is seen from the given person: for one and the same call, out is true at the
  // caller and false at the callee. Status and log are left to expectNoteAndLog.
  static void expectTalkedNoteAndLog(const Person& person, const QString& peerSid, bool out, bool video) {
    expectNoteAndLog(person, peerSid, models::CallNoteStatus::talked, models::CallResult::talked);
    const std::optional<models::CallNote> note = chatOf(person, peerSid)->messages().last().call();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->out, out);
    EXPECT_EQ(note->video, video);
  }

  // The last message of the chat is the call's note, and its only log entry.
  static void expectNoteAndLog(const Person& person, const QString& peerSid, models::CallNoteStatus status,
                               models::CallResult result) {
    const ConversationPtr chat = chatOf(person, peerSid);
    ASSERT_TRUE(chat);
    const std::optional<models::CallNote> note = chat->messages().last().call();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->status, status);
    // Exactly one entry: a call that was delivered or ended twice would show up here as a second
    // one.
    ASSERT_EQ(person.account->callLogs.size(), 1);
    EXPECT_EQ(person.account->callLogs[0].result, result);
    EXPECT_EQ(person.account->callLogs[0].peer, peerSid);
  }

  static bool ringing(const Person& person) { return inPhase(person, calls::CallPhase::ringing); }

  // The person's side again, from its folder; the account is the new state's.
  void startAgain(Person& person) {
    start(*person.side);
    // The old pointer belongs to the state that was stopped. Checks made through it would not see
    // what the restarted side loads or receives.
    person.account = person.state().masters().first()->subs.first();
  }
};

TEST_F(AppCallMediaTest, AVoiceCallTalksThroughTheTurnServerUntilTheCalleeHangsUp) {
  const auto alice = withMedia("alice");
  const auto bob = withMedia("bob");
  befriend(alice->person, bob->person);

  ASSERT_TRUE(callAndAnswer(*alice, *bob, false));
  // One call makes one media object on each side, which is what makes media[0] the right one
  // below.
  ASSERT_EQ(alice->media.size(), 1u);
  ASSERT_EQ(bob->media.size(), 1u);
  // An active phase shows only that the signalling worked. Decoded frames show that audio passed
  // through and could be decrypted, in both directions.
  ASSERT_TRUE(waitAdvancing(clock_, [&] {
    return alice->media[0]->real().decodedPeerAudioFrames() > 0 && bob->media[0]->real().decodedPeerAudioFrames() > 0;
  }));

  // The clock counts milliseconds, so the call gets two seconds of talk before it ends.
  clock_.advance(2'000);
  QCoro::Task<void> hangingUp = bob->person.state().calls()->hangup();
  await(std::move(hangingUp));
  // Bob ends the call himself, while Alice learns of it through the relay and so has to be waited
  // for.
  ASSERT_TRUE(waitAdvancing(clock_, [&] { return inPhase(alice->person, calls::CallPhase::ended); }));
  EXPECT_EQ(callOf(alice->person)->endReason, calls::CallEndReason::hangup);
  EXPECT_EQ(callOf(bob->person)->endReason, calls::CallEndReason::hangup);
  expectTalkedNoteAndLog(alice->person, bob->person.sid(), true, false);
  expectTalkedNoteAndLog(bob->person, alice->person.sid(), false, false);
}

TEST_F(AppCallMediaTest, AVideoCallShowsEachSideThePeersPictureUntilTheCallerHangsUp) {
  const auto alice = withMedia("alice");
  const auto bob = withMedia("bob");
  befriend(alice->person, bob->person);
  // Where each side's screen would show the peer and its own camera.
  QVideoSink aliceSeesBob;
  QVideoSink aliceSeesHerself;
  QVideoSink bobSeesAlice;
  QVideoSink bobSeesHimself;
  // The sinks are handed over before there is a call, so the call service has to pass them on to
  // the media it creates later.
  alice->person.state().calls()->showVideo(&aliceSeesBob, &aliceSeesHerself);
  bob->person.state().calls()->showVideo(&bobSeesAlice, &bobSeesHimself);

  ASSERT_TRUE(callAndAnswer(*alice, *bob, true));
  ASSERT_TRUE(waitAdvancing(clock_, [&] { return callOf(alice->person)->peerVideo && callOf(bob->person)->peerVideo; }));
  EXPECT_GT(alice->media[0]->real().decodedPeerFrames(), 0u);
  EXPECT_GT(bob->media[0]->real().decodedPeerFrames(), 0u);
  EXPECT_TRUE(callOf(alice->person)->cameraAvailable);
  // A decoded frame may not have reached its sink yet, so the four pictures have a wait of their
  // own.
  EXPECT_TRUE(waitAdvancing(clock_, [&] {
    return aliceSeesBob.videoFrame().isValid() && aliceSeesHerself.videoFrame().isValid() &&
           bobSeesAlice.videoFrame().isValid() && bobSeesHimself.videoFrame().isValid();
  }));
  EXPECT_EQ(aliceSeesBob.videoFrame().size(), QSize(640, 480));

  QCoro::Task<void> hangingUp = alice->person.state().calls()->hangup();
  await(std::move(hangingUp));
  ASSERT_TRUE(waitAdvancing(clock_, [&] { return inPhase(bob->person, calls::CallPhase::ended); }));
  EXPECT_EQ(callOf(bob->person)->endReason, calls::CallEndReason::hangup);
  expectTalkedNoteAndLog(alice->person, bob->person.sid(), true, true);
  expectTalkedNoteAndLog(bob->person, alice->person.sid(), false, true);
}

// The machine's device backend over a microphone and camera that fail in
// the call: the call goes on, hearing the peer, and says what went as for
// devices that do not open.
TEST_F(AppCallMediaTest, DevicesThatFailMidCallLeaveTheCallGoingWithTheirControlsOff) {
  using velaro::testing::TestDevice;
  // The devices are chosen before the call, because Bob's backend opens them as part of it. They
  // work at first and fail when failTestCaptures() is called.
  velaro::testing::useTestCaptureDevices();
  velaro::testing::setTestMicrophone(TestDevice::failing);
  velaro::testing::setTestCamera(TestDevice::failing);
  const auto alice = withMedia("alice");
  // Only Bob uses the device backend. Alice stays on test sources, so whatever stops can be traced
  // to Bob's devices, and there is sound left for him to hear.
  const auto bob = withMedia("bob", false, std::make_shared<calls::DeviceRtcBackend>(calls::desktopMicPermission));
  befriend(alice->person, bob->person);
  ASSERT_TRUE(callAndAnswer(*alice, *bob, true));
  // Alice has to see Bob's picture first, or the later check that it stops would hold without
  // anything having stopped.
  ASSERT_TRUE(waitAdvancing(clock_, [&] { return callOf(alice->person)->peerVideo; }));
  EXPECT_TRUE(callOf(bob->person)->cameraOn);

  velaro::testing::failTestCaptures();
  ASSERT_TRUE(waitAdvancing(clock_, [&] {
    const auto call = callOf(bob->person);
    // Microphone and camera report separately, so the wait asks for both.
    return call->microphone == calls::CaptureProblem::failed && !call->cameraAvailable;
  }));
  EXPECT_FALSE(callOf(bob->person)->cameraOn);
  EXPECT_TRUE(waitAdvancing(clock_, [&] { return !callOf(alice->person)->peerVideo; }))
      << "bob's picture stops at alice's";
  const calls::WebRtcCallMedia& bobs = bob->media[0]->real();
  // The count is taken after the failure. More than 25 further frames must then come from audio
  // that still flows, not from what was decoded before.
  const std::uint64_t heard = bobs.decodedPeerAudioFrames();
  EXPECT_TRUE(waitAdvancing(clock_, [&] { return bobs.decodedPeerAudioFrames() > heard + 25; }))
      << "bob still hears alice";
  EXPECT_TRUE(inPhase(alice->person, calls::CallPhase::active));
  EXPECT_TRUE(inPhase(bob->person, calls::CallPhase::active));

  QCoro::Task<void> hangingUp = bob->person.state().calls()->hangup();
  await(std::move(hangingUp));
  ASSERT_TRUE(waitAdvancing(clock_, [&] { return inPhase(alice->person, calls::CallPhase::ended); }));
  // The note still says video, as the call was placed as a video call, even though Bob's camera
  // was lost on the way.
  expectTalkedNoteAndLog(alice->person, bob->person.sid(), true, true);
  // The device choice is a global setting that does not end with the fixture, so it is put back
  // for the tests that follow.
  velaro::testing::setTestMicrophone(TestDevice::none);
  velaro::testing::setTestCamera(TestDevice::none);
}

TEST_F(AppCallMediaTest, WithAWrongKeyAtTheCalleeNothingOfTheCallerDecodesThere) {
  const auto alice = withMedia("alice");
  // Bob is the callee and gets the wrong caller key, so he cannot open Alice's frames, while his
  // own are encrypted with the right key.
  const auto bob = withMedia("bob", true);
  befriend(alice->person, bob->person);

  ASSERT_TRUE(callAndAnswer(*alice, *bob, true));
  // Waiting for Bob's picture at Alice comes first because it proves that the media connection is
  // up. Without it, the zero counts below could just mean that nothing had arrived yet.
  ASSERT_TRUE(waitAdvancing(clock_, [&] { return callOf(alice->person)->peerVideo; }))
      << "the callee's frames still open at the caller";
  EXPECT_EQ(bob->media[0]->real().decodedPeerFrames(), 0u);
  EXPECT_EQ(bob->media[0]->real().decodedPeerAudioFrames(), 0u);
  EXPECT_FALSE(callOf(bob->person)->peerVideo);
  QCoro::Task<void> hangingUp = alice->person.state().calls()->hangup();
  await(std::move(hangingUp));
  EXPECT_TRUE(waitAdvancing(clock_, [&] { return inPhase(bob->person, calls::CallPhase::ended); }));
}

TEST_F(AppCallMediaTest, ACallToAnOfflineFriendRingsOutThereAsAMissedCallWhenTheFriendIsBack) {
  const auto alice = withMedia("alice");
  const auto bob = withMedia("bob");
  befriend(alice->person, bob->person);
  // Bob goes offline only after the friendship is made, so Alice has a contact to call and the
  // relay has to hold the offer.
  stop(*bob->person.side);

  QCoro::Task<void> placing = alice->person.state().calls()->startCall(
      alice->person.account, friendOf(alice->person, bob->person.sid()), false);
  await(std::move(placing));
  ASSERT_TRUE(inPhase(alice->person, calls::CallPhase::outgoing)) << "the offer waits at the relay";
  // 45 seconds use up the ring time, and settling lets Alice's side act on it before the result is
  // read.
  clock_.advance(45'000);
  settle(*alice->person.side);
  EXPECT_EQ(callOf(alice->person)->endReason, calls::CallEndReason::timeout);
  // One unanswered call has two names: noAnswer at the caller, and missed at the callee below.
  expectNoteAndLog(alice->person, bob->person.sid(), models::CallNoteStatus::noAnswer, models::CallResult::noAnswer);
  EXPECT_EQ(chatOf(alice->person, bob->person.sid())->messages().last().text(), QStringLiteral("语音通话 对方未接通"));

  // Back within the offer's freshness, Bob gets the offer and its end together.
  startAgain(bob->person);
  // Waits for the log entry instead of a phase, since Bob's side is expected to record the call
  // without ringing.
  ASSERT_TRUE(waitAdvancing(clock_, [&] { return !bob->person.account->callLogs.isEmpty(); }));
  EXPECT_FALSE(ringing(bob->person));
  expectNoteAndLog(bob->person, alice->person.sid(), models::CallNoteStatus::missed, models::CallResult::missed);
  EXPECT_EQ(chatOf(bob->person, alice->person.sid())->messages().last().text(), QStringLiteral("语音通话 未接来电"));
}

TEST_F(AppCallMediaTest, ARelayRestartWhileACallRingsLeavesNoRingingCallBehind) {
  const auto alice = withMedia("alice");
  const auto bob = withMedia("bob");
  befriend(alice->person, bob->person);
  QCoro::Task<void> placing = alice->person.state().calls()->startCall(
      alice->person.account, friendOf(alice->person, bob->person.sid()), false);
  await(std::move(placing));
  // The call must be ringing before the relay goes down, or the later check that it stopped would
  // prove nothing.
  ASSERT_TRUE(waitAdvancing(clock_, [&] { return ringing(bob->person); }));

  // The relay goes down and comes back before the offer was acknowledged
  // everywhere; the caller gives up while it is back.
  relay_.crash_and_restart();
  QCoro::Task<void> hangingUp = alice->person.state().calls()->hangup();
  await(std::move(hangingUp));
  // The ringing ends by Alice's cancel, which has to get through the restarted relay. The end
  // reason tells it apart from a ring that merely timed out.
  ASSERT_TRUE(waitAdvancing(clock_, [&] { return !ringing(bob->person); }));
  EXPECT_EQ(callOf(bob->person)->endReason, calls::CallEndReason::cancel);

  // Nothing the relay delivers again rings once more, before or after the ring time.
  for (int i = 0; i < 3; ++i) {
    clock_.advance(20'000);
    settle(*bob->person.side);
    EXPECT_FALSE(ringing(bob->person));
  }
  // By now the ended call has been cleared as well, so there is no call left, not even one in the
  // ended phase.
  EXPECT_FALSE(callOf(bob->person));
  // Bob's note says that the caller gave up, yet his log lists the call as missed. Alice has
  // canceled in both places. The single log entry also shows that repeated delivery added nothing.
  expectNoteAndLog(bob->person, alice->person.sid(), models::CallNoteStatus::peerCanceled, models::CallResult::missed);
  expectNoteAndLog(alice->person, bob->person.sid(), models::CallNoteStatus::canceled, models::CallResult::canceled);
}

TEST_F(AppCallMediaTest, ACallLiveAtExitEndsWithItsEndAndNoteInsteadOfSilently) {
  const auto alice = withMedia("alice");
  const auto bob = withMedia("bob");
  befriend(alice->person, bob->person);
  ASSERT_TRUE(callAndAnswer(*alice, *bob, false));
  clock_.advance(3'000);

  // Stopping Alice's side in the middle of the call has to send the end to Bob, who sees it as an
  // ordinary hangup and not as a lost connection.
  stop(*alice->person.side);
  ASSERT_TRUE(waitAdvancing(clock_, [&] { return inPhase(bob->person, calls::CallPhase::ended); }));
  EXPECT_EQ(callOf(bob->person)->endReason, calls::CallEndReason::hangup);
  expectTalkedNoteAndLog(bob->person, alice->person.sid(), false, false);

  // The note was saved with the rest at the exit.
  startAgain(alice->person);
  // Read from the restarted state, so the note and the log entry must have been written while the
  // app was shutting down.
  expectTalkedNoteAndLog(alice->person, bob->person.sid(), true, false);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
