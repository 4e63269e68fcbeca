/*
 * Feeds a generated red picture through the call's frame slot and checks what comes out at a video
 * sink. The first test uses the sink of a QML VideoOutput and compares the size and colour of the
 * frame. The second counts frames and checks that the count stands still once the sink has been
 * taken back. Both turn the event loop by hand while the pipeline runs, with a deadline on the
 * wait for a picture.
 */
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QVideoSink>
#include <functional>
#include <memory>

#include "services/calls/rtc_backend.h"
#include "services/calls/video_frame_slot.h"

// A test pattern through the call's picture sink into a QML VideoOutput,
// offscreen: the picture reaches the item as a video frame, not through QML.
namespace velaro::app::calls {
namespace VELARO_FILE_SCOPE {

bool pictureArrives(const std::function<bool()>& condition) {
  QDeadlineTimer deadline(10'000);
  // The condition is tested before the deadline, so one that already holds succeeds at once. After
  // ten seconds the wait gives up with false, so a picture that stays away fails the test and does
  // not hang it.
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  return true;
}

// videotestsrc (a red picture) ! 320x240 ! the slot's sink.
class RedPicture {
 public:
  explicit RedPicture(std::shared_ptr<VideoFrameSlot> slot) : pipeline_(gst_pipeline_new(nullptr)) {
    GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
    // Live makes the source follow the clock, about 24 pictures a second here, where it would
    // otherwise produce them as fast as they are taken.
    g_object_set(source, "is-live", TRUE, nullptr);
    gst_util_set_object_arg(G_OBJECT(source), "pattern", "red");
    GstElement* size = gst_element_factory_make("capsfilter", nullptr);
    GstCaps* caps = gst_caps_from_string("video/x-raw,format=I420,width=320,height=240,framerate=24/1");
    g_object_set(size, "caps", caps, nullptr);
    // The filter holds its own reference to the caps, so the one made here is given back.
    gst_caps_unref(caps);
    GstElement* sink = makeVideoSlotSink(std::move(slot));
    // The bin takes ownership of the three elements, so releasing the pipeline releases them too.
    gst_bin_add_many(GST_BIN(pipeline_), source, size, sink, nullptr);
    gst_element_link_many(source, size, sink, nullptr);
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  }
  ~RedPicture() {
    // GStreamer wants an element in the NULL state before its last reference goes; this also stops
    // the streaming threads.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
  }
  RedPicture(const RedPicture&) = delete;
  RedPicture& operator=(const RedPicture&) = delete;

 private:
  GstElement* pipeline_;
};

TEST(CallVideo, ATestPictureArrivesInAVideoOutputAsAVideoFrame) {
  ASSERT_TRUE(startRtcFacility());
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport QtMultimedia\nVideoOutput { width: 160; height: 120 }", QUrl());
  std::unique_ptr<QObject> output(component.create());
  ASSERT_TRUE(output) << component.errorString().toStdString();
  auto* sink = output->property("videoSink").value<QVideoSink*>();
  ASSERT_TRUE(sink);

  auto slot = std::make_shared<VideoFrameSlot>();
  slot->show(sink);
  RedPicture picture(slot);
  ASSERT_TRUE(pictureArrives([&] { return sink->videoFrame().isValid(); }));
  // The rectangle has the size of the picture, 320x240, not that of the item, 160x120.
  EXPECT_EQ(output->property("sourceRect").toRectF(), QRectF(0, 0, 320, 240)) << "the item knows the picture";
  const QImage shown = sink->videoFrame().toImage();
  ASSERT_EQ(shown.size(), QSize(320, 240));
  const QColor pixel = shown.pixelColor(160, 120);
  // Ranges, not exact values: the picture passes through I420, and the conversion to and from it
  // need not give back a pure red.
  EXPECT_GT(pixel.red(), 200);
  EXPECT_LT(pixel.green(), 60);
  EXPECT_LT(pixel.blue(), 60);

  // The screen goes away while pictures still come: they go nowhere.
  output.reset();
  // There is nothing left to compare. The loop gives pictures that are still under way time to
  // arrive at a slot whose sink is gone, and the test passes if that does no harm.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(CallVideo, WithoutASinkOrAfterItIsTakenBackNothingArrives) {
  ASSERT_TRUE(startRtcFacility());
  QVideoSink sink;
  int frames = 0;
  QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&frames] { ++frames; });
  auto slot = std::make_shared<VideoFrameSlot>();
  RedPicture picture(slot);
  slot->show(&sink);
  ASSERT_TRUE(pictureArrives([&] { return frames > 0; }));
  slot->show(nullptr);
  // Lets deliveries queued before the sink was taken back run out first, so that the count is read
  // from a settled state. A frame counted in the longer loop below would then be one that got
  // through without a sink.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  const int shown = frames;
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  EXPECT_EQ(frames, shown);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::calls
