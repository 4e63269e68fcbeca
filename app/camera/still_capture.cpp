/*
 * Takes one still picture by running the camera track through a short GStreamer pipeline.
 * captureJpeg opens the device and hands the blocking part, grabJpeg, to a pool thread. There
 * onSample, called on the streaming thread, stores the encoded frame and posts a message that
 * wakes grabJpeg on the bus. Failures travel back as text in GrabResult and become a StateError at
 * the end of captureJpeg.
 */
#include "camera/still_capture.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <qcoro/qcorofuture.h>

#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <chrono>

#include "l10n/localisation.h"
#include "runtime/errors.h"

namespace velaro::app::camera {
namespace {

// Shared by onSample and grabJpeg. It lives on grabJpeg's stack, so the pipeline must have stopped
// before that function returns.
struct Grab {
  int settling = GstStillCapture::kSettlingFrames;
  QByteArray jpeg;
};

struct GrabResult {
  QByteArray jpeg;
  QString failure;
  bool noPicture = false;  // the camera sent nothing within the limit
};

// On the streaming thread: drops the settling frames, keeps the next one and
// tells the waiting thread through the bus. The bus orders the write before
// the read.
GstFlowReturn onSample(GstAppSink* sink, gpointer data) {
  auto* grab = static_cast<Grab*>(data);
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_EOS;
  // With eight settling frames, the ninth sample is the one kept.
  if (grab->settling > 0) {
    --grab->settling;
    gst_sample_unref(sample);
    return GST_FLOW_OK;
  }
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstMapInfo map;
  if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    // Copies the bytes, because the mapped memory is only valid until the unmap.
    grab->jpeg = QByteArray(reinterpret_cast<const char*>(map.data), static_cast<qsizetype>(map.size));
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  GstElement* element = GST_ELEMENT(sink);
  // Posted even when the buffer could not be mapped; the waiting thread then finds no bytes and
  // reports that at once instead of waiting for the limit.
  gst_element_post_message(element,
                           gst_message_new_application(GST_OBJECT(element), gst_structure_new_empty("still-taken")));
  // Refuses further frames, so the stored picture is not overwritten while the other thread reads
  // it.
  return GST_FLOW_EOS;
}

// Blocking: runs the source into the encoder until one picture, an error or
// the limit.
GrabResult grabJpeg(GstElement* source, std::chrono::milliseconds limit) {
  GstElement* pipeline = gst_pipeline_new(nullptr);
  GrabResult result;
  Grab grab;
  try {
    GstElement* encoder = calls::makeRtcElement("jpegenc");
    GstElement* sink = calls::makeRtcElement("appsink");
    // Without sync the sink passes frames on as they arrive instead of waiting for their
    // timestamps.
    g_object_set(sink, "sync", FALSE, "max-buffers", 1u, nullptr);
    gst_bin_add_many(GST_BIN(pipeline), source, encoder, sink, nullptr);
    if (!gst_element_link_many(source, encoder, sink, nullptr)) throw StateError(QStringLiteral("cannot link the encoder"));
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, &grab, nullptr);
    // A failed start skips the loop below and goes straight to the teardown.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
      result.failure = QStringLiteral("the camera does not start");
    }
    GstBus* bus = gst_element_get_bus(pipeline);
    // Fixed once, so messages that arrive on the way do not extend the total wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (result.failure.isEmpty() && result.jpeg.isEmpty()) {
      // Clamped at zero because the value is cast to the unsigned GstClockTime, where a negative
      // rest would turn into an enormous wait.
      const auto left =
          std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration{});
      GstMessage* message = gst_bus_timed_pop_filtered(
          bus, static_cast<GstClockTime>(std::chrono::duration_cast<std::chrono::nanoseconds>(left).count()),
          static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_EOS | GST_MESSAGE_APPLICATION));
      if (!message) {
        result.noPicture = true;
        break;
      }
      if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        result.failure = QString::fromUtf8(error ? error->message : "camera error");
        if (error) g_error_free(error);
      } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        result.failure = QStringLiteral("the camera gave no picture");
      } else if (grab.jpeg.isEmpty()) {
        result.failure = QStringLiteral("the picture could not be read");
      } else {
        result.jpeg = grab.jpeg;
      }
      gst_message_unref(message);
    }
    gst_object_unref(bus);
  } catch (const BindingsFailure& e) {
    result.failure = e.message();
  }
  // Going to NULL stops the streaming thread, which still holds a pointer to grab, and GStreamer
  // requires that state before the last reference is dropped.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return result;
}

}  // namespace

QCoro::Task<QByteArray> GstStillCapture::captureJpeg(QSize size) {
  GrabResult grabbed;
  try {
    const QJsonObject video{{QStringLiteral("width"), size.width()},
                            {QStringLiteral("height"), size.height()},
                            {QStringLiteral("frameRate"), 15}};
    QCoro::Task<calls::RtcStream> opening =
        devices_->getUserMedia({{QStringLiteral("audio"), false}, {QStringLiteral("video"), video}});
    calls::RtcStream stream = co_await std::move(opening);
    // Shared so that the worker's lambda holds the track too and keeps it alive for as long as
    // grabJpeg runs.
    std::shared_ptr<calls::RtcTrack> track(std::move(stream.video));
    // Thrown inside the try, so a stream without video ends in the same message as an absent
    // camera.
    if (!track)
      throw calls::CaptureUnavailable(calls::CaptureProblem::absent, QStringLiteral("no video device"));
    // grabJpeg can block for the whole picture limit, so it runs off the calling thread while the
    // coroutine is suspended.
    QFuture<GrabResult> grabbing =
        QtConcurrent::run([track, limit = pictureLimit_] { return grabJpeg(track->bin(), limit); });
    grabbed = co_await grabbing;
  } catch (const calls::CaptureUnavailable& unavailable) {
    // These problems have complete messages of their own; the handlers below only note a text,
    // which is wrapped into the general message after the try.
    throw StateError(unavailable.problem() == calls::CaptureProblem::absent
                         ? t(QStringLiteral("没有找到摄像头"))
                         : t(QStringLiteral("无法打开摄像头")));
  } catch (const BindingsFailure& e) {
    grabbed.failure = e.message();
  } catch (const std::exception& e) {
    grabbed.failure = QString::fromUtf8(e.what());
  }
  // The time limit comes back as a flag and gets its text here, so it passes through the same
  // throw as other failures.
  if (grabbed.noPicture) grabbed.failure = t(QStringLiteral("摄像头没有画面"));
  if (!grabbed.failure.isEmpty()) {
    throw StateError(t(QStringLiteral("摄像头无法拍照：{p0}"), {{QStringLiteral("p0"), grabbed.failure}}));
  }
  co_return grabbed.jpeg;
}

}  // namespace velaro::app::camera
