#include "services/calls/webrtc_call_media.h"

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QMetaObject>
#include <QUrl>
#include <atomic>
#include <map>
#include <mutex>

#include "runtime/errors.h"
#include "runtime/log.h"
#include "services/calls/frame_cryptor.h"
#include "services/calls/video_frame_slot.h"

namespace velaro::app::calls {

// What GStreamer's threads share with the media: the cryptors of the frame
// probes and the decoded-frame count. The media pointer is read and cleared
// on the main thread only.
struct WebRtcCallMedia::Shared {
  WebRtcCallMedia* media = nullptr;
  std::shared_ptr<RtcBackend> backend;
  GstElement* pipeline = nullptr;
  std::mutex lock;
  std::map<QString, std::shared_ptr<FrameCryptor>> senders;  // by kind
  std::map<QString, std::shared_ptr<FrameCryptor>> receivers;
  std::atomic<std::uint64_t> decoded{0};  // video frames
  std::atomic<std::uint64_t> decodedAudio{0};
  std::shared_ptr<VideoFrameSlot> peerPicture = std::make_shared<VideoFrameSlot>();
  std::shared_ptr<VideoFrameSlot> ownPicture = std::make_shared<VideoFrameSlot>();

  std::shared_ptr<FrameCryptor> cryptor(bool sending, const QString& kind) {
    const std::scoped_lock hold(lock);
    auto& cryptors = sending ? senders : receivers;
    const auto found = cryptors.find(kind);
    return found == cryptors.end() ? nullptr : found->second;
  }
};

struct WebRtcCallMedia::Gathering {
  bool done = false;
  std::coroutine_handle<> waiter;
};

namespace {

using MediaShared = std::shared_ptr<WebRtcCallMedia::Shared>;

const QString kWebRtcAudio = QStringLiteral("audio");
const QString kWebRtcVideo = QStringLiteral("video");

void postToMainThread(std::function<void()> work) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

template <class Work>
void postToMedia(const MediaShared& shared, Work work) {
  postToMainThread([shared, work = std::move(work)]() mutable {
    if (shared->media) work(*shared->media);
  });
}

// The user data of a signal or probe: a reference to the shared part that
// GStreamer drops when it drops the handler.
gpointer sharedRef(const MediaShared& shared) { return new MediaShared(shared); }
void dropSharedRef(gpointer data, GClosure* = nullptr) { delete static_cast<MediaShared*>(data); }
void dropSharedProbeRef(gpointer data) { delete static_cast<MediaShared*>(data); }
MediaShared& sharedOf(gpointer data) { return *static_cast<MediaShared*>(data); }

GstElement* webRtcElement(const char* factory, const char* name = nullptr) {
  GstElement* element = gst_element_factory_make(factory, name);
  if (!element) throw StateError(QStringLiteral("GStreamer element missing: ") + QLatin1String(factory));
  return element;
}

// One reply of webrtcbin, awaited on the main thread.
struct WebRtcReply {
  GstStructure* reply = nullptr;
  ~WebRtcReply() {
    if (reply) gst_structure_free(reply);
  }
};

class WebRtcPromise {
 public:
  explicit WebRtcPromise(std::function<void(GstPromise*)> send)
      : send_(std::move(send)), result_(std::make_shared<WebRtcReply>()) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) {
    auto* box = new Box{waiting, result_};
    GstPromise* promise = gst_promise_new_with_change_func(
        [](GstPromise* done, gpointer data) {
          Box* reply = static_cast<Box*>(data);
          const GstStructure* answer = gst_promise_get_reply(done);
          if (answer) reply->result->reply = gst_structure_copy(answer);
          const std::coroutine_handle<> resume = reply->waiting;
          postToMainThread([resume] { resume.resume(); });
        },
        box, [](gpointer data) { delete static_cast<Box*>(data); });
    send_(promise);
    gst_promise_unref(promise);
  }
  std::shared_ptr<WebRtcReply> await_resume() const { return result_; }

 private:
  struct Box {
    std::coroutine_handle<> waiting;
    std::shared_ptr<WebRtcReply> result;
  };
  std::function<void(GstPromise*)> send_;
  std::shared_ptr<WebRtcReply> result_;
};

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

// "turn://user:credential@host:port" as webrtcbin takes it. Its parser
// loses the host over "?transport=udp", UDP being its default anyway.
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

QJsonObject cameraConstraints() {
  return {{"audio", false},
          {"video", QJsonObject{{"facingMode", "user"}, {"width", 640}, {"height", 480}, {"frameRate", 24}}}};
}

GstPadProbeReturn transformWebRtcFrame(GstPadProbeInfo* info, const std::shared_ptr<FrameCryptor>& cryptor) {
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

template <bool sending>
GstPadProbeReturn webRtcFrameProbe(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  const QString kind = QString::fromLatin1(static_cast<const char*>(g_object_get_data(G_OBJECT(pad), "kind")));
  return transformWebRtcFrame(info, sharedOf(data)->cryptor(sending, kind));
}

template <bool video>
GstPadProbeReturn countDecodedFrame(GstPad*, GstPadProbeInfo*, gpointer data) {
  ++(video ? sharedOf(data)->decoded : sharedOf(data)->decodedAudio);
  return GST_PAD_PROBE_OK;
}

void probeFrames(GstElement* element, const char* pad, const QString& kind, bool sending, const MediaShared& shared) {
  GstPad* src = gst_element_get_static_pad(element, pad);
  g_object_set_data_full(G_OBJECT(src), "kind", g_strdup(kind == kWebRtcAudio ? "audio" : "video"), g_free);
  gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER, sending ? webRtcFrameProbe<true> : webRtcFrameProbe<false>,
                    sharedRef(shared), dropSharedProbeRef);
  gst_object_unref(src);
}

// depayloader ! (decrypting probe) ! decoder ! output, on webrtcbin's thread.
void onWebRtcPad(GstElement*, GstPad* pad, gpointer data) {
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  const MediaShared& shared = sharedOf(data);
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  const gchar* mediaKind = gst_structure_get_string(gst_caps_get_structure(caps, 0), "media");
  const QString kind = g_strcmp0(mediaKind, "video") == 0 ? kWebRtcVideo : kWebRtcAudio;
  gst_caps_unref(caps);
  const bool video = kind == kWebRtcVideo;
  GstElement* depay = webRtcElement(video ? "rtpvp8depay" : "rtpopusdepay");
  if (video) g_object_set(depay, "request-keyframe", TRUE, nullptr);
  GstElement* decoder = webRtcElement(video ? "vp8dec" : "opusdec");
  GstElement* convert = webRtcElement(video ? "videoconvert" : "audioconvert");
  GstElement* output = video ? makeVideoSlotSink(shared->peerPicture) : shared->backend->makeAudioOutput();
  gst_bin_add_many(GST_BIN(shared->pipeline), depay, decoder, convert, output, nullptr);
  gst_element_link_many(depay, decoder, convert, output, nullptr);
  probeFrames(depay, "src", kind, false, shared);
  GstPad* decoded = gst_element_get_static_pad(decoder, "src");
  gst_pad_add_probe(decoded, GST_PAD_PROBE_TYPE_BUFFER, video ? countDecodedFrame<true> : countDecodedFrame<false>,
                    sharedRef(shared), dropSharedProbeRef);
  gst_object_unref(decoded);
  for (GstElement* element : {output, convert, decoder, depay}) gst_element_sync_state_with_parent(element);
  GstPad* sink = gst_element_get_static_pad(depay, "sink");
  gst_pad_link(pad, sink);
  gst_object_unref(sink);
  postToMedia(shared, [kind](WebRtcCallMedia& media) { media.onTrackFromFacility(kind); });
}

void onWebRtcCandidate(GstElement*, guint section, gchar* candidate, gpointer data) {
  postToMedia(sharedOf(data), [section, text = QString::fromUtf8(candidate)](WebRtcCallMedia& media) {
    media.onCandidateFromFacility(static_cast<int>(section), text);
  });
}

void onWebRtcGathering(GstElement* webrtc, GParamSpec*, gpointer data) {
  GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
  g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
  if (state != GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE) return;
  postToMedia(sharedOf(data), [](WebRtcCallMedia& media) { media.onGatheringCompleteFromFacility(); });
}

void onWebRtcConnection(GstElement* webrtc, GParamSpec*, gpointer data) {
  GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
  g_object_get(webrtc, "connection-state", &state, nullptr);
  postToMedia(sharedOf(data), [state](WebRtcCallMedia& media) { media.onConnectionStateFromFacility(state); });
}

std::optional<MediaState> mediaStateOf(int state) {
  switch (state) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return MediaState::connecting;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return MediaState::connected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return MediaState::disconnected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return MediaState::failed;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return MediaState::closed;
    default: return std::nullopt;
  }
}

WebRtcDescription webRtcDescription(GstWebRTCSDPType type, const QString& sdp) {
  GstSDPMessage* message = nullptr;
  gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message);
  return WebRtcDescription(gst_webrtc_session_description_new(type, message));
}

// The description a reply carries, owned.
WebRtcDescription webRtcReplyDescription(const WebRtcReply& reply, const char* field) {
  GstWebRTCSessionDescription* description = nullptr;
  if (reply.reply) gst_structure_get(reply.reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
  if (!description) throw StateError(QStringLiteral("no ") + QLatin1String(field));
  return WebRtcDescription(description);
}

void webRtcQuiet(const char* label, const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    relayLog(QStringLiteral("call ") + QLatin1String(label) + QStringLiteral(" failed: ") +
             logType(std::current_exception()));
  }
}

}  // namespace

void WebRtcDescriptionFree::operator()(GstWebRTCSessionDescription* description) const {
  gst_webrtc_session_description_free(description);
}

WebRtcCallMedia::WebRtcCallMedia(Clock& clock, WebRtcCallMediaSettings settings)
    : clock_(clock), settings_(std::move(settings)), shared_(std::make_shared<Shared>()) {
  shared_->media = this;
  shared_->backend = settings_.backend;
}

// Whoever listened may be gone already: the release tells nobody.
WebRtcCallMedia::~WebRtcCallMedia() {
  events_ = {};
  if (!closing_) release();
}

std::uint64_t WebRtcCallMedia::decodedPeerFrames() const { return shared_->decoded; }

std::uint64_t WebRtcCallMedia::decodedPeerAudioFrames() const { return shared_->decodedAudio; }

void WebRtcCallMedia::checkClosing() const {
  if (closing_) throw StateError(QStringLiteral("call media closed"));
}

template <class T>
QCoro::Task<T> WebRtcCallMedia::guard(QCoro::Task<T> step) {
  std::exception_ptr failure;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(step);
      co_return;
    } else {
      co_return co_await std::move(step);
    }
  } catch (const CallMediaException& error) {
    relayLog(QStringLiteral("call media error: ") + error.message());
    failure = std::current_exception();
  } catch (...) {
    relayLog(QStringLiteral("call media error: ") + logType(std::current_exception()));
    failure = std::current_exception();
  }
  QCoro::Task<void> closing = close();
  co_await std::move(closing);
  std::rethrow_exception(failure);
}

QCoro::Task<QString> WebRtcCallMedia::createOffer(QList<IceServer> servers, bool video) {
  return guard(offerSteps(std::move(servers), video));
}

QCoro::Task<QString> WebRtcCallMedia::acceptOffer(QList<IceServer> servers, QString offerSdp, bool video) {
  return guard(answerSteps(std::move(servers), std::move(offerSdp), video));
}

QCoro::Task<void> WebRtcCallMedia::applyAnswer(QString answerSdp) { return guard(applySteps(std::move(answerSdp))); }

QCoro::Task<void> WebRtcCallMedia::enableEncryption(bool outgoing, const FrameKeys& keys) {
  return guard(encryptionSteps(outgoing, keys));
}

QCoro::Task<QString> WebRtcCallMedia::offerSteps(QList<IceServer> servers, bool video) {
  QCoro::Task<void> opening = open(std::move(servers), video);
  co_await std::move(opening);
  if (video_) addVideo(true);
  QCoro::Task<QString> creating = createLocal("create-offer", "create offer", "offer");
  co_return co_await std::move(creating);
}

QCoro::Task<QString> WebRtcCallMedia::answerSteps(QList<IceServer> servers, QString offerSdp, bool video) {
  QCoro::Task<void> opening = open(std::move(servers), video);
  co_await std::move(opening);
  // webrtcbin pairs a sending pad with the offer's section when the pad
  // comes first.
  if (video_) addVideo(false);
  QCoro::Task<void> applying = setRemote(GST_WEBRTC_SDP_TYPE_OFFER, filterRelayCandidates(offerSdp));
  co_await std::move(applying);
  QCoro::Task<QString> creating = createLocal("create-answer", "create answer", "answer");
  co_return co_await std::move(creating);
}

QCoro::Task<QString> WebRtcCallMedia::createLocal(const char* signal, const char* step, const char* field) {
  GstElement* webrtc = webrtc_;
  WebRtcPromise creating(
      [webrtc, signal](GstPromise* promise) { g_signal_emit_by_name(webrtc, signal, nullptr, promise); });
  const auto reply = co_await creating;
  checkClosing();
  failOnWebRtcError(*reply, step);
  QCoro::Task<QString> describing = localSdp(webRtcReplyDescription(*reply, field));
  co_return co_await std::move(describing);
}

QCoro::Task<void> WebRtcCallMedia::applySteps(QString answerSdp) {
  if (!webrtc_) throw StateError(QStringLiteral("no peer connection"));
  QCoro::Task<void> applying = setRemote(GST_WEBRTC_SDP_TYPE_ANSWER, filterRelayCandidates(answerSdp));
  co_await std::move(applying);
}

QCoro::Task<void> WebRtcCallMedia::setRemote(int type, QString sdp) {
  GstElement* webrtc = webrtc_;
  const WebRtcDescription description = webRtcDescription(static_cast<GstWebRTCSDPType>(type), sdp);
  WebRtcPromise setting([webrtc, &description](GstPromise* promise) {
    g_signal_emit_by_name(webrtc, "set-remote-description", description.get(), promise);
  });
  const auto reply = co_await setting;
  checkClosing();
  failOnWebRtcError(*reply, "remote description");
}

QCoro::Task<void> WebRtcCallMedia::open(QList<IceServer> servers, bool video) {
  checkClosing();
  if (pipeline_ || mic_.audio) throw StateError(QStringLiteral("already started"));
  QList<IceServer> relays;
  for (const IceServer& server : servers) {
    if (std::ranges::any_of(server.urls, isTurnUrl)) relays.append(server);
  }
  if (relays.isEmpty()) throw CallMediaException(QStringLiteral("没有可用的中转服务器"));
  if (!startRtcFacility()) throw StateError(QStringLiteral("GStreamer unavailable"));
  QCoro::Task<bool> asking = settings_.backend->micPermission();
  if (!co_await std::move(asking)) throw CallMediaException(QStringLiteral("没有麦克风权限，请到系统设置中开启"));
  checkClosing();
  RtcStream mic;
  try {
    QCoro::Task<RtcStream> opening = settings_.backend->getUserMedia(microphoneConstraints());
    mic = co_await std::move(opening);
  } catch (...) {
    relayLog(QStringLiteral("call getUserMedia failed: ") + logType(std::current_exception()));
    throw CallMediaException(QStringLiteral("无法使用麦克风"));
  }
  checkClosing();  // the stream is released with the local
  if (!mic.audio) throw CallMediaException(QStringLiteral("无法使用麦克风"));
  mic_ = std::move(mic);
  mic_.audio->setEnabled(!muted_);
  video_ = video;
  if (video_) {
    QCoro::Task<void> camera = openCamera();
    co_await std::move(camera);
    checkClosing();
  }

  pipeline_ = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr)));
  shared_->pipeline = pipeline_;
  webrtc_ = webRtcElement("webrtcbin");
  g_object_set(webrtc_, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "ice-transport-policy",
               GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY, nullptr);
  for (const IceServer& server : relays) {
    for (const QString& url : server.urls) {
      if (!isTurnUrl(url)) continue;
      gboolean added = FALSE;
      g_signal_emit_by_name(webrtc_, "add-turn-server", webRtcTurnUri(url, server).toUtf8().constData(), &added);
    }
  }
  gst_bin_add(GST_BIN(pipeline_), webrtc_);
  g_signal_connect_data(webrtc_, "on-ice-candidate", G_CALLBACK(onWebRtcCandidate), sharedRef(shared_),
                        dropSharedRef, GConnectFlags{});
  g_signal_connect_data(webrtc_, "notify::ice-gathering-state", G_CALLBACK(onWebRtcGathering), sharedRef(shared_),
                        dropSharedRef, GConnectFlags{});
  g_signal_connect_data(webrtc_, "notify::connection-state", G_CALLBACK(onWebRtcConnection), sharedRef(shared_),
                        dropSharedRef, GConnectFlags{});
  g_signal_connect_data(webrtc_, "pad-added", G_CALLBACK(onWebRtcPad), sharedRef(shared_), dropSharedRef,
                        GConnectFlags{});
  linkSender(mic_.audio->bin(), false);
  gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  relayLog(QStringLiteral("call media opened (") + QString::number(relays.size()) + QStringLiteral(" relay servers)"));
}

QCoro::Task<void> WebRtcCallMedia::openCamera() {
  RtcStream camera;
  try {
    QCoro::Task<RtcStream> opening = settings_.backend->getUserMedia(cameraConstraints());
    camera = co_await std::move(opening);
  } catch (...) {
    relayLog(QStringLiteral("call camera unavailable: ") + logType(std::current_exception()));
    co_return;
  }
  checkClosing();
  if (!camera.video) {
    relayLog(QStringLiteral("call camera unavailable: no video track"));
    co_return;
  }
  camera.video->setEnabled(cameraWanted_);
  camera_ = std::move(camera);
}

// capture ! encoder ! (encrypting probe) ! packetiser ! webrtcbin
GstElement* WebRtcCallMedia::linkSender(GstElement* source, bool video) {
  GstElement* encoder = nullptr;
  GstElement* payloader = nullptr;
  GstCaps* caps = nullptr;
  if (video) {
    encoder = webRtcElement("vp8enc");
    // 800 kbit/s; the capture caps give the 24 frames per second.
    // Real-time speed: the slowest setting alone takes most of a core.
    g_object_set(encoder, "target-bitrate", 800'000, "deadline", G_GINT64_CONSTANT(1), "cpu-used", 8,
                 "keyframe-max-dist", 240, "error-resilient", 1, nullptr);
    payloader = webRtcElement("sorvanivp8pay");
    caps = gst_caps_from_string("application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000");
  } else {
    encoder = webRtcElement("opusenc");
    payloader = webRtcElement("rtpopuspay");
    caps = gst_caps_from_string("application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000");
  }
  g_object_set(payloader, "pt", video ? 96 : 111, nullptr);
  GstElement* filter = webRtcElement("capsfilter");
  g_object_set(filter, "caps", caps, nullptr);
  gst_caps_unref(caps);
  gst_bin_add_many(GST_BIN(pipeline_), source, encoder, payloader, filter, nullptr);
  gst_element_set_locked_state(source, FALSE);
  GstElement* feed = video ? splitForPreview(source) : source;
  gst_element_link_many(feed, encoder, payloader, filter, nullptr);
  probeFrames(encoder, "src", video ? kWebRtcVideo : kWebRtcAudio, true, shared_);
  GstPad* out = gst_element_get_static_pad(filter, "src");
  GstPad* in = gst_element_request_pad_simple(webrtc_, "sink_%u");
  gst_pad_link(out, in);
  gst_object_unref(out);
  gst_object_unref(in);
  for (GstElement* element : {filter, payloader, encoder, source}) gst_element_sync_state_with_parent(element);
  return encoder;
}

// camera ! tee ! queue ! (encoder), and tee ! queue ! the own picture's sink.
// Gives the queue before the encoder.
GstElement* WebRtcCallMedia::splitForPreview(GstElement* camera) {
  GstElement* tee = webRtcElement("tee");
  GstElement* toEncoder = webRtcElement("queue");
  GstElement* toPreview = webRtcElement("queue");
  // The preview never holds the call back: its queue drops old pictures.
  g_object_set(toPreview, "leaky", 2, "max-size-buffers", 2, nullptr);
  GstElement* preview = makeVideoSlotSink(shared_->ownPicture);
  gst_bin_add_many(GST_BIN(pipeline_), tee, toEncoder, toPreview, preview, nullptr);
  gst_element_link_many(camera, tee, toEncoder, nullptr);
  gst_element_link_many(tee, toPreview, preview, nullptr);
  for (GstElement* element : {preview, toPreview, toEncoder, tee}) gst_element_sync_state_with_parent(element);
  return toEncoder;
}

void WebRtcCallMedia::showVideo(QVideoSink* peer, QVideoSink* own) {
  shared_->peerPicture->show(peer);
  shared_->ownPicture->show(own);
}

void WebRtcCallMedia::addVideo(bool offerer) {
  if (camera_.video) {
    videoEncoder_ = linkSender(camera_.video->bin(), true);
    videoSender_ = true;
  } else if (offerer) {
    GstCaps* caps = gst_caps_from_string("application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000");
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_signal_emit_by_name(webrtc_, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps,
                          &transceiver);
    gst_caps_unref(caps);
    if (transceiver) gst_object_unref(transceiver);
  }
  checkClosing();
}

QCoro::Task<QString> WebRtcCallMedia::localSdp(WebRtcDescription created) {
  checkClosing();
  gathering_ = std::make_shared<Gathering>();
  GstElement* webrtc = webrtc_;
  WebRtcPromise setting([webrtc, &created](GstPromise* promise) {
    g_signal_emit_by_name(webrtc, "set-local-description", created.get(), promise);
  });
  const auto reply = co_await setting;
  checkClosing();
  failOnWebRtcError(*reply, "local description");
  GstWebRTCICEGatheringState gatheringState = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
  g_object_get(webrtc_, "ice-gathering-state", &gatheringState, nullptr);
  if (gatheringState == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE) signalGathered();
  if (!gathered_.isEmpty() && !graceTimer_.isActive()) startGrace();
  QCoro::Task<void> waiting = waitGathered();
  co_await std::move(waiting);
  graceTimer_.cancel();
  gatherTimer_.cancel();
  checkClosing();

  GstWebRTCSessionDescription* reading = nullptr;
  g_object_get(webrtc_, "local-description", &reading, nullptr);
  const WebRtcDescription current(reading);
  gchar* text = gst_sdp_message_as_text((current ? current : created)->sdp);
  const QString sdp = mergeRelayCandidates(filterRelayCandidates(QString::fromUtf8(text)), gathered_);
  g_free(text);
  if (!sdp.contains(QLatin1String("\na=candidate")) && !sdp.startsWith(QLatin1String("a=candidate"))) {
    throw CallMediaException(QStringLiteral("无法连接中转服务器"));
  }
  co_return sdp;
}

QCoro::Task<void> WebRtcCallMedia::waitGathered() {
  const std::shared_ptr<Gathering> gathering = gathering_;
  if (gathering->done) co_return;
  gatherTimer_ = clock_.startTimer(settings_.gatherTimeoutMs, [this] { signalGathered(); });
  struct Wait {
    std::shared_ptr<Gathering> gathering;
    bool await_ready() const noexcept { return gathering->done; }
    void await_suspend(std::coroutine_handle<> waiting) { gathering->waiter = waiting; }
    void await_resume() const noexcept {}
  };
  Wait wait{gathering};
  co_await wait;
}

void WebRtcCallMedia::startGrace() {
  graceTimer_ = clock_.startTimer(settings_.relayGraceMs, [this] { signalGathered(); });
}

void WebRtcCallMedia::signalGathered() {
  const std::shared_ptr<Gathering> gathering = gathering_;
  if (!gathering || gathering->done) return;
  gathering->done = true;
  if (const std::coroutine_handle<> waiter = std::exchange(gathering->waiter, {})) {
    postToMainThread([waiter] { waiter.resume(); });
  }
}

void WebRtcCallMedia::onCandidateFromFacility(int section, const QString& candidate) {
  if (candidate.isEmpty() || !isRelayCandidate(QStringLiteral("a=") + candidate)) return;
  gathered_.append({section, candidate});
  if (gathering_ && !gathering_->done && !graceTimer_.isActive()) startGrace();
}

void WebRtcCallMedia::onGatheringCompleteFromFacility() { signalGathered(); }

void WebRtcCallMedia::onConnectionStateFromFacility(int state) {
  const std::optional<MediaState> reported = mediaStateOf(state);
  if (!reported || closing_) return;
  if (events_.state) events_.state(*reported);
  if (*reported == MediaState::connected && video_ && !pollStarted_) {
    pollStarted_ = true;
    statsTimer_ = clock_.startRepeating(settings_.statsIntervalMs, [this] { pollStats(); });
  }
}

void WebRtcCallMedia::onTrackFromFacility(const QString& kind) {
  try {
    cryptReceiver(kind);
  } catch (...) {
    relayLog(QStringLiteral("call receiver cryptor failed: ") + logType(std::current_exception()));
  }
}

QCoro::Task<void> WebRtcCallMedia::encryptionSteps(bool outgoing, const FrameKeys& keys) {
  if (!webrtc_) throw StateError(QStringLiteral("no peer connection"));
  if (keys_) throw StateError(QStringLiteral("encryption already enabled"));
  keys_ = std::make_shared<FrameKeyProvider>(KeyProviderOptions{.ratchetSalt = QByteArray(kCallRatchetSalt)});
  keys_->setKey(QStringLiteral("caller"), 0, keys.callerKey);
  keys_->setKey(QStringLiteral("callee"), 0, keys.calleeKey);
  if (!mic_.audio) throw CallMediaException(QStringLiteral("无法使用麦克风"));
  const QString own = outgoing ? QStringLiteral("caller") : QStringLiteral("callee");
  QStringList kinds{kWebRtcAudio};
  if (videoSender_) kinds.append(kWebRtcVideo);
  for (const QString& kind : kinds) {
    checkClosing();
    startCryptor(true, kind, own);
  }
  if (videoSender_) forceKeyFrame();
  encryptionReady_ = true;
  applyCamera();
  peerRole_ = outgoing ? QStringLiteral("callee") : QStringLiteral("caller");
  for (const QString& kind : {kWebRtcAudio, kWebRtcVideo}) {
    if (receiverSeen_.contains(kind)) cryptReceiver(kind);
  }
  co_return;
}

void WebRtcCallMedia::cryptReceiver(const QString& kind) {
  receiverSeen_.insert(kind);
  if (!peerRole_ || !keys_ || closing_ || receiverCrypted_.contains(kind)) return;
  receiverCrypted_.insert(kind);
  startCryptor(false, kind, *peerRole_);
}

void WebRtcCallMedia::startCryptor(bool sending, const QString& kind, const QString& participant) {
  checkClosing();
  const MediaShared shared = shared_;
  auto cryptor = std::make_shared<FrameCryptor>(
      keys_, participant, sending ? FrameDirection::encrypt : FrameDirection::decrypt,
      kind == kWebRtcVideo ? FrameCodec::vp8 : FrameCodec::audio, [shared](FrameCryptorState state) {
        if (state == FrameCryptorState::new_ || state == FrameCryptorState::ok) return;
        postToMainThread([state] {
          relayLog(QStringLiteral("call frame cryptor ") + QLatin1String(frameCryptorStateName(state)));
        });
      });
  cryptor->setKeyIndex(0);
  cryptor->setEnabled(true);
  const std::scoped_lock hold(shared_->lock);
  (sending ? shared_->senders : shared_->receivers)[kind] = std::move(cryptor);
}

// The peer drops frames until our first encrypted key frame.
void WebRtcCallMedia::forceKeyFrame() {
  if (!videoEncoder_) return;
  gst_element_send_event(videoEncoder_, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
}

void WebRtcCallMedia::setMuted(bool muted) {
  muted_ = muted;
  if (mic_.audio) mic_.audio->setEnabled(!muted);
}

void WebRtcCallMedia::setSpeaker(bool on) {
  speakerOn_ = on;
  try {
    settings_.backend->setSpeakerphoneOn(on);
  } catch (...) {
    relayLog(QStringLiteral("call speaker failed: ") + logType(std::current_exception()));
  }
}

void WebRtcCallMedia::setCamera(bool on) {
  cameraWanted_ = on;
  applyCamera();
}

// A camera that is off sends no frames at all.
void WebRtcCallMedia::applyCamera() {
  if (!camera_.video || closing_) return;
  camera_.video->setEnabled(cameraWanted_);
}

// One camera per machine here: nothing to switch to.
void WebRtcCallMedia::switchCamera() {}

void WebRtcCallMedia::pollStats() {
  if (!webrtc_ || closing_) return;
  const std::uint64_t total = shared_->decoded;
  bool on = lastPeerVideo_;
  if (total > lastDecoded_) {
    lastDecoded_ = total;
    pollsWithoutProgress_ = 0;
    on = true;
  } else if (++pollsWithoutProgress_ * settings_.statsIntervalMs >= settings_.peerVideoTimeoutMs) {
    on = false;
  }
  if (on == lastPeerVideo_) return;
  lastPeerVideo_ = on;
  if (events_.peerVideo) events_.peerVideo(on);
}

QCoro::Task<void> WebRtcCallMedia::close() {
  if (!closing_) {
    closing_ = Pending<void>::completed();
    release();
  }
  return closing_->result();
}

void WebRtcCallMedia::release() {
  shared_->media = nullptr;
  webRtcQuiet("cryptor", [this] {
    const std::scoped_lock hold(shared_->lock);
    for (auto* cryptors : {&shared_->senders, &shared_->receivers}) {
      for (auto& [kind, cryptor] : *cryptors) cryptor->setEnabled(false);
      cryptors->clear();
    }
  });
  webRtcQuiet("key provider", [this] {
    if (keys_) keys_->dispose();
    keys_.reset();
  });
  if (GstElement* pipeline = std::exchange(pipeline_, nullptr)) {
    webRtcQuiet("pc close", [this, pipeline] {
      g_signal_handlers_disconnect_matched(webrtc_, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                           reinterpret_cast<gpointer>(onWebRtcCandidate), nullptr);
      g_signal_handlers_disconnect_matched(webrtc_, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                           reinterpret_cast<gpointer>(onWebRtcGathering), nullptr);
      g_signal_handlers_disconnect_matched(webrtc_, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                           reinterpret_cast<gpointer>(onWebRtcConnection), nullptr);
      g_signal_handlers_disconnect_matched(webrtc_, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                           reinterpret_cast<gpointer>(onWebRtcPad), nullptr);
      gst_element_set_state(pipeline, GST_STATE_NULL);
    });
    webRtcQuiet("pc dispose", [this, pipeline] {
      webrtc_ = nullptr;
      videoEncoder_ = nullptr;
      shared_->pipeline = nullptr;
      gst_object_unref(pipeline);
    });
  }
  statsTimer_.cancel();
  for (RtcStream* stream : {&mic_, &camera_}) {
    webRtcQuiet("track stop", [stream] {
      if (stream->audio) stream->audio->stop();
      if (stream->video) stream->video->stop();
    });
    webRtcQuiet("stream dispose", [stream] { *stream = RtcStream(); });
  }
  videoSender_ = false;
  if (speakerOn_) webRtcQuiet("speaker", [this] { settings_.backend->setSpeakerphoneOn(false); });
  graceTimer_.cancel();
  gatherTimer_.cancel();
  signalGathered();
  if (events_.peerVideo && lastPeerVideo_) events_.peerVideo(false);
  if (events_.state) events_.state(MediaState::closed);
  events_ = {};
  relayLog(QStringLiteral("call media closed"));
}

}  // namespace velaro::app::calls
