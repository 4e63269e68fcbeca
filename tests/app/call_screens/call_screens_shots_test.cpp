// Renders the call layer offscreen in each state of a call, light and dark,
// and saves the pictures as PNGs in the build folder (screens/).
#include <gtest/gtest.h>

#include "app/screens/dialog_layer_view.h"
#include "call_shots_fixture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using calls::CallInfo;
using calls::CallPhase;

// Each pass of the loop takes one set of pages through calling out, minimised, ringing and
// talking, and ends the call with showCall(std::nullopt) before the next phase, so each page opens
// from a state without a call.
TEST_F(CallShots, CallingOutRingingAndTalking) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    // The pages have to exist before showLayer, which hands pages.get() to the QML root as a plain
    // pointer. Made afterwards, they would never reach the layer.
    pages = std::make_unique<WindowCallPages>(state(), desktopUi, clock_, device, rooms);
    QQuickItem* root = showLayer(dark);
    ASSERT_NE(root, nullptr);

    showCall(callIn(CallPhase::outgoing));
    ASSERT_NE(find("desktop-call-view", root), nullptr) << "the page opens over the home";
    EXPECT_TRUE(find("call-hangup", root)->isVisible());
    EXPECT_EQ(find("call-status", root)->property("text").toString(), "正在呼叫…");
    EXPECT_FALSE(find("call-accept", root)->isVisible());
    save(QStringLiteral("call-outgoing"), dark);
    expectDrawn(root, {{"call-hangup", "calls"}});

    pages->screen()->minimize();
    // A few turns of the event loop let the layer replace the page with its bubble before the item
    // tree is searched.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QQuickItem* bubble = find("call-bubble", root);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(find("call-bubble-label", root)->property("text").toString(), "等待接听");
    // 1000 is the width showLayer gives the desktop view, so the bubble's left edge is expected at
    // 1000 - 196 - 20 = 784.
    EXPECT_EQ(bubble->property("x").toReal(), 1000 - 196 - 20);
    save(QStringLiteral("call-bubble"), dark);
    pages->restore();
    showCall(std::nullopt);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

    CallInfo ringing = callIn(CallPhase::ringing, false);
    // The video flag alone turns the status into the text for a video call; the phone test below
    // rings without it.
    ringing.video = true;
    showCall(ringing);
    ASSERT_NE(find("desktop-call-view", root), nullptr);
    EXPECT_TRUE(find("call-accept", root)->isVisible());
    EXPECT_TRUE(find("call-decline", root)->isVisible());
    EXPECT_FALSE(find("call-minimize", root)->isVisible()) << "no minimising while it rings";
    EXPECT_EQ(find("call-status", root)->property("text").toString(), "视频来电");
    save(QStringLiteral("call-incoming"), dark);
    expectDrawn(root, {{"call-accept", "video"}, {"call-decline", "calls"}});
    showCall(std::nullopt);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

    CallInfo talking = callIn(CallPhase::active);
    // The start is set back from the test clock, not the system's, so the status is exact: 83,000
    // ms are 83 s, or 1:23. showCall advances the clock by 0, so no second is added.
    talking.connectedAt = models::timeFromMilliseconds(clock_.nowMs() - 83'000);
    showCall(talking);
    ASSERT_NE(find("desktop-call-view", root), nullptr);
    EXPECT_EQ(find("call-status", root)->property("text").toString(), "1:23");
    EXPECT_TRUE(find("call-mute", root)->isVisible());
    EXPECT_FALSE(find("call-camera", root)->isVisible()) << "a voice call has no camera button";
    EXPECT_FALSE(find("call-pip", root)->isVisible());
    save(QStringLiteral("call-voice-active"), dark);
    // While talking, the hang-up button is looked up as call-bar-hangup, not as the call-hangup of
    // the outgoing page.
    expectDrawn(root, {{"call-mute", "microphone"}, {"call-bar-hangup", "calls"}, {"call-minimize", "minus"},
                       {"call-add", "add"}});
    // The same call is shown again with one field changed, so the open page must swap its drawing.
    // expectDrawn grabs a new picture on each call and therefore sees the change.
    talking.muted = true;
    showCall(talking);
    expectDrawn(root, {{"call-mute", "microphone-off"}});
    // finish empties the view before it deletes the pages. Without it the next pass would replace
    // the pages while the old QML root still points to them, and would start with this call still
    // current.
    finish();
  }
}

// The open call page takes the hover from the home under it, so no tooltip
// of the home (a chat header's "发起语音通话") stays drawn over the call.
TEST_F(CallShots, TheCallPageTakesTheHoverFromTheHomeUnderIt) {
  pages = std::make_unique<WindowCallPages>(state(), desktopUi, clock_, device, rooms);
  // showLayer builds its QML source from this text, so it must be set first. The item named
  // "under" is then looked up in the result.
  beneath = kHoverTracker;
  QQuickItem* root = showLayer(false);
  ASSERT_NE(root, nullptr);
  QQuickItem* under = find("under", root);
  ASSERT_NE(under, nullptr);
  // A corner of the page, where it draws only its background.
  const QPoint corner(6, 674);
  // This probe without a call shows that the tracker does notice the pointer. Otherwise the false
  // expected below could pass for the wrong reason.
  ASSERT_TRUE(hoveredAt(view, *under, corner));
  showCall(callIn(CallPhase::outgoing));
  ASSERT_NE(find("desktop-call-view", root), nullptr);
  // The second probe goes to (7, 673), one pixel away from the first in both directions, so the
  // pointer has really moved since the page opened.
  EXPECT_FALSE(hoveredAt(view, *under, corner + QPoint(1, -1)));
  showCall(std::nullopt);
  finish();
}

// The same run as on the desktop, but in a view of 390 x 844 with the layer's mobile property set,
// which must bring up the phone's own page and bubble.
TEST_F(CallShots, ThePhoneLayoutCallsOutRingsTalksAndMinimisesToTheCard) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    pages = std::make_unique<WindowCallPages>(state(), desktopUi, clock_, device, rooms);
    QQuickItem* root = showLayer(dark, true);
    ASSERT_NE(root, nullptr);

    showCall(callIn(CallPhase::outgoing));
    ASSERT_NE(find("mobile-call-view", root), nullptr) << "the phone's page, not the desktop's";
    EXPECT_EQ(find("desktop-call-view", root), nullptr);
    EXPECT_TRUE(find("call-hangup", root)->isVisible());
    EXPECT_EQ(find("call-status", root)->property("text").toString(), "正在呼叫…");
    save(QStringLiteral("mobile-call-outgoing"), dark);

    pages->screen()->minimize();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QQuickItem* bubble = find("call-bubble", root);
    ASSERT_NE(bubble, nullptr);
    ASSERT_TRUE(bubble->isVisible());
    // The bubble is 76 wide, as checked next, so its left edge at 390 - 76 - 8 = 306 leaves 8
    // pixels to the right edge of the view.
    EXPECT_EQ(bubble->property("x").toReal(), 390 - 76 - 8);
    EXPECT_EQ(bubble->width(), 76);
    save(QStringLiteral("mobile-call-bubble"), dark);
    pages->restore();
    showCall(std::nullopt);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

    showCall(callIn(CallPhase::ringing, false));
    ASSERT_NE(find("mobile-call-view", root), nullptr);
    EXPECT_TRUE(find("call-accept", root)->isVisible());
    EXPECT_TRUE(find("call-decline", root)->isVisible());
    EXPECT_FALSE(find("call-minimize", root)->isVisible()) << "no minimising while it rings";
    save(QStringLiteral("mobile-call-incoming"), dark);
    showCall(std::nullopt);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

    CallInfo talking = callIn(CallPhase::active);
    talking.connectedAt = models::timeFromMilliseconds(clock_.nowMs() - 83'000);
    showCall(talking);
    ASSERT_NE(find("mobile-call-view", root), nullptr);
    EXPECT_EQ(find("call-status", root)->property("text").toString(), "1:23");
    EXPECT_TRUE(find("call-mute", root)->isVisible());
    // The minimise button keeps its name in both layouts but not its drawing: "down" here, "minus"
    // on the desktop.
    expectDrawn(root, {{"call-minimize", "down"}, {"call-mute", "microphone"}});
    QQuickItem* speaker = find("call-speaker", root);
    ASSERT_NE(speaker, nullptr);
    EXPECT_TRUE(speaker->isVisible());
    EXPECT_EQ(speaker->property("label").toString(), "听筒") << "a desktop lists no routes: the loudspeaker toggle";
    // The clicked signal is raised directly, so the check does not depend on where the button
    // lies. The request reaches the call service later, hence the wait for its entry in the
    // record.
    QMetaObject::invokeMethod(speaker, "clicked");
    ASSERT_TRUE(until([&] { return calls_->asked.contains("setSpeaker 1"); }));
    EXPECT_FALSE(find("call-camera", root)->isVisible()) << "a voice call has no camera button";
    save(QStringLiteral("mobile-call-voice-active"), dark);
    finish();
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
