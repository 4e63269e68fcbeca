/*
 * Checks how the camera permission is asked of the host platform over a named channel. A recording
 * host plays the platform: each test sets its answer, awaits the coroutine under test, then looks
 * at the calls it kept. Unclear answers and host failures must count as no permission and not
 * escape as exceptions.
 */
#include "host_channels/camera_permission.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/qt_await.h"
#include "support/recording_channels.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using velaro::testing::ChannelCall;
using velaro::testing::RecordingChannels;

TEST(CameraPermission, OnlyAPlainYesCountsAsAuthorised) {
  struct Case {
    const char* name;
    std::function<QVariant(const ChannelCall&)> answer;
    bool authorised;
  };
  // The text is the telling case: QVariant would convert "true" to a true bool, so the type has to
  // be checked as well.
  const std::vector<Case> cases = {
      {"yes", [](const ChannelCall&) { return QVariant(true); }, true},
      {"no", [](const ChannelCall&) { return QVariant(false); }, false},
      {"nothing", [](const ChannelCall&) { return QVariant(); }, false},
      {"a text", [](const ChannelCall&) { return QVariant(QStringLiteral("true")); }, false},
      {"no such channel",
       [](const ChannelCall& call) -> QVariant {
         throw MissingChannelImplementation(call.channel, call.method);
       },
       false},
      {"a platform error",
       [](const ChannelCall&) -> QVariant { throw HostPlatformError(QStringLiteral("failed")); }, false},
  };
  for (const Case& c : cases) {
    // A fresh host for each case keeps the expected call count at one.
    RecordingChannels host;
    host.answer = c.answer;
    EXPECT_EQ(await(cameraAuthorized(host)), c.authorised) << c.name;
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].channel, "sorvani/camera");
    EXPECT_EQ(host.calls[0].method, "authorized");
  }
}

TEST(CameraPermission, OpeningTheSettingsIgnoresAHostWithoutThem) {
  RecordingChannels host;
  host.answer = [](const ChannelCall& call) -> QVariant {
    throw MissingChannelImplementation(call.channel, call.method);
  };
  // An exception escaping from here would fail the test, so returning at all is the main check.
  await(openAppSettings(host));
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].method, "openSettings");
}

}  // namespace
}  // namespace velaro::app
