/*
 * Sets up calls between two media objects in one process, with a TURN server carrying the traffic,
 * and checks what each side decodes. A test makes both sides with media(), joins them with
 * connect(), then waits for the callbacks to change its local flags and state lists. Waiting also
 * drives the virtual clock, so the media's timers advance only while a test waits or moves the
 * clock itself.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include "runtime/errors.h"
#include "runtime/virtual_clock.h"
#include "services/calls/capture_devices.h"
#include "services/calls/webrtc_call_media.h"
#include "support/qt_await.h"
#include "support/test_capture_devices.h"
#include "support/test_source_backend.h"
#include "turn_server_process.h"

namespace velaro::app::calls {
namespace VELARO_FILE_SCOPE {

using app::testing::TestSourceBackend;

// Credentials in coturn's REST form, as the relay mints them.
IceServer turnServerFor(const relay_client::TurnServerProcess& turn) {
  // In this scheme the password is computed from the username, so both must come from the same
  // call.
  const auto credentials = turn.credentials("test");
  return {.urls = {QString::fromStdString(turn.url())},
          .username = QString::fromStdString(credentials.username),
          .credential = QString::fromStdString(credentials.credential)};
}

// Makes 32-byte keys of one repeated value: frameKeys(1, 2) is 32 bytes of 1 for the caller and 32
// of 2 for the callee. Each side gets both keys, one for its own frames and one to open the
// peer's.
FrameKeys frameKeys(char caller, char callee) {
  return {.callerKey = SecretBytes::copyOf(QByteArray(32, caller)),
          .calleeKey = SecretBytes::copyOf(QByteArray(32, callee))};
}

class CallMediaTest : public ::testing::Test {
 protected:
  // The callbacks keep references to states and peerVideo, so the caller must declare those before
  // the media and let them outlive it. Without a backend the side sends from the test source.
  std::unique_ptr<WebRtcCallMedia> media(std::vector<MediaState>& states, bool& peerVideo,
                                         std::shared_ptr<calls::RtcBackend> backend = nullptr) {
    auto made = std::make_unique<WebRtcCallMedia>(
        clock_, WebRtcCallMediaSettings{.backend = backend ? backend : std::make_shared<TestSourceBackend>()});
    made->listen({.state = [&states](MediaState state) { states.push_back(state); },
                  .peerVideo = [&peerVideo](bool on) { peerVideo = on; }});
    return made;
  }

  // The network on loopback runs in real time: the media's timers follow
  // it while the test waits.
  bool waitFor(const std::function<bool()>& condition) {
    // The clock moves by the real time since the last turn: at 20 ms and then 45 ms spent it
    // advances by 20 and then 25. The condition is checked before the limit, so one that already
    // holds returns at once. After 15 seconds the result is false, and the caller has to assert on
    // it.
    QElapsedTimer spent;
    spent.start();
    qint64 followed = 0;
    while (!condition()) {
      if (spent.elapsed() > 15'000) return false;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
      const qint64 now = spent.elapsed();
      clock_.advance(now - followed);
      followed = now;
    }
    return true;
  }

  // Waits through waitFor so that the media's timers go on while the task runs. An exception from
  // the task comes out of take(), which the tests for refused calls rely on.
  template <class T>
  T run(QCoro::Task<T> task) {
    velaro::testing::TaskOutcome<T> outcome(std::move(task));
    EXPECT_TRUE(waitFor([&] { return outcome.done(); }));
    return outcome.take();
  }

  // Offer, answer and encryption as the call service runs them.
  void connect(WebRtcCallMedia& caller, WebRtcCallMedia& callee, const FrameKeys& callerKeys,
               const FrameKeys& calleeKeys, bool video) {
    // callerKeys and calleeKeys are the key pairs each side holds, not single keys, so a test can
    // give the two sides different ones. Both descriptions must offer relay candidates, and the
    // offer no host candidate, otherwise loopback would let the sides connect directly. Each
    // side's encryption is turned on before the answer is applied.
    const QList<IceServer> servers{turnServerFor(turn_)};
    const QString offer = run(caller.createOffer(servers, video));
    EXPECT_TRUE(offer.contains(QLatin1String(" typ relay")));
    EXPECT_FALSE(offer.contains(QLatin1String(" typ host")));
    run(caller.enableEncryption(true, callerKeys));
    const QString answer = run(callee.acceptOffer(servers, offer, video));
    EXPECT_TRUE(answer.contains(QLatin1String(" typ relay")));
    run(callee.enableEncryption(false, calleeKeys));
    run(caller.applyAnswer(answer));
  }

  // Fixture members are destroyed after the locals of a test, so the server and the clock are
  // still there when the media go.
  relay_client::TurnServerProcess turn_;
  VirtualClock clock_{QDateTime::currentMSecsSinceEpoch()};
};

TEST_F(CallMediaTest, AVideoCallThroughTheRelayDecodesOnBothSidesAndClosesClean) {
  std::vector<MediaState> callerStates, calleeStates;
  bool callerSees = false, calleeSees = false;
  const auto caller = media(callerStates, callerSees);
  const auto callee = media(calleeStates, calleeSees);
  connect(*caller, *callee, frameKeys(1, 2), frameKeys(1, 2), true);

  ASSERT_TRUE(waitFor([&] { return callerSees && calleeSees; }));
  EXPECT_GT(caller->decodedPeerFrames(), 0u);
  EXPECT_GT(callee->decodedPeerFrames(), 0u);
  // Searched in the whole list, because other states may come before or after connected.
  EXPECT_NE(std::ranges::find(callerStates, MediaState::connected), callerStates.end());
  EXPECT_NE(std::ranges::find(calleeStates, MediaState::connected), calleeStates.end());

  run(caller->close());
  EXPECT_EQ(callerStates.back(), MediaState::closed);
  // Closing also has to report the peer's video as gone, not only the state.
  EXPECT_FALSE(callerSees);
  EXPECT_THROW(run(caller->applyAnswer(QStringLiteral("v=0"))), StateError);
  run(callee->close());
}

// The machine's device backend with no capture device at all, on either
// side of a video call: that side sends nothing and hears and sees the other.
TEST_F(CallMediaTest, ASideWithoutMicrophoneAndCameraStillHearsAndSeesThePeer) {
  velaro::testing::useTestCaptureDevices();
  const auto noDevices = std::make_shared<calls::DeviceRtcBackend>(calls::desktopMicPermission);
  // The backend without devices goes to the callee first and then to the caller, so both the
  // offering and the answering path run without local capture.
  for (const bool callerHasNone : {false, true}) {
    SCOPED_TRACE(callerHasNone ? "the caller has none" : "the callee has none");
    std::vector<MediaState> callerStates, calleeStates;
    bool callerSees = false, calleeSees = false;
    const auto caller = media(callerStates, callerSees, callerHasNone ? noDevices : nullptr);
    const auto callee = media(calleeStates, calleeSees, callerHasNone ? nullptr : noDevices);
    connect(*caller, *callee, frameKeys(1, 2), frameKeys(1, 2), true);
    WebRtcCallMedia& without = callerHasNone ? *caller : *callee;
    const bool& sees = callerHasNone ? callerSees : calleeSees;
    // The flag covers only video, so the audio frames are counted separately.
    ASSERT_TRUE(waitFor([&] { return sees && without.decodedPeerAudioFrames() > 0; }));
    EXPECT_EQ(without.microphoneProblem(), calls::CaptureProblem::absent);
    EXPECT_FALSE(without.hasCameraTrack());
    run(caller->close());
    run(callee->close());
  }
}

TEST_F(CallMediaTest, WithAWrongCalleeKeyNothingOfTheCallerDecodes) {
  std::vector<MediaState> callerStates, calleeStates;
  bool callerSees = false, calleeSees = false;
  const auto caller = media(callerStates, callerSees);
  const auto callee = media(calleeStates, calleeSees);
  // The callee holds 9 where the caller uses 1, so it cannot open the caller's frames, while key 2
  // still matches on both sides.
  connect(*caller, *callee, frameKeys(1, 2), frameKeys(9, 2), true);

  // Video arriving at the caller proves that the call is up, so the zero at the callee below comes
  // from the key and not from a missing connection.
  ASSERT_TRUE(waitFor([&] { return callerSees; })) << "the callee's frames still open at the caller";
  // Moves the timers three seconds on in one step, giving the callee's polls a chance to report
  // video wrongly.
  clock_.advance(3'000);
  EXPECT_EQ(callee->decodedPeerFrames(), 0u);
  EXPECT_FALSE(calleeSees);
  run(caller->close());
  run(callee->close());
}

TEST_F(CallMediaTest, ACameraTurnedOffStopsThePeersVideoAndTurnedOnBringsItBack) {
  std::vector<MediaState> callerStates, calleeStates;
  bool callerSees = false, calleeSees = false;
  const auto caller = media(callerStates, callerSees);
  const auto callee = media(calleeStates, calleeSees);
  connect(*caller, *callee, frameKeys(1, 2), frameKeys(1, 2), true);
  ASSERT_TRUE(waitFor([&] { return calleeSees; }));

  caller->setCamera(false);
  ASSERT_TRUE(waitFor([&] { return !calleeSees; })) << "two polls without new frames";
  // Counted only after the flag fell, when the last frames have been decoded. The count must then
  // hold for a second of real time with events still processed.
  const std::uint64_t stopped = callee->decodedPeerFrames();
  QElapsedTimer quiet;
  quiet.start();
  ASSERT_TRUE(waitFor([&] { return quiet.elapsed() > 1'000; }));
  EXPECT_EQ(callee->decodedPeerFrames(), stopped) << "no video is sent while the camera is off";
  caller->setCamera(true);
  // The video returns on the existing connection, without a new offer and answer.
  EXPECT_TRUE(waitFor([&] { return calleeSees; }));
  run(caller->close());
  run(callee->close());
}

TEST_F(CallMediaTest, StunServersAloneOpenNothing) {
  std::vector<MediaState> states;
  bool sees = false;
  const auto caller = media(states, sees);
  const QList<IceServer> stun{{.urls = {QStringLiteral("stun:127.0.0.1:3478")}}};
  try {
    run(caller->createOffer(stun, false));
    ADD_FAILURE() << "an offer without TURN";
  } catch (const CallMediaException& failure) {
    EXPECT_EQ(failure.message(), QStringLiteral("没有可用的中转服务器"));
  }
  // The failed offer closes the media by itself: closed is the only state reported, and the test
  // never calls close().
  EXPECT_EQ(states, std::vector{MediaState::closed});
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::calls
