/*
 * Runs the camera through a GStreamer pipeline that feeds both a preview and a stream of grey
 * pictures for QR reading. Streaming threads put pictures and break-offs into a FrameHandOver,
 * which passes them to the main thread, where the source emits frame and failed. open builds the
 * pipeline and starts it on a worker thread; close may come at any point in between. Whichever of
 * the two is last to need the pipeline stops it.
 */
#include "qr_reading/gst_qr_frame_source.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <qcoro/qcorofuture.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <cstring>
#include <utility>

#include "qr_reading/live_qr_scanner.h"
#include "qr_reading/qr_picture_decoder.h"
#include "runtime/log.h"
#include "services/calls/capture_devices.h"
#include "services/calls/mapped_picture.h"

namespace velaro::app {

// What the streaming threads hand to the main thread: the newest picture,
// replacing one not taken yet, and a break-off. Nothing arrives once the
// source disowned it.
class FrameHandOver : public std::enable_shared_from_this<FrameHandOver> {
 public:
  // Shared by the source, the pipeline's callbacks and queued events, so it can outlive the
  // source; disown is what cuts the link.
  explicit FrameHandOver(GstQrFrameSource* source) : source_(source) {}

  // Streaming threads.
  void put(QImage picture) {
    {
      const QMutexLocker locked(&mutex_);
      if (disowned_) return;
      waiting_ = std::move(picture);
      // At most one event is queued at a time. Three pictures arriving before the main thread gets
      // to it cost one event, which delivers the third.
      if (std::exchange(posted_, true)) return;
    }
    post();
  }
  void breakOff() {
    {
      const QMutexLocker locked(&mutex_);
      if (disowned_) return;
      // Kept apart from the picture, so a break-off does not displace one still waiting.
      broken_ = true;
      if (std::exchange(posted_, true)) return;
    }
    post();
  }

  // Main thread.
  void disown() {
    const QMutexLocker locked(&mutex_);
    disowned_ = true;
  }

 private:
  // Called after the mutex is released. The event holds a shared reference, which keeps this
  // object alive until handOver has run.
  void post() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self = shared_from_this()] { self->handOver(); }, Qt::QueuedConnection);
  }
  bool take(QImage& picture, bool& broken) {
    const QMutexLocker locked(&mutex_);
    // Cleared under the same lock that empties the picture: a put after this posts a new event,
    // one before it is included here.
    posted_ = false;
    picture = std::exchange(waiting_, QImage());
    broken = std::exchange(broken_, false);
    return !disowned_;
  }
  bool owned() {
    const QMutexLocker locked(&mutex_);
    return !disowned_;
  }
  void handOver() {
    QImage picture;
    bool broken = false;
    // An event queued before disown still arrives, but ends here without a signal.
    if (!take(picture, broken) || !source_) return;
    if (!picture.isNull()) emit source_->frame(picture);
    // The picture's receiver may have closed the source.
    if (broken && source_ && owned()) emit source_->failed();
  }

  // Guards the four fields below it, which streaming threads and the main thread share.
  QMutex mutex_;
  QImage waiting_;
  bool posted_ = false;
  bool broken_ = false;
  bool disowned_ = false;
  // Read on the main thread only.
  QPointer<GstQrFrameSource> source_;
};

namespace {

QImage greyPicture(GstSample* sample) {
  const calls::MappedPicture mapped(sample);
  // A sample that cannot be mapped gives a null picture, which onGreySample drops.
  if (!mapped.valid()) return {};
  QImage picture(mapped.width(), mapped.height(), QImage::Format_Grayscale8);
  for (int line = 0; line < mapped.height(); ++line) {
    // Copied line by line because QImage pads its lines to a multiple of 4 bytes: a width of 642
    // takes 644. The copy also lets the picture outlive the sample.
    std::memcpy(picture.scanLine(line), mapped.line(line), static_cast<std::size_t>(mapped.width()));
  }
  return picture;
}

using SharedHandOver = std::shared_ptr<FrameHandOver>;

// The callback data is a heap-allocated shared pointer, one per callback, which dropHandOverRef
// deletes when GStreamer lets go of the callback.
FrameHandOver& handOverOf(gpointer data) { return **static_cast<SharedHandOver*>(data); }
void dropHandOverRef(gpointer data) { delete static_cast<SharedHandOver*>(data); }

GstFlowReturn onGreySample(GstAppSink* sink, gpointer data) {
  GstSample* sample = gst_app_sink_pull_sample(sink);
  // No sample comes at the end of the stream or while stopping. OK is returned in every case, so
  // one unusable picture does not stop the camera.
  if (!sample) return GST_FLOW_OK;
  QImage picture = greyPicture(sample);
  gst_sample_unref(sample);
  if (!picture.isNull()) handOverOf(data).put(std::move(picture));
  return GST_FLOW_OK;
}

// Nobody pops this bus: every message is dropped here, errors reported.
GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data) {
  // Runs on the thread that posts the message, so it only sets a flag through breakOff. The end of
  // the stream counts as a break-off like an error.
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR || GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
    handOverOf(data).breakOff();
  }
  // With GST_BUS_DROP the handler has to release the message itself.
  gst_message_unref(message);
  return GST_BUS_DROP;
}

GstElement* leakyQueue() {
  GstElement* queue = calls::makeRtcElement("queue");
  // Neither branch holds the camera back: old pictures are dropped.
  g_object_set(queue, "leaky", 2, "max-size-buffers", 2u, nullptr);
  return queue;
}

// camera ! tee ! queue ! preview
//             ! queue ! videoconvert ! GRAY8 ! appsink
GstElement* scannerPipeline(GstElement* camera, std::shared_ptr<calls::VideoFrameSlot> preview,
                            const SharedHandOver& handOver) {
  // Turns the floating reference into an owned one, which the catch block releases on failure and
  // the caller receives on success.
  GstElement* pipeline = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr)));
  try {
    GstElement* tee = calls::makeRtcElement("tee");
    GstElement* toPreview = leakyQueue();
    GstElement* previewSink = calls::makeVideoSlotSink(std::move(preview));
    GstElement* toScanner = leakyQueue();
    GstElement* convert = calls::makeRtcElement("videoconvert");
    GstElement* grey = calls::makeRtcElement("capsfilter");
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "GRAY8", nullptr);
    g_object_set(grey, "caps", caps, nullptr);
    gst_caps_unref(caps);
    GstElement* scannerSink = calls::makeRtcElement("appsink");
    // Keeps only the newest picture, hands it over without waiting for the clock, and lets the
    // state change finish without a first picture.
    g_object_set(scannerSink, "max-buffers", 1u, "drop", TRUE, "sync", FALSE, "async", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &onGreySample;
    gst_app_sink_set_callbacks(GST_APP_SINK(scannerSink), &callbacks, new SharedHandOver(handOver), &dropHandOverRef);
    gst_bin_add_many(GST_BIN(pipeline), camera, tee, toPreview, previewSink, toScanner, convert, grey, scannerSink,
                     nullptr);
    // The elements must already be in the pipeline to be linked. Linking from tee twice makes it
    // give out one pad for each branch.
    if (!gst_element_link_many(camera, tee, toPreview, previewSink, nullptr) ||
        !gst_element_link_many(tee, toScanner, convert, grey, scannerSink, nullptr)) {
      throw StateError(QStringLiteral("the scanner's pipeline does not link"));
    }
  } catch (...) {
    gst_object_unref(pipeline);
    throw;
  }
  GstBus* bus = gst_element_get_bus(pipeline);
  // In place before the pipeline is started, so errors from starting it are reported too.
  gst_bus_set_sync_handler(bus, &onBusMessage, new SharedHandOver(handOver), &dropHandOverRef);
  gst_object_unref(bus);
  return pipeline;
}

}  // namespace

GstQrFrameSource::GstQrFrameSource(std::shared_ptr<calls::RtcBackend> devices, QObject* parent)
    : QrFrameSource(parent), devices_(std::move(devices)) {}

GstQrFrameSource::~GstQrFrameSource() { close(); }

QCoro::Task<bool> GstQrFrameSource::present() {
  // Probes on a worker thread and captures nothing of the source, which may go away meanwhile.
  QFuture<bool> probing = QtConcurrent::run([] { return calls::captureDevicePresent("Video/Source"); });
  co_return co_await probing;
}

QCoro::Task<bool> GstQrFrameSource::open() {
  const QPointer<GstQrFrameSource> self(this);
  GstElement* pipeline = nullptr;
  std::shared_ptr<calls::RtcTrack> camera;
  try {
    const QJsonObject video{{QStringLiteral("width"), kFrameSize.width()},
                            {QStringLiteral("height"), kFrameSize.height()},
                            {QStringLiteral("frameRate"), kFrameRate}};
    QCoro::Task<calls::RtcStream> opening =
        devices_->getUserMedia({{QStringLiteral("audio"), false}, {QStringLiteral("video"), video}});
    calls::RtcStream stream = co_await std::move(opening);
    // The source may have been destroyed during the wait, so members are used only after this
    // check.
    if (!self || !stream.video) co_return false;
    camera = std::move(stream.video);
    // Created before the pipeline, whose callbacks each take a reference to it.
    handOver_ = std::make_shared<FrameHandOver>(this);
    pipeline = scannerPipeline(camera->bin(), preview_, handOver_);
  } catch (const std::exception& e) {
    relayLog(QStringLiteral("QR camera not opened: ") + logErr(e));
    co_return false;
  }
  camera_ = camera;
  // A second reference, for the member. close can then release it while the worker thread is still
  // using the pipeline through this coroutine's own.
  pipeline_ = GST_ELEMENT(gst_object_ref(pipeline));
  opening_ = true;
  // Opening the device may block.
  QFuture<bool> starting = QtConcurrent::run(
      [pipeline] { return gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE; });
  const bool started = co_await starting;
  // Closed meanwhile: this frame holds the last references.
  const bool kept = self && pipeline_ == pipeline;
  // Must come before the close() below, which stops the pipeline only when it is not opening.
  if (self) opening_ = false;
  // close left the stopping to this coroutine. It comes before the unref, because an element has
  // to be in the NULL state when it is freed.
  if (!kept) gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  if (!kept) co_return false;
  // A failed start is taken down through close, which also drops the member's reference and the
  // camera.
  if (!started) close();
  co_return started;
}

void GstQrFrameSource::close() {
  // Comes first, so pictures that still arrive while the pipeline stops, or are already queued,
  // are not emitted.
  if (handOver_) handOver_->disown();
  handOver_.reset();
  // Makes a repeated close, such as the destructor's after an explicit one, do nothing more.
  if (!pipeline_) return;
  // While it opens, the opening puts the pipeline down afterwards.
  if (!opening_) gst_element_set_state(pipeline_, GST_STATE_NULL);
  gst_object_unref(pipeline_);
  pipeline_ = nullptr;
  camera_.reset();
}

// Puts the camera source and the decoder together into one scanner. The source merely keeps the
// devices at this point and asks them for a camera in open.
std::unique_ptr<QrCameraScanner> machineQrScanner(Clock& clock) {
  auto devices = std::make_shared<calls::DeviceRtcBackend>(&calls::desktopMicPermission);
  return std::make_unique<LiveQrScanner>(std::make_unique<GstQrFrameSource>(std::move(devices)),
                                         std::make_unique<ZxingFrameDecoder>(), clock);
}

}  // namespace velaro::app
