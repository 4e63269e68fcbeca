/*
 * Checks the speaker button of the 1:1 call page against outputs the test lists and a call service
 * that records what it is asked. Without a headset a tap toggles the call's loudspeaker; with one
 * it asks for a sheet of outputs, whose rows are chosen by index. Each test lists its devices
 * first, then opens the page through button() and lets the event loop settle before it reads the
 * caption.
 */
#include "call_screens/call_speaker_model.h"

#include <gtest/gtest.h>

#include "call_screen_fixture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using calls::CallPhase;

// The 1:1 call page's speaker button over the platform router and devices
// the test lists.
class SpeakerButtonTest : public CallScreenTest {
 protected:
  // Makes the active call current before the page opens, so the page finds it there. The returned
  // button belongs to screen_ and is valid only as long as that page.
  calls::CallSpeakerModel& button(bool speaker = false) {
    auto call = callIn(CallPhase::active);
    call.speaker = speaker;
    calls_->current = call;
    screen_ = open();
    return *screen_->speakerButton();
  }
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // A member of the derived class is destroyed before those of the base fixture, so the page goes
  // before the fixture's members that it uses.
  std::unique_ptr<calls::CallScreen> screen_;
};

TEST_F(SpeakerButtonTest, WithoutAHeadsetItTogglesTheCallsLoudspeaker) {
  // A desktop's outputs carry no route ids: no routes at all.
  mediaDevices.devices = {audioOutput("alsa_output.pci-0000_00_1f.3.analog-stereo", "Built-in Audio")};
  calls::CallSpeakerModel& speaker = button();
  settle();
  EXPECT_EQ(speaker.caption(), "听筒");
  EXPECT_EQ(speaker.kind(), "earpiece");
  int sheets = 0;
  QObject::connect(&speaker, &calls::CallSpeakerModel::sheetRequested, [&] { ++sheets; });
  speaker.tap();
  ASSERT_TRUE(until([&] { return calls_->asked.contains("setSpeaker 1"); }));
  // The tap only asked for the loudspeaker. The test now plays the service and shows the call with
  // the flag set, and the caption follows that.
  auto call = *calls_->current;
  call.speaker = true;
  calls_->show(call);
  EXPECT_EQ(speaker.caption(), "扬声器");
  EXPECT_EQ(sheets, 0);
  EXPECT_TRUE(mediaDevices.selected.isEmpty());
}

TEST_F(SpeakerButtonTest, WithAHeadsetTheCaptionIsTheOutputInUseAndATapOpensTheSheet) {
  mediaDevices.devices = {audioOutput("earpiece"), audioOutput("speaker"), audioOutput("bluetooth", "")};
  calls::CallSpeakerModel& speaker = button();
  settle();
  EXPECT_EQ(speaker.caption(), "蓝牙") << "the router prefers the headset";
  int sheets = 0;
  QObject::connect(&speaker, &calls::CallSpeakerModel::sheetRequested, [&] { ++sheets; });
  speaker.tap();
  ASSERT_TRUE(until([&] { return sheets == 1; }));
  const QVariantList rows = speaker.sheet();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[2].toMap()["label"].toString(), "蓝牙耳机") << "a headset without a label";
  EXPECT_TRUE(rows[2].toMap()["current"].toBool());
  EXPECT_FALSE(rows[0].toMap()["current"].toBool());
  EXPECT_TRUE(calls_->asked.filter("setSpeaker").isEmpty()) << "opening the sheet changes nothing";
}

TEST_F(SpeakerButtonTest, ChoosingAnOutputSwitchesTheLoudspeakerOffFirstAndTheLoudspeakerIsNeverSelected) {
  mediaDevices.devices = {audioOutput("earpiece"), audioOutput("speaker"), audioOutput("wired-headset")};
  calls::CallSpeakerModel& speaker = button(true);
  settle();
  EXPECT_EQ(speaker.kind(), "speaker");
  speaker.tap();
  // choose() takes a row of the sheet, which is filled some time after the tap, so the rows must
  // be there first. Row 0 is the earpiece and row 1 the loudspeaker, as listed above.
  ASSERT_TRUE(until([&] { return speaker.sheet().size() == 3; }));
  speaker.choose(0);
  ASSERT_TRUE(until([&] { return mediaDevices.selected == QStringList{"earpiece"}; }));
  // The wait ended when the earpiece was selected, and the request to switch the loudspeaker off
  // is already recorded by then.
  EXPECT_EQ(calls_->asked.filter("setSpeaker"), QStringList{"setSpeaker 0"});
  clock_.advance(1000);

  calls_->asked.clear();
  speaker.tap();
  ASSERT_TRUE(until([&] { return speaker.sheet().size() == 3; }));
  speaker.choose(1);
  ASSERT_TRUE(until([&] { return calls_->asked.contains("setSpeaker 1"); }));
  // The list of selected devices was not cleared, so still finding the one earlier entry shows
  // that the second choice added none.
  EXPECT_EQ(mediaDevices.selected, QStringList{"earpiece"}) << "the loudspeaker goes through the call";
  clock_.advance(1000);
}

TEST_F(SpeakerButtonTest, AHeadsetPluggedInDuringTheCallChangesTheButton) {
  mediaDevices.devices = {audioOutput("earpiece"), audioOutput("speaker")};
  calls::CallSpeakerModel& speaker = button();
  settle();
  EXPECT_FALSE(speaker.hasHeadset());
  // The new list arrives while the page is open, so the button has to react to the change and not
  // only to what it read on opening.
  mediaDevices.list({audioOutput("earpiece"), audioOutput("speaker"), audioOutput("wired-headset")});
  ASSERT_TRUE(until([&] { return speaker.hasHeadset(); }));
  EXPECT_EQ(speaker.caption(), "耳机");
}

TEST_F(SpeakerButtonTest, WithAHeadsetAndTheLoudspeakerOnButNoSpeakerRouteTheCaptionIsTheEarpiece) {
  mediaDevices.devices = {audioOutput("earpiece"), audioOutput("bluetooth", "AirPods")};
  // The call has its loudspeaker on, yet no listed output is a speaker. The caption then names the
  // earpiece, while speakerOn() still reports the call's flag.
  calls::CallSpeakerModel& speaker = button(true);
  settle();
  EXPECT_EQ(speaker.caption(), "听筒");
  EXPECT_TRUE(speaker.speakerOn());
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
