/*
 * Records one clip at a time by running a GStreamer pipeline from the capture source into a file.
 * Streaming threads report through the bus handler, which notes errors, the first sound, the
 * playing state and the end in the shared Run under its lock. start and stop wait on the main
 * thread, where a repeating timer makes them look at those notes. close takes the pipeline down,
 * while a waiting coroutine keeps its own reference to the Run and can still read the result
 * afterwards.
 */
#include "gst_voice_recorder.h"

#include <gst/gst.h>

#include <functional>
#include <mutex>
#include <utility>

#include "l10n/localisation.h"
#include "runtime/errors.h"
#include "services/calls/capture_devices.h"
#include "services/calls/rtc_backend.h"

namespace velaro::app::voice {

MicrophoneUnavailable::MicrophoneUnavailable()
    : std::runtime_error(t(QStringLiteral("无法使用麦克风")).toStdString()) {}

RecordingSettings recordingSettings(bool wav) {
  if (wav)
    return {
        .encoder = RecordingSettings::Encoder::wav, .sampleRate = 48'000, .channels = 1, .bitRate = 128'000};
  return {
      .encoder = RecordingSettings::Encoder::aacLc, .sampleRate = 44'100, .channels = 1, .bitRate = 48'000};
}

// The lock guards the flags and the error, which the streaming threads write while the main thread
// reads them.
struct GstVoiceRecorder::Run {
  GstElement* pipeline = nullptr;
  QString path;
  Wakeup wakeup;

  std::mutex lock;
  bool playing = false;   // the pipeline reached its playing state
  bool sounding = false;  // the first sound reached the encoder
  bool ended = false;     // the end of the stream reached the file
  QString error;

  bool started() {
    const std::scoped_lock held(lock);
    // Playing and first sound may be reported in either order, so both are required. An error also
    // ends the wait, and start then tells the two apart through failure.
    return (playing && sounding) || !error.isEmpty();
  }
  bool finished() {
    const std::scoped_lock held(lock);
    return ended || !error.isEmpty();
  }
  QString failure() {
    const std::scoped_lock held(lock);
    return error;
  }
};

namespace {

constexpr const char* kSounding = "voice-sounding";
// How often the main thread looks at what the streaming threads reported.
constexpr qint64 kLookMs = 20;

using SharedRun = std::shared_ptr<GstVoiceRecorder::Run>;

// On a streaming thread (or the main one while it changes the state): notes
// what matters, which the main thread looks at while it waits; the bus is
// popped by no one.
GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data) {
  GstVoiceRecorder::Run& run = **static_cast<SharedRun*>(data);
  {
    const std::scoped_lock held(run.lock);
    switch (GST_MESSAGE_TYPE(message)) {
      case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        // The first error is kept; later ones do not replace it.
        if (run.error.isEmpty()) run.error = QString::fromUtf8(error ? error->message : "recording failed");
        if (error) g_error_free(error);
        break;
      }
      case GST_MESSAGE_EOS:
        run.ended = true;
        break;
      case GST_MESSAGE_APPLICATION:
        run.sounding = run.sounding || gst_message_has_name(message, kSounding);
        break;
      case GST_MESSAGE_STATE_CHANGED: {
        // Ending a pipeline still on its way there would wait on its own
        // streaming thread.
        GstState state = GST_STATE_NULL;
        gst_message_parse_state_changed(message, nullptr, &state, nullptr);
        // Every element reports its own state changes, so the source of the message must be the
        // pipeline itself.
        const bool pipeline = GST_MESSAGE_SRC(message) == GST_OBJECT(run.pipeline);
        run.playing = run.playing || (pipeline && state == GST_STATE_PLAYING);
        break;
      }
      default:
        break;
    }
  }
  // A sync handler that drops a message has to release it.
  gst_message_unref(message);
  return GST_BUS_DROP;
}

void dropRunRef(gpointer data) { delete static_cast<SharedRun*>(data); }

// The first buffer at the encoder: the microphone gives sound.
GstPadProbeReturn onFirstSound(GstPad* pad, GstPadProbeInfo*, gpointer) {
  // Runs on a streaming thread and posts a message, so this report takes the same locked path as
  // the others. Returning REMOVE makes it fire once.
  if (GstElement* element = gst_pad_get_parent_element(pad)) {
    gst_element_post_message(
        element, gst_message_new_application(GST_OBJECT(element), gst_structure_new_empty(kSounding)));
    gst_object_unref(element);
  }
  return GST_PAD_PROBE_REMOVE;
}

GstElement* aacEncoder(int bitRate) {
  // The first of the encoders the machine has.
  for (const char* name : {"voaacenc", "avenc_aac"}) {
    // The factory is looked up just to see whether the encoder is installed, so its reference is
    // released at once. On a machine with only avenc_aac, the first pass finds nothing and the
    // second returns that encoder.
    GstElementFactory* factory = gst_element_factory_find(name);
    if (!factory) continue;
    gst_object_unref(factory);
    GstElement* encoder = calls::makeRtcElement(name);
    g_object_set(encoder, "bitrate", bitRate, nullptr);
    return encoder;
  }
  throw StateError(QStringLiteral("no AAC encoder"));
}

// source ! audioconvert ! audioresample ! raw at the clip's rate ! encoder [! mp4mux] ! file
GstElement* recordingPipeline(GstElement* source, const QString& path, bool wav) {
  // Sinking the floating reference gives the caller one of its own, which close releases, or the
  // catch below when building fails.
  GstElement* pipeline = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr)));
  gst_bin_add(GST_BIN(pipeline), source);
  try {
    const RecordingSettings settings = recordingSettings(wav);
    GstElement* convert = calls::makeRtcElement("audioconvert");
    GstElement* resample = calls::makeRtcElement("audioresample");
    GstElement* raw = calls::makeRtcElement("capsfilter");
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, settings.sampleRate, "channels", G_TYPE_INT,
                                        settings.channels, nullptr);
    // WAV is fixed to 16-bit little-endian samples; for AAC the sample format is left to
    // negotiation with the encoder.
    if (wav) gst_caps_set_simple(caps, "format", G_TYPE_STRING, "S16LE", nullptr);
    g_object_set(raw, "caps", caps, nullptr);
    gst_caps_unref(caps);
    GstElement* encoder = wav ? calls::makeRtcElement("wavenc") : aacEncoder(settings.bitRate);
    GstElement* muxer = wav ? nullptr : calls::makeRtcElement("mp4mux");
    GstElement* file = calls::makeRtcElement("filesink");
    g_object_set(file, "location", path.toLocal8Bit().constData(), nullptr);
    gst_bin_add_many(GST_BIN(pipeline), convert, resample, raw, encoder, file, nullptr);
    if (muxer) gst_bin_add(GST_BIN(pipeline), muxer);
    // Elements must share a bin before they can be linked, hence the adding above. AAC goes
    // through the muxer, WAV directly to the file.
    const bool linked = gst_element_link_many(source, convert, resample, raw, encoder, nullptr) &&
                        (muxer ? gst_element_link_many(encoder, muxer, file, nullptr)
                               : gst_element_link(encoder, file));
    if (!linked) throw StateError(QStringLiteral("the recording's pipeline does not link"));
    GstPad* input = gst_element_get_static_pad(encoder, "sink");
    gst_pad_add_probe(input, GST_PAD_PROBE_TYPE_BUFFER, &onFirstSound, nullptr, nullptr);
    gst_object_unref(input);
  } catch (...) {
    gst_object_unref(pipeline);
    throw;
  }
  return pipeline;
}

}  // namespace

GstVoiceRecorder::GstVoiceRecorder(bool wav, Clock& clock) : wav_(wav), clock_(clock) {}

GstVoiceRecorder::~GstVoiceRecorder() { close(); }

QCoro::Task<bool> GstVoiceRecorder::hasPermission() { co_return true; }

QCoro::Task<void> GstVoiceRecorder::start(QString path) {
  close();
  if (!calls::startRtcFacility()) throw MicrophoneUnavailable();
  GstElement* source = calls::makeCaptureSource(QStringLiteral("audio"));
  if (!source) throw MicrophoneUnavailable();
  auto run = std::make_shared<Run>();
  run->path = path;
  run->pipeline = recordingPipeline(source, path, wav_);
  GstBus* bus = gst_element_get_bus(run->pipeline);
  // Installed before the state changes, so that no early message is missed. The handler owns a
  // heap-held reference to the Run, which forms a cycle through the pipeline's bus until close
  // removes the handler.
  gst_bus_set_sync_handler(bus, &onBusMessage, new SharedRun(run), &dropRunRef);
  gst_object_unref(bus);
  // Set before starting, so that close can take the pipeline down if that fails.
  run_ = run;
  if (gst_element_set_state(run->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    close();
    throw std::runtime_error("the microphone does not start");
  }
  // Named: GCC 12 destroys a lambda written inside co_await twice.
  const std::function<bool()> started = [run] { return run->started(); };
  // The streaming threads only set flags, so this timer wakes the wait every 20 ms, about 250
  // times within the 5000 ms limit.
  const Timer look = clock_.startRepeating(kLookMs, [run] { emit run->wakeup.woke(); });
  const bool answered = co_await waitFor(run->wakeup, clock_, kRecorderAnswerMs, started);
  const QString failure = run->failure();
  if (!answered || !failure.isEmpty()) {
    // Another start or a cancel may have run during the wait; a newer clip must not be closed
    // here.
    if (run_ == run) close();
    throw std::runtime_error(failure.isEmpty() ? "the microphone gave no sound" : failure.toStdString());
  }
}

QCoro::Task<std::optional<QString>> GstVoiceRecorder::stop() {
  if (!run_) co_return std::nullopt;
  const std::shared_ptr<Run> run = run_;
  // The end travels from the source through the encoder, which writes out
  // what it holds, to the file, which the muxer then completes.
  gst_element_send_event(run->pipeline, gst_event_new_eos());
  const std::function<bool()> finished = [run] { return run->finished(); };
  const Timer look = clock_.startRepeating(kLookMs, [run] { emit run->wakeup.woke(); });
  const bool ended = co_await waitFor(run->wakeup, clock_, kRecorderAnswerMs, finished);
  // Closed before the outcome is judged, so the microphone is released on the failing paths too.
  // The error is still readable because the local reference keeps the Run alive.
  if (run_ == run) close();
  const QString failure = run->failure();
  if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
  if (!ended) throw std::runtime_error("the recording did not end");
  co_return run->path;
}

// No end of stream is sent, so unlike after stop the muxer does not get to complete the file, and
// nothing here deletes it.
QCoro::Task<void> GstVoiceRecorder::cancel() {
  close();
  co_return;
}

void GstVoiceRecorder::dispose() { close(); }

void GstVoiceRecorder::close() {
  if (!run_) return;
  // Clearing run_ first makes repeated calls harmless.
  const std::shared_ptr<Run> run = std::exchange(run_, nullptr);
  // The pipeline must be in the NULL state before its last reference goes, and reaching it stops
  // the streaming threads. Removing the handler afterwards calls dropRunRef, which breaks the
  // reference cycle.
  gst_element_set_state(run->pipeline, GST_STATE_NULL);
  GstBus* bus = gst_element_get_bus(run->pipeline);
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  gst_object_unref(run->pipeline);
  run->pipeline = nullptr;
}

}  // namespace velaro::app::voice
