#include <gtest/gtest.h>
#include <gst/gst.h>

#include "runtime/errors.h"
#include "services/calls/call_media.h"
#include "services/calls/webrtc_group_call_media.h"
#include "support/qt_await.h"

// A seat's media on its own: what it publishes and how it fails.
namespace velaro::app::e2e {
namespace VELARO_FILE_SCOPE {

using calls::MediaState;
using calls::WebRtcGroupCallMedia;
using velaro::testing::await;

// Synthetic sources, with a microphone that may be refused and a camera
// that may be missing.
class ScriptedSourceBackend final : public calls::RtcBackend {
 public:
  bool micAllowed = true;
  bool cameraWorks = true;

  QCoro::Task<bool> micPermission() override { co_return micAllowed; }
  void setSpeakerphoneOn(bool) override {}
  GstElement* makeAudioOutput() override { return gst_element_factory_make("fakesink", nullptr); }

 protected:
  GstElement* makeSource(const QString& kind) override {
    if (kind == QLatin1String("video") && !cameraWorks) throw StateError(QStringLiteral("no camera"));
    GstElement* source =
        gst_element_factory_make(kind == QLatin1String("audio") ? "audiotestsrc" : "videotestsrc", nullptr);
    g_object_set(source, "is-live", TRUE, nullptr);
    return source;
  }
};

class GroupCallPublishTest : public ::testing::Test {};

TEST_F(GroupCallPublishTest, TracksFollowTheCallKindAndTheDevices) {
  struct Case {
    const char* name;
    bool video;
    bool cameraWorks;
    QStringList kinds;
  };
  for (const Case& row : {Case{"voice", false, true, {"audio"}}, Case{"video", true, true, {"audio", "video"}},
                          Case{"video without a camera", true, false, {"audio"}}}) {
    SCOPED_TRACE(row.name);
    auto backend = std::make_shared<ScriptedSourceBackend>();
    backend->cameraWorks = row.cameraWorks;
    WebRtcGroupCallMedia media(backend);
    const calls::GroupCallPublished offer = await(media.publish({}, row.video));
    QStringList kinds;
    for (const GroupCallTrack& track : offer.tracks) {
      kinds.append(track.name);
      EXPECT_TRUE(offer.sdp.contains(QStringLiteral("a=mid:") + track.mid)) << track.mid.toStdString();
    }
    EXPECT_EQ(kinds, row.kinds);
    EXPECT_EQ(media.hasCameraTrack(), row.video && row.cameraWorks);
    media.setCamera(false);
    EXPECT_FALSE(media.cameraSending());
    media.setCamera(true);
    EXPECT_EQ(media.cameraSending(), media.hasCameraTrack());
    media.switchCamera();
    await(media.close());
  }
}

TEST_F(GroupCallPublishTest, AFailedPublishHasClosedTheMediaBeforeItsErrorArrives) {
  auto backend = std::make_shared<ScriptedSourceBackend>();
  backend->micAllowed = false;
  WebRtcGroupCallMedia media(backend);
  std::vector<MediaState> states;
  media.listen({[&](MediaState reported) { states.push_back(reported); }, {}});
  try {
    await(media.publish({}, true));
    ADD_FAILURE() << "published without the microphone";
  } catch (const calls::CallMediaException& refused) {
    EXPECT_EQ(refused.message(), QStringLiteral("没有麦克风权限，请到系统设置中开启"));
  }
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
