#include "services/calls/rtc_backend.h"

#include <gst/gst.h>
#include <openssl/crypto.h>

#include <mutex>

#include "runtime/errors.h"
#include "services/calls/capture_devices.h"
#include "services/calls/gst_vp8_payloader.h"

namespace velaro::app::calls {

GstElement* makeRtcElement(const char* factory) {
  GstElement* element = gst_element_factory_make(factory, nullptr);
  if (!element) throw StateError(QStringLiteral("GStreamer element missing: ") + QLatin1String(factory));
  return element;
}

namespace {

// OpenSSL frees its state at exit, while GStreamer's streaming threads, whose
// DTLS elements made per-thread state, may still run; one that ends after it
// loses that state. Asked before anything starts OpenSSL, so that it leaves
// its state to the end of the process instead.
[[maybe_unused]] const bool kOpenSslLeftToExit = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

// source ! conversions ! gate, ghosted as "src".
GstElement* captureBin(GstElement* source, const QString& kind, const QJsonObject& video) {
  GstElement* bin = gst_bin_new(nullptr);
  gst_bin_add(GST_BIN(bin), source);
  GstElement* last = source;
  const auto append = [&](GstElement* element) {
    gst_bin_add(GST_BIN(bin), element);
    gst_element_link(last, element);
    last = element;
  };
  if (kind == QLatin1String("audio")) {
    append(makeRtcElement("audioconvert"));
    append(makeRtcElement("audioresample"));
    GstElement* gate = makeRtcElement("volume");
    gst_object_set_name(GST_OBJECT(gate), "gate");
    append(gate);
  } else {
    append(makeRtcElement("videoconvert"));
    append(makeRtcElement("videoscale"));
    append(makeRtcElement("videorate"));
    GstElement* caps = makeRtcElement("capsfilter");
    GstCaps* wanted = gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, video.value("width").toInt(640),
                                          "height", G_TYPE_INT, video.value("height").toInt(480), "framerate",
                                          GST_TYPE_FRACTION, video.value("frameRate").toInt(24), 1, nullptr);
    g_object_set(caps, "caps", wanted, nullptr);
    gst_caps_unref(wanted);
    append(caps);
    GstElement* gate = makeRtcElement("valve");
    gst_object_set_name(GST_OBJECT(gate), "gate");
    append(gate);
  }
  GstPad* out = gst_element_get_static_pad(last, "src");
  gst_element_add_pad(bin, gst_ghost_pad_new("src", out));
  gst_object_unref(out);
  return bin;
}

}  // namespace

bool startRtcFacility() {
  static const bool started = [] {
    if (!gst_init_check(nullptr, nullptr, nullptr)) return false;
    registerVp8FramePayloader();
    return true;
  }();
  return started;
}

// Shared with the source's pad probe, which may outlive the track.
struct RtcTrack::End {
  std::mutex lock;
  bool reached = false;
  std::function<void()> tell;
};

namespace {

using TrackEnd = std::shared_ptr<RtcTrack::End>;

// A source that fails mid-stream (a device error, an unplugged camera)
// posts its error and ends its stream, as does one that stops. Where the
// end is watched it is kept from the encoders and webrtcbin, which would
// end the call's media with it.
GstPadProbeReturn captureEndProbe(GstPad*, GstPadProbeInfo* info, gpointer data) {
  if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_EOS) return GST_PAD_PROBE_OK;
  const TrackEnd& end = *static_cast<TrackEnd*>(data);
  std::function<void()> tell;
  bool watched = false;
  {
    const std::scoped_lock hold(end->lock);
    watched = static_cast<bool>(end->tell);
    if (!end->reached) tell = end->tell;
    end->reached = true;
  }
  if (tell) tell();
  return watched ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

}  // namespace

RtcTrack::RtcTrack(QString kind, GstElement* bin, GstElement* source)
    : kind_(std::move(kind)), bin_(GST_ELEMENT(gst_object_ref_sink(bin))), end_(std::make_shared<End>()) {
  GstPad* out = gst_element_get_static_pad(source, "src");
  if (!out) return;
  gst_pad_add_probe(out, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, captureEndProbe, new TrackEnd(end_),
                    [](gpointer held) { delete static_cast<TrackEnd*>(held); });
  gst_object_unref(out);
}

bool RtcTrack::ended() const {
  const std::scoped_lock hold(end_->lock);
  return end_->reached;
}

void RtcTrack::onEnded(std::function<void()> ended) {
  std::unique_lock hold(end_->lock);
  end_->tell = ended;
  if (!end_->reached || !ended) return;
  hold.unlock();
  ended();
}

RtcTrack::~RtcTrack() {
  stop();
  gst_object_unref(bin_);
}

void RtcTrack::setEnabled(bool enabled) {
  enabled_ = enabled;
  GstElement* gate = gst_bin_get_by_name(GST_BIN(bin_), "gate");
  if (!gate) return;
  if (kind_ == QLatin1String("audio")) {
    g_object_set(gate, "mute", enabled ? FALSE : TRUE, nullptr);
  } else {
    g_object_set(gate, "drop", enabled ? FALSE : TRUE, nullptr);
  }
  gst_object_unref(gate);
}

void RtcTrack::stop() {
  gst_element_set_locked_state(bin_, TRUE);
  gst_element_set_state(bin_, GST_STATE_NULL);
}

QCoro::Task<RtcStream> RtcBackend::getUserMedia(QJsonObject constraints) {
  if (!startRtcFacility()) throw StateError(QStringLiteral("GStreamer unavailable"));
  RtcStream stream;
  for (const QString& kind : {QStringLiteral("audio"), QStringLiteral("video")}) {
    const QJsonValue wanted = constraints.value(kind);
    if (wanted.isBool() && !wanted.toBool()) continue;
    GstElement* source = makeSource(kind);
    if (!source)
      throw CaptureUnavailable(CaptureProblem::absent,
                               QStringLiteral("no ") + kind + QStringLiteral(" device"));
    // Opening the device is what fails when it is busy, broken or gone.
    gst_object_ref_sink(source);
    const bool starts = gst_element_set_state(source, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(source, GST_STATE_NULL);
    if (!starts) {
      gst_object_unref(source);
      throw CaptureUnavailable(CaptureProblem::failed,
                               QStringLiteral("the ") + kind + QStringLiteral(" device does not start"));
    }
    auto track = std::make_unique<RtcTrack>(kind, captureBin(source, kind, wanted.toObject()), source);
    gst_object_unref(source);
    (kind == QLatin1String("audio") ? stream.audio : stream.video) = std::move(track);
  }
  co_return stream;
}

GstElement* DeviceRtcBackend::makeSource(const QString& kind) { return makeCaptureSource(kind); }

GstElement* DeviceRtcBackend::makeAudioOutput() { return makeRtcElement("autoaudiosink"); }

}  // namespace velaro::app::calls
