/*
 * Decodes an audio file to 16 kHz PCM with a GStreamer pipeline. The calling thread starts the
 * pipeline and blocks on its bus, while a streaming thread appends the decoded samples to a buffer
 * on the caller's stack. The buffer is read only once the pipeline has been shut down, which is
 * what makes sharing it without a lock work.
 */
#include "platform/speech_audio.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <memory>
#include <mutex>

namespace velaro::host {
namespace {

// A clip far longer than any voice message is no reason to wait for ever.
constexpr GstClockTime kDecodeLimit = 120 * GST_SECOND;

struct PipelineDeleter {
  // An element must be back in the NULL state before its last reference goes; the state change
  // also ends the streaming threads.
  void operator()(GstElement* pipeline) const {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
};
using Pipeline = std::unique_ptr<GstElement, PipelineDeleter>;

// Initialises GStreamer once, even with several threads arriving together; a failure is remembered
// and not retried.
bool gstreamerReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = gst_init_check(nullptr, nullptr, nullptr); });
  return ready;
}

// filesrc ! decodebin ! audioconvert ! audioresample ! S16LE 16 kHz ! appsink
Pipeline decodingPipeline(const QString& path) {
  GError* error = nullptr;
  const QString caps =
      QStringLiteral("audio/x-raw,format=S16LE,layout=interleaved,rate=%1").arg(kSpeechSampleRate);
  const QByteArray description =
      QStringLiteral(
          "filesrc name=file ! decodebin ! audioconvert ! audioresample ! %1 ! appsink name=out sync=false")
          .arg(caps)
          .toUtf8();
  GstElement* made = gst_parse_launch(description.constData(), &error);
  if (error) {
    g_error_free(error);
    // The parser can return a partly built pipeline together with an error.
    if (made) gst_object_unref(made);
    return nullptr;
  }
  Pipeline pipeline(made);
  GstElement* file = gst_bin_get_by_name(GST_BIN(made), "file");
  // Set as a property, not written into the description, so spaces or quotes in the path need no
  // escaping.
  g_object_set(file, "location", path.toLocal8Bit().constData(), nullptr);
  gst_object_unref(file);
  return pipeline;
}

// Runs on the streaming thread, before the end of the stream reaches the
// bus: appends the sample's bytes and takes the channel count of its caps.
GstFlowReturn takeSample(GstAppSink* sink, gpointer into) {
  auto& pcm = *static_cast<PcmBuffer*>(into);
  // The pulled sample belongs to this function and is released at its end.
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_ERROR;
  if (const GstCaps* caps = gst_sample_get_caps(sample)) {
    gint channels = 0;
    gst_structure_get_int(gst_caps_get_structure(caps, 0), "channels", &channels);
    pcm.channels = static_cast<quint32>(channels);
  }
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstMapInfo map;
  if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    pcm.samples.append(reinterpret_cast<const char*>(map.data), static_cast<qsizetype>(map.size));
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

}  // namespace

std::optional<PcmBuffer> decodeSpeechAudio(const QString& path) {
  if (!gstreamerReady()) return std::nullopt;
  Pipeline pipeline = decodingPipeline(path);
  if (!pipeline) return std::nullopt;
  // Zero channels means that no sample has arrived yet; the callback fills in the number.
  PcmBuffer pcm{{}, kSpeechSampleRate, 0};
  GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline.get()), "out");
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = &takeSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(out), &callbacks, &pcm, nullptr);
  gst_object_unref(out);

  bool ended = false;
  if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
    GstBus* bus = gst_element_get_bus(pipeline.get());
    // Waits for the end or an error, whichever comes first; null after the limit counts as
    // failure. As the sink ignores the clock, the limit applies to decoding time, not to the
    // clip's length.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, kDecodeLimit, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    gst_object_unref(bus);
    ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) gst_message_unref(message);
  }
  // Stopped before its samples are read: no callback runs any more.
  pipeline.reset();
  // At least one whole frame is required: 2 bytes for mono, 4 for stereo.
  if (!ended || pcm.channels == 0 || pcm.samples.size() < 2 * static_cast<qsizetype>(pcm.channels)) {
    return std::nullopt;
  }
  return pcm;
}

}  // namespace velaro::host
