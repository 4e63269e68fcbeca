// Renders a video call with synthetic pictures of both sides on the test
// run's X server, where Qt Quick's OpenGL renderer (on Mesa's software
// rasteriser) draws video outputs, light and dark; the PNGs land in the
// build folder (screens/).
#include <gtest/gtest.h>

#include <QTest>

#include "call_shots_fixture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using calls::CallInfo;
using calls::CallPhase;

TEST_F(CallShots, AVideoCallShowsThePeerAndTheOwnCamera) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    pages = std::make_unique<WindowCallPages>(state(), desktopUi, clock_, device, rooms);
    QQuickItem* root = showLayer(dark);
    ASSERT_NE(root, nullptr);
    showCall(videoCall());
    ASSERT_NE(find("desktop-call-view", root), nullptr);
    // On a real window the page slides up as it opens; the shot waits for it.
    ASSERT_TRUE(until([&] { return find("desktop-call-view", root)->y() == 0; }));
    auto* peer = find("call-peer-video", root)->property("videoSink").value<QVideoSink*>();
    auto* own = find("call-own-video", root)->property("videoSink").value<QVideoSink*>();
    ASSERT_TRUE(peer && own);
    EXPECT_TRUE(calls_->asked.contains("showVideo")) << "the view's sinks go to the call";
    peer->setVideoFrame(syntheticFrame(QColor(0x4F, 0x8F, 0xD8)));
    own->setVideoFrame(syntheticFrame(QColor(0xD8, 0x6F, 0x4F), {320, 180}));
    EXPECT_TRUE(find("call-pip", root)->isVisible());
    EXPECT_TRUE(find("call-top-status", root)->isVisible()) << "name and time move into the top bar";
    EXPECT_TRUE(find("call-camera", root)->isEnabled());
    save(QStringLiteral("call-video-active"), dark);
    expectDrawn(root, {{"call-camera", "video"}, {"call-flip", "flip"}});
    CallInfo cameraOff = videoCall();
    cameraOff.cameraOn = false;
    showCall(cameraOff);
    expectDrawn(root, {{"call-camera", "video-off"}});
    finish();
  }
}

TEST_F(CallShots, ThePhonesVideoCallFillsTheScreenWithThePeerAndInsetsTheOwnCamera) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    pages = std::make_unique<WindowCallPages>(state(), desktopUi, clock_, device, rooms);
    QQuickItem* root = showLayer(dark, true);
    ASSERT_NE(root, nullptr);
    showCall(videoCall());
    ASSERT_NE(find("mobile-call-view", root), nullptr);
    // On a real window the page slides up as it opens; the shot waits for it.
    ASSERT_TRUE(until([&] { return find("mobile-call-view", root)->y() == 0; }));
    auto* peer = find("call-peer-video", root)->property("videoSink").value<QVideoSink*>();
    auto* own = find("call-own-video", root)->property("videoSink").value<QVideoSink*>();
    ASSERT_TRUE(peer && own);
    peer->setVideoFrame(syntheticFrame(QColor(0x4F, 0x8F, 0xD8), {360, 640}));
    own->setVideoFrame(syntheticFrame(QColor(0xD8, 0x6F, 0x4F), {180, 320}));
    QQuickItem* pip = find("call-pip", root);
    ASSERT_TRUE(pip->isVisible());
    EXPECT_EQ(pip->width(), 100);
    EXPECT_EQ(pip->x(), 390 - 100 - 12);
    EXPECT_TRUE(find("call-video-name", root)->isVisible());
    EXPECT_TRUE(find("call-pip-flip", root)->isVisible());
    EXPECT_TRUE(find("call-camera", root)->isVisible());
    save(QStringLiteral("mobile-call-video-active"), dark);
    finish();
  }
}

// Right to left, the inset starts on the left, its flip chip in its own
// corner, and the flip chip over the large own picture on the right.
TEST_F(CallShots, ThePhonesVideoCallIsMirroredRightToLeft) {
  pages = std::make_unique<WindowCallPages>(state(), desktopUi, clock_, device, rooms);
  QQuickItem* root = showLayer(false, true, true);
  ASSERT_NE(root, nullptr);
  showCall(videoCall());
  ASSERT_TRUE(until([&] { return find("mobile-call-view", root)->y() == 0; }));
  QQuickItem* pip = find("call-pip", root);
  EXPECT_EQ(pip->x(), 12);
  QQuickItem* chip = find("call-pip-flip", root);
  EXPECT_EQ(chip->x(), pip->width() - chip->width() - 6) << "in the inset's corner at the start of the line";
  (void)view.grabWindow();
  QTest::mouseClick(&view, Qt::LeftButton, {}, pip->mapToScene({pip->width() / 2, pip->height() / 2}).toPoint());
  QQuickItem* flip = find("call-flip", root);
  ASSERT_TRUE(until([&] { return flip->isVisible(); }));
  EXPECT_GT(flip->mapToScene({flip->width() / 2, 0}).x(), 195) << "away from the inset";
  save(QStringLiteral("mobile-call-video-rtl"), false);
  finish();
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
