/*
 * Checks what one seat's group call media publishes and how it reports trouble, with no relay
 * taking part. Each test picks the behaviour of the test microphone and camera, builds a
 * WebRtcGroupCallMedia over a device backend and awaits publish. It then reads the offer, the
 * tracks and the reported problems, or the error. The devices must be chosen before publish, and
 * listeners are attached before it too, so that no report of a state goes unseen.
 */
#include <gtest/gtest.h>
#include <gst/gst.h>

#include <algorithm>
#include <optional>

#include "runtime/errors.h"
#include "services/calls/call_media.h"
#include "services/calls/rtc_backend.h"
#include "services/calls/webrtc_group_call_media.h"
#include "support/qt_await.h"
#include "support/spin_until.h"
#include "support/test_capture_devices.h"

// A seat's media on its own: what it publishes and how it fails.
namespace velaro::app::e2e {
namespace VELARO_FILE_SCOPE {

using calls::MediaState;
using calls::WebRtcGroupCallMedia;
using velaro::testing::await;

using velaro::testing::TestDevice;

// The machine's device backend over the test's devices.
class GroupCallPublishTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { velaro::testing::useTestCaptureDevices(); }
  // The chosen devices are set by free functions and not held by the fixture, so without this
  // reset a test would hand its devices to the next one.
  void TearDown() override {
    velaro::testing::setTestMicrophone(TestDevice::none);
    velaro::testing::setTestCamera(TestDevice::none);
  }
  // The callback answers the backend's question about microphone permission. With false, publish
  // fails even though the test microphone works.
  static std::shared_ptr<calls::RtcBackend> devices(bool micAllowed = true) {
    return std::make_shared<calls::DeviceRtcBackend>(
        [micAllowed]() -> QCoro::Task<bool> { co_return micAllowed; });
  }
};

// A seat publishes what it has: without a camera it is a voice seat, and
// without a microphone or camera it still has a connection to listen on.
TEST_F(GroupCallPublishTest, TracksFollowTheCallKindAndTheDevices) {
  // The call kind and the devices go in, the published tracks and the microphone problem come out.
  // kinds is compared as a list, so audio has to come before video. A camera that is missing or
  // does not start shows only as a missing video track.
  struct Case {
    const char* name;
    bool video;
    TestDevice microphone;
    TestDevice camera;
    QStringList kinds;
    std::optional<calls::CaptureProblem> microphoneProblem;
  };
  const Case cases[] = {
      {"voice", false, TestDevice::working, TestDevice::working, {"audio"}, std::nullopt},
      {"video", true, TestDevice::working, TestDevice::working, {"audio", "video"}, std::nullopt},
      {"video without a camera", true, TestDevice::working, TestDevice::none, {"audio"}, std::nullopt},
      {"video with a camera that does not start",
       true,
       TestDevice::working,
       TestDevice::broken,
       {"audio"},
       std::nullopt},
      {"voice without a microphone",
       false,
       TestDevice::none,
       TestDevice::none,
       {},
       calls::CaptureProblem::absent},
      {"video with a microphone that does not start",
       true,
       TestDevice::broken,
       TestDevice::working,
       {"video"},
       calls::CaptureProblem::failed},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    velaro::testing::setTestMicrophone(row.microphone);
    velaro::testing::setTestCamera(row.camera);
    WebRtcGroupCallMedia media(devices());
    const calls::GroupCallPublished offer = await(media.publish({}, row.video));
    QStringList kinds;
    for (const GroupCallTrack& track : offer.tracks) {
      kinds.append(track.name);
      // The mid ties a track to its line in the SDP; a track whose mid the offer lacks could not
      // be matched to any media.
      EXPECT_TRUE(offer.sdp.contains(QStringLiteral("a=mid:") + track.mid)) << track.mid.toStdString();
    }
    EXPECT_EQ(kinds, row.kinds);
    // The relay adds the lines of what the seat pulls to its connection.
    EXPECT_TRUE(offer.sdp.contains(QStringLiteral("\r\nm="))) << "a connection to hear the others on";
    EXPECT_EQ(media.microphoneProblem(), row.microphoneProblem);
    // Both conditions count: the voice row has a working camera and must still publish no video.
    const bool camera = row.video && row.camera == TestDevice::working;
    EXPECT_EQ(media.hasCameraTrack(), camera);
    // Switching on after switching off brings video back only where a camera track exists. In the
    // voice row cameraSending stays false even after setCamera(true).
    media.setCamera(false);
    EXPECT_FALSE(media.cameraSending());
    media.setCamera(true);
    EXPECT_EQ(media.cameraSending(), camera);
    await(media.close());
  }
}

// Devices that fail once the seat sends: it says so and stays open.
TEST_F(GroupCallPublishTest, DevicesThatFailWhileSendingAreToldAndTheMediaStaysOpen) {
  // Unlike a broken device, a failing one starts normally, so publish succeeds with both tracks
  // and no problem; the failure comes only with failTestCaptures.
  velaro::testing::setTestMicrophone(TestDevice::failing);
  velaro::testing::setTestCamera(TestDevice::failing);
  WebRtcGroupCallMedia media(devices());
  std::vector<MediaState> states;
  int told = 0;
  media.listen({.state = [&](MediaState reported) { states.push_back(reported); }, .devices = [&] { ++told; }});
  await(media.publish({}, true));
  ASSERT_TRUE(media.hasCameraTrack());
  ASSERT_EQ(media.microphoneProblem(), std::nullopt);

  velaro::testing::failTestCaptures();
  // One report is due for each device, microphone and camera, hence two. Checking after the first
  // could find the other device still in its old state.
  velaro::testing::spinUntil([&] { return told == 2; });
  EXPECT_FALSE(media.hasCameraTrack());
  EXPECT_EQ(media.microphoneProblem(), calls::CaptureProblem::failed);
  EXPECT_TRUE(std::ranges::find(states, MediaState::closed) == states.end()) << "the seat goes on";
  await(media.close());
}

// The microphone works here and only the permission is refused, so the error comes from the
// permission and not from the device.
TEST_F(GroupCallPublishTest, AFailedPublishHasClosedTheMediaBeforeItsErrorArrives) {
  velaro::testing::setTestMicrophone(TestDevice::working);
  WebRtcGroupCallMedia media(devices(false));
  std::vector<MediaState> states;
  media.listen({.state = [&](MediaState reported) { states.push_back(reported); }});
  try {
    await(media.publish({}, true));
    ADD_FAILURE() << "published without the microphone";
  } catch (const calls::CallMediaException& refused) {
    EXPECT_EQ(refused.message(), QStringLiteral("没有麦克风权限，请到系统设置中开启"));
  }
  // Nothing is awaited between the catch and this check, so closed must have been reported by the
  // time the error arrived. Comparing the whole list also rules out a second closed or another
  // state before it.
  EXPECT_EQ(states, std::vector{MediaState::closed});
  await(media.close());
  EXPECT_EQ(states, std::vector{MediaState::closed}) << "a second close does nothing";
  try {
    await(media.answerOffer(QStringLiteral("v=0")));
    ADD_FAILURE() << "answered after close";
  } catch (const StateError& closed) {
    EXPECT_EQ(closed.message(), QStringLiteral("group call media closed"));
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::e2e
