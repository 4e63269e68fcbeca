#include "services/calls/webrtc_peer.h"

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QMetaObject>
#include <QUrl>

#include "runtime/errors.h"
#include "runtime/log.h"
#include "services/calls/call_media.h"
#include "services/calls/rtc_backend.h"
#include "services/calls/video_frame_slot.h"

namespace velaro::app::calls {

void WebRtcDescriptionFree::operator()(GstWebRTCSessionDescription* description) const {
  gst_webrtc_session_description_free(description);
}

void postToMainThread(std::function<void()> work) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

WebRtcReply::~WebRtcReply() {
  if (reply) gst_structure_free(reply);
}

namespace {

struct WebRtcPromiseBox {
  std::coroutine_handle<> waiting;
  std::shared_ptr<WebRtcReply> result;
};

}  // namespace

void WebRtcPromise::await_suspend(std::coroutine_handle<> waiting) {
  auto* box = new WebRtcPromiseBox{waiting, result_};
  GstPromise* promise = gst_promise_new_with_change_func(
      [](GstPromise* done, gpointer data) {
        auto* reply = static_cast<WebRtcPromiseBox*>(data);
        const GstStructure* answer = gst_promise_get_reply(done);
        if (answer) reply->result->reply = gst_structure_copy(answer);
        const std::coroutine_handle<> resume = reply->waiting;
        postToMainThread([resume] { resume.resume(); });
      },
      box, [](gpointer data) { delete static_cast<WebRtcPromiseBox*>(data); });
  send_(promise);
  gst_promise_unref(promise);
}

void failOnWebRtcError(const WebRtcReply& reply, const char* step) {
  GError* error = nullptr;
  if (reply.reply && gst_structure_has_field(reply.reply, "error")) {
    gst_structure_get(reply.reply, "error", G_TYPE_ERROR, &error, nullptr);
  }
  if (!error) return;
  const QString text = QLatin1String(step) + QStringLiteral(": ") + QString::fromUtf8(error->message);
  g_error_free(error);
  throw StateError(text);
}

WebRtcDescription webRtcDescription(int sdpType, const QString& sdp) {
  GstSDPMessage* message = nullptr;
  gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message);
  return WebRtcDescription(gst_webrtc_session_description_new(static_cast<GstWebRTCSDPType>(sdpType), message));
}

WebRtcDescription webRtcReplyDescription(const WebRtcReply& reply, const char* field) {
  GstWebRTCSessionDescription* description = nullptr;
  if (reply.reply) gst_structure_get(reply.reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
  if (!description) throw StateError(QStringLiteral("no ") + QLatin1String(field));
  return WebRtcDescription(description);
}

QString webRtcSdpText(const GstWebRTCSessionDescription& description) {
  gchar* text = gst_sdp_message_as_text(description.sdp);
  QString sdp = QString::fromUtf8(text);
  g_free(text);
  return sdp;
}

QString webRtcLocalSdp(GstElement* webrtc, const WebRtcDescription& created) {
  GstWebRTCSessionDescription* reading = nullptr;
  g_object_get(webrtc, "local-description", &reading, nullptr);
  const WebRtcDescription current(reading);
  return webRtcSdpText(current ? *current : *created);
}

QCoro::Task<void> setWebRtcRemote(GstElement* webrtc, int sdpType, QString sdp) {
  const WebRtcDescription description = webRtcDescription(sdpType, sdp);
  WebRtcPromise setting([webrtc, &description](GstPromise* promise) {
    g_signal_emit_by_name(webrtc, "set-remote-description", description.get(), promise);
  });
  const auto reply = co_await setting;
  failOnWebRtcError(*reply, "remote description");
}

QCoro::Task<void> setWebRtcRemoteThenCandidates(GstElement* webrtc, int sdpType, QString sdp) {
  QStringList kept;
  QList<std::pair<int, QString>> candidates;
  int section = -1;
  for (const QString& line : sdp.split(QStringLiteral("\r\n"))) {
    if (line.startsWith(QLatin1String("m="))) ++section;
    if (line.startsWith(QLatin1String("a=candidate:")) && section >= 0) {
      candidates.append({section, line.mid(2)});
    } else if (!line.startsWith(QLatin1String("a=end-of-candidates"))) {
      kept.append(line);
    }
  }
  QCoro::Task<void> setting = setWebRtcRemote(webrtc, sdpType, kept.join(QStringLiteral("\r\n")));
  co_await std::move(setting);
  for (const auto& [index, candidate] : candidates) {
    g_signal_emit_by_name(webrtc, "add-ice-candidate", static_cast<guint>(index), candidate.toUtf8().constData());
  }
}

QCoro::Task<WebRtcDescription> createWebRtcLocal(GstElement* webrtc, const char* signal, const char* step,
                                                 const char* field) {
  WebRtcPromise creating(
      [webrtc, signal](GstPromise* promise) { g_signal_emit_by_name(webrtc, signal, nullptr, promise); });
  const auto reply = co_await creating;
  failOnWebRtcError(*reply, step);
  co_return webRtcReplyDescription(*reply, field);
}

QCoro::Task<void> setWebRtcLocal(GstElement* webrtc, const WebRtcDescription& description) {
  WebRtcPromise setting([webrtc, &description](GstPromise* promise) {
    g_signal_emit_by_name(webrtc, "set-local-description", description.get(), promise);
  });
  const auto reply = co_await setting;
  failOnWebRtcError(*reply, "local description");
}

// Its parser loses the host over "?transport=udp", UDP being its default
// anyway.
QString webRtcTurnUri(QString url, const IceServer& server) {
  url.remove(QLatin1String("?transport=udp"));
  const qsizetype colon = url.indexOf(QLatin1Char(':'));
  QString userInfo;
  if (server.username) {
    userInfo = QString::fromLatin1(QUrl::toPercentEncoding(*server.username)) + QLatin1Char(':') +
               QString::fromLatin1(QUrl::toPercentEncoding(server.credential.value_or(QString()))) +
               QLatin1Char('@');
  }
  return url.left(colon) + QStringLiteral("://") + userInfo + url.mid(colon + 1);
}

bool isTurnUrl(const QString& url) {
  return url.startsWith(QLatin1String("turn:")) || url.startsWith(QLatin1String("turns:"));
}

std::optional<MediaState> mediaStateOf(int connectionState) {
  switch (connectionState) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return MediaState::connecting;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return MediaState::connected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return MediaState::disconnected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return MediaState::failed;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return MediaState::closed;
    default: return std::nullopt;
  }
}

QJsonObject microphoneConstraints() {
  const QString yes = QStringLiteral("true");
  return {{"audio",
           QJsonObject{{"mandatory", QJsonObject{{"googEchoCancellation", yes},
                                                 {"googNoiseSuppression", yes},
                                                 {"googAutoGainControl", yes},
                                                 {"googHighpassFilter", yes}}},
                       {"optional", QJsonArray{QJsonObject{{"echoCancellation", yes}},
                                               QJsonObject{{"noiseSuppression", yes}},
                                               QJsonObject{{"autoGainControl", yes}}}}}},
          {"video", false}};
}

QCoro::Task<CallMicrophone> openCallMicrophone(RtcBackend& backend, const char* logPrefix) {
  CallMicrophone microphone;
  try {
    QCoro::Task<RtcStream> opening = backend.getUserMedia(microphoneConstraints());
    microphone.stream = co_await std::move(opening);
  } catch (const CaptureUnavailable& unavailable) {
    relayLog(QLatin1String(logPrefix) + QStringLiteral(" microphone unavailable: ") + unavailable.message());
    microphone.problem = unavailable.problem();
    co_return microphone;
  } catch (...) {
    relayLog(QLatin1String(logPrefix) + QStringLiteral(" getUserMedia failed: ") + logType(std::current_exception()));
    throw CallMediaException(QStringLiteral("无法使用麦克风"));
  }
  if (!microphone.stream.audio) throw CallMediaException(QStringLiteral("无法使用麦克风"));
  co_return microphone;
}

std::optional<CaptureProblem> callMicrophoneProblem(const RtcStream& microphone,
                                                    std::optional<CaptureProblem> atOpening) {
  if (microphone.audio && microphone.audio->ended()) return CaptureProblem::failed;
  return atOpening;
}

bool cameraCapturing(const RtcStream& camera) { return camera.video && !camera.video->ended(); }

void watchCaptureEnds(const RtcStream& stream, const std::function<void()>& onMainThread) {
  for (RtcTrack* track : {stream.audio.get(), stream.video.get()}) {
    if (track) track->onEnded([onMainThread] { postToMainThread(onMainThread); });
  }
}

QJsonObject cameraConstraints() {
  return {{"audio", false},
          {"video", QJsonObject{{"facingMode", "user"}, {"width", 640}, {"height", 480}, {"frameRate", 24}}}};
}

int transformWebRtcFrame(GstPadProbeInfo* info, const std::shared_ptr<FrameCryptor>& cryptor) {
  if (!cryptor) return GST_PAD_PROBE_DROP;
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return GST_PAD_PROBE_DROP;
  const std::optional<QByteArray> frame =
      cryptor->transform(QByteArrayView(reinterpret_cast<const char*>(map.data), static_cast<qsizetype>(map.size)));
  gst_buffer_unmap(buffer, &map);
  if (!frame) return GST_PAD_PROBE_DROP;
  GstBuffer* out = gst_buffer_new_memdup(frame->constData(), static_cast<gsize>(frame->size()));
  gst_buffer_copy_into(out, buffer, GST_BUFFER_COPY_METADATA, 0, static_cast<gsize>(-1));
  gst_buffer_unref(buffer);
  GST_PAD_PROBE_INFO_DATA(info) = out;
  return GST_PAD_PROBE_OK;
}

GstElement* linkWebRtcEncoder(GstElement* pipeline, GstElement* webrtc, GstElement* feed, bool video) {
  GstElement* encoder = nullptr;
  GstElement* payloader = nullptr;
  GstCaps* caps = nullptr;
  if (video) {
    encoder = makeRtcElement("vp8enc");
    // 800 kbit/s; the capture caps give the 24 frames per second.
    // Real-time speed: the slowest setting alone takes most of a core.
    g_object_set(encoder, "target-bitrate", 800'000, "deadline", G_GINT64_CONSTANT(1), "cpu-used", 8,
                 "keyframe-max-dist", 240, "error-resilient", 1, nullptr);
    payloader = makeRtcElement("sorvanivp8pay");
    // Keyframe requests (PLI) are asked for, so that a new or lossy receiver
    // need not wait for the next periodic key frame.
    caps = gst_caps_from_string(
        "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000,rtcp-fb-nack-pli=true");
  } else {
    encoder = makeRtcElement("opusenc");
    payloader = makeRtcElement("rtpopuspay");
    caps = gst_caps_from_string("application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000");
  }
  g_object_set(payloader, "pt", video ? 96 : 111, nullptr);
  GstElement* filter = makeRtcElement("capsfilter");
  g_object_set(filter, "caps", caps, nullptr);
  gst_caps_unref(caps);
  gst_bin_add_many(GST_BIN(pipeline), encoder, payloader, filter, nullptr);
  gst_element_link_many(feed, encoder, payloader, filter, nullptr);
  GstPad* out = gst_element_get_static_pad(filter, "src");
  GstPad* in = gst_element_request_pad_simple(webrtc, "sink_%u");
  gst_pad_link(out, in);
  gst_object_unref(out);
  gst_object_unref(in);
  for (GstElement* element : {filter, payloader, encoder}) gst_element_sync_state_with_parent(element);
  return encoder;
}

GstElement* splitWebRtcPreview(GstElement* pipeline, GstElement* camera, std::shared_ptr<VideoFrameSlot> own) {
  GstElement* tee = makeRtcElement("tee");
  GstElement* toEncoder = makeRtcElement("queue");
  GstElement* toPreview = makeRtcElement("queue");
  // The preview never holds the call back: its queue drops old pictures.
  g_object_set(toPreview, "leaky", 2, "max-size-buffers", 2, nullptr);
  GstElement* preview = makeVideoSlotSink(std::move(own));
  gst_bin_add_many(GST_BIN(pipeline), tee, toEncoder, toPreview, preview, nullptr);
  gst_element_link_many(camera, tee, toEncoder, nullptr);
  gst_element_link_many(tee, toPreview, preview, nullptr);
  for (GstElement* element : {preview, toPreview, toEncoder, tee}) gst_element_sync_state_with_parent(element);
  return toEncoder;
}

void addReceiveOnlyLine(GstElement* webrtc, const char* caps) {
  GstCaps* wanted = gst_caps_from_string(caps);
  GstWebRTCRTPTransceiver* transceiver = nullptr;
  g_signal_emit_by_name(webrtc, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, wanted,
                        &transceiver);
  gst_caps_unref(wanted);
  if (transceiver) gst_object_unref(transceiver);
}

void forceWebRtcKeyFrame(GstElement* encoder) {
  gst_element_send_event(encoder, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
}

QString webRtcPadKind(GstPad* pad) {
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  const gchar* mediaKind = gst_structure_get_string(gst_caps_get_structure(caps, 0), "media");
  const QString kind = g_strcmp0(mediaKind, "video") == 0 ? QStringLiteral("video") : QStringLiteral("audio");
  gst_caps_unref(caps);
  return kind;
}

WebRtcDecodeChain makeWebRtcDecodeChain(GstElement* pipeline, bool video, GstElement* output) {
  WebRtcDecodeChain chain;
  chain.depayloader = makeRtcElement(video ? "rtpvp8depay" : "rtpopusdepay");
  if (video) g_object_set(chain.depayloader, "request-keyframe", TRUE, "wait-for-keyframe", TRUE, nullptr);
  chain.decoder = makeRtcElement(video ? "vp8dec" : "opusdec");
  chain.convert = makeRtcElement(video ? "videoconvert" : "audioconvert");
  chain.output = output;
  gst_bin_add_many(GST_BIN(pipeline), chain.depayloader, chain.decoder, chain.convert, chain.output, nullptr);
  gst_element_link_many(chain.depayloader, chain.decoder, chain.convert, chain.output, nullptr);
  return chain;
}

void startWebRtcDecodeChain(const WebRtcDecodeChain& chain, GstPad* pad) {
  for (GstElement* element : {chain.output, chain.convert, chain.decoder, chain.depayloader}) {
    gst_element_sync_state_with_parent(element);
  }
  GstPad* sink = gst_element_get_static_pad(chain.depayloader, "sink");
  gst_pad_link(pad, sink);
  gst_object_unref(sink);
}

}  // namespace velaro::app::calls
