#include "services/calls/video_frame_slot.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <QCoreApplication>
#include <cstring>

#include "services/calls/mapped_picture.h"
#include "services/calls/rtc_backend.h"

namespace velaro::app::calls {

namespace {

// One copy, from the decoder's buffer into the frame Qt shows.
QVideoFrame videoFrameOf(GstSample* sample) {
  const MappedPicture picture(sample);
  if (!picture.valid()) return {};
  QVideoFrame frame(QVideoFrameFormat(QSize(picture.width(), picture.height()), QVideoFrameFormat::Format_RGBA8888));
  if (!frame.map(QVideoFrame::WriteOnly)) return {};
  const auto lineBytes = static_cast<std::size_t>(picture.width()) * 4;
  for (int line = 0; line < picture.height(); ++line) {
    std::memcpy(frame.bits(0) + line * frame.bytesPerLine(0), picture.line(line), lineBytes);
  }
  frame.unmap();
  return frame;
}

GstFlowReturn onSlotSample(GstAppSink* sink, gpointer data) {
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_OK;
  QVideoFrame frame = videoFrameOf(sample);
  gst_sample_unref(sample);
  if (frame.isValid()) static_cast<std::shared_ptr<VideoFrameSlot>*>(data)->get()->deliver(std::move(frame));
  return GST_FLOW_OK;
}

void dropSlotRef(gpointer data) { delete static_cast<std::shared_ptr<VideoFrameSlot>*>(data); }

// Nothing shown, nothing converted: the call pays for pictures only while a screen shows them.
GstPadProbeReturn dropUnshownPicture(GstPad*, GstPadProbeInfo*, gpointer data) {
  return static_cast<std::shared_ptr<VideoFrameSlot>*>(data)->get()->showing() ? GST_PAD_PROBE_OK
                                                                                : GST_PAD_PROBE_DROP;
}

}  // namespace

void VideoFrameSlot::show(QVideoSink* sink) {
  const QMutexLocker locked(&mutex_);
  sink_ = sink;
}

bool VideoFrameSlot::showing() {
  const QMutexLocker locked(&mutex_);
  return !sink_.isNull();
}

void VideoFrameSlot::deliver(QVideoFrame frame) {
  QPointer<QVideoSink> sink;
  {
    const QMutexLocker locked(&mutex_);
    sink = sink_;
  }
  if (!sink) return;
  // Sinks live on the main thread, which reads the guard: a sink destroyed
  // meanwhile gets nothing.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [sink, frame = std::move(frame)] {
        if (sink) sink->setVideoFrame(frame);
      },
      Qt::QueuedConnection);
}

GstElement* makeVideoSlotSink(std::shared_ptr<VideoFrameSlot> slot) {
  GstElement* bin = gst_bin_new(nullptr);
  GstElement* convert = makeRtcElement("videoconvert");
  GstElement* filter = makeRtcElement("capsfilter");
  GstCaps* rgba = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBA", nullptr);
  g_object_set(filter, "caps", rgba, nullptr);
  gst_caps_unref(rgba);
  GstElement* sink = makeRtcElement("appsink");
  // The latest picture only: a slow screen drops frames, never the call.
  // Neither prerolled nor timed: a sink without pictures (none shown) must
  // not hold the call's live pipeline back, and the jitter buffer paced them.
  g_object_set(sink, "max-buffers", 1, "drop", TRUE, "async", FALSE, "sync", FALSE, nullptr);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = onSlotSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::shared_ptr<VideoFrameSlot>(slot), dropSlotRef);
  gst_bin_add_many(GST_BIN(bin), convert, filter, sink, nullptr);
  gst_element_link_many(convert, filter, sink, nullptr);
  GstPad* in = gst_element_get_static_pad(convert, "sink");
  gst_pad_add_probe(in, GST_PAD_PROBE_TYPE_BUFFER, dropUnshownPicture, new std::shared_ptr<VideoFrameSlot>(slot),
                    dropSlotRef);
  gst_element_add_pad(bin, gst_ghost_pad_new("sink", in));
  gst_object_unref(in);
  return bin;
}

}  // namespace velaro::app::calls
