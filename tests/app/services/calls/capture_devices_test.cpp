/*
 * Checks how capture devices are found and opened, with microphones and cameras that the test
 * itself sets to none, working or broken. One part asks whether a device of a class is present,
 * another opens streams through the backend and compares the reported problem. The rest names a
 * source element through environment variables and checks that it is used or refused. The devices
 * and the variables belong to the whole process, so each test has to leave them reset.
 */
#include "services/calls/capture_devices.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <optional>

#include "runtime/errors.h"
#include "services/calls/rtc_backend.h"
#include "services/calls/webrtc_peer.h"
#include "support/qt_await.h"
#include "support/test_capture_devices.h"

// The monitor lists the devices the test sets, the machine's set aside, so
// that the answers do not depend on the machine's sound card or camera.
namespace velaro::app::calls {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using velaro::testing::TestDevice;

class CaptureDevices : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Runs once for all tests of the fixture. If the facility does not start, the assertion leaves
    // this function and the test devices are not put in place.
    ASSERT_TRUE(startRtcFacility());
    velaro::testing::useTestCaptureDevices();
  }
  void TearDown() override {
    // The settings outlive the fixture object, so without this a working device would still be
    // listed in the next test.
    velaro::testing::setTestMicrophone(TestDevice::none);
    velaro::testing::setTestCamera(TestDevice::none);
  }
};

TEST_F(CaptureDevices, ADeviceIsPresentWhenTheMonitorListsOneOfItsClass) {
  struct Case {
    const char* name;
    TestDevice microphone;
    TestDevice camera;
    bool microphonePresent;
    bool cameraPresent;
  };
  // Presence says only that a device is listed. The broken camera counts as present; that it does
  // not work shows up only when a capture is opened.
  const Case cases[] = {
      {"nothing listed", TestDevice::none, TestDevice::none, false, false},
      {"a microphone is no camera", TestDevice::working, TestDevice::none, true, false},
      {"a broken camera is still listed", TestDevice::none, TestDevice::broken, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    velaro::testing::setTestMicrophone(c.microphone);
    velaro::testing::setTestCamera(c.camera);
    EXPECT_EQ(captureDevicePresent("Audio/Source"), c.microphonePresent);
    EXPECT_EQ(captureDevicePresent("Video/Source"), c.cameraPresent);
  }
}

// The desktop asks no permission: a missing microphone is the capture's to
// report, as such.
TEST_F(CaptureDevices, TheBackendTellsAMissingDeviceFromOneThatDoesNotStart) {
  struct Case {
    const char* name;
    TestDevice device;
    std::optional<CaptureProblem> problem;
  };
  const Case cases[] = {
      {"none present", TestDevice::none, CaptureProblem::absent},
      {"fails to start", TestDevice::broken, CaptureProblem::failed},
      {"working", TestDevice::working, std::nullopt},
  };
  DeviceRtcBackend backend(desktopMicPermission);
  EXPECT_TRUE(await(backend.micPermission()));
  for (const Case& c : cases) {
    for (const QString& kind : {QStringLiteral("audio"), QStringLiteral("video")}) {
      SCOPED_TRACE(std::string(c.name) + ", " + kind.toStdString());
      // Only the device of the requested kind varies and the other one works, so a reported
      // problem must come from the device under test.
      velaro::testing::setTestMicrophone(kind == u"audio" ? c.device : TestDevice::working);
      velaro::testing::setTestCamera(kind == u"video" ? c.device : TestDevice::working);
      try {
        RtcStream stream =
            await(backend.getUserMedia(kind == u"audio" ? microphoneConstraints() : cameraConstraints()));
        // Both outcomes check the same column. Without an exception the row must expect no
        // problem; with one, the problem must match, so a working device that throws fails as
        // well.
        EXPECT_FALSE(c.problem);
        // The stream must hold the requested kind and nothing of the other, although a working
        // device of the other kind is there.
        EXPECT_TRUE(kind == u"audio" ? stream.audio && !stream.video : stream.video && !stream.audio);
      } catch (const CaptureUnavailable& unavailable) {
        EXPECT_EQ(unavailable.problem(), c.problem) << unavailable.message().toStdString();
      }
    }
  }
}

// The environment names the element a capture starts from, for the whole run.
class NamedSource {
 public:
  // Keeps the pointer to the variable's name, not a copy, so the name must outlive the object; the
  // string literals used here do. The destructor removes the variable, and copying is forbidden so
  // that this happens once.
  NamedSource(const char* variable, const char* factory) : variable_(variable) { qputenv(variable, factory); }
  ~NamedSource() { qunsetenv(variable_); }
  NamedSource(const NamedSource&) = delete;
  NamedSource& operator=(const NamedSource&) = delete;

 private:
  const char* variable_;
};

QString factoryOf(GstElement* element) {
  return QString::fromUtf8(GST_OBJECT_NAME(gst_element_get_factory(element)));
}

TEST_F(CaptureDevices, ANamedSourceIsCapturedFromAndCountsAsPresent) {
  const NamedSource audio("SORVANI_AUDIO_SOURCE", "audiotestsrc");
  // The blanks around the name are deliberate: the element must still be found as videotestsrc.
  const NamedSource video("SORVANI_VIDEO_SOURCE", " videotestsrc ");
  // No test device is set in this test, so the answer has to come from the named sources.
  EXPECT_TRUE(captureDevicePresent("Audio/Source"));
  EXPECT_TRUE(captureDevicePresent("Video/Source"));
  for (const QString& kind : {QStringLiteral("audio"), QStringLiteral("video")}) {
    SCOPED_TRACE(kind.toStdString());
    // A new element carries a floating reference. Sinking it makes the reference the test's own,
    // which is given back at the end of the round.
    auto* source = GST_ELEMENT(gst_object_ref_sink(makeCaptureSource(kind)));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(factoryOf(source), kind == u"audio" ? u"audiotestsrc" : u"videotestsrc");
    gboolean live = FALSE;
    g_object_get(source, "is-live", &live, nullptr);
    EXPECT_TRUE(live) << "a generated source keeps the clock's pace";
    gst_object_unref(source);
  }
}

TEST_F(CaptureDevices, ANameThatIsNoSourceIsRefusedByName) {
  // Three different misfits: an element that exists but is no source, a name that no element has,
  // and a pipeline description where a single name is expected.
  for (const char* named : {"videoconvert", "no-such-element", "videotestsrc ! fakesink"}) {
    SCOPED_TRACE(named);
    const NamedSource video("SORVANI_VIDEO_SOURCE", named);
    try {
      // If the call returns after all, the element is still released before the failure is
      // recorded.
      gst_object_unref(gst_object_ref_sink(makeCaptureSource(QStringLiteral("video"))));
      ADD_FAILURE() << "no failure";
    } catch (const StateError& refused) {
      EXPECT_TRUE(refused.message().contains(QString::fromUtf8(named))) << refused.message().toStdString();
    }
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::calls
