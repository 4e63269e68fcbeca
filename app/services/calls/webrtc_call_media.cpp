/*
 * Runs the audio and video of one call through a GStreamer pipeline around webrtcbin, from opening
 * the devices over offer or answer, candidate gathering and frame encryption to teardown. The
 * asynchronous steps run under guard(), which closes the media when one fails. Signals from
 * webrtcbin arrive on GStreamer's threads and reach the object as posted main-thread work through
 * Shared, whose media pointer release() clears so that late work finds nobody. createOffer or
 * acceptOffer has to come first, because applyAnswer and enableEncryption need the webrtcbin that
 * open() builds.
 */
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
  // Borrowed: the media holds the reference, and release() clears this pointer before dropping it.
  GstElement* pipeline = nullptr;
  // Guards senders and receivers, which streaming threads read for each frame while the main
  // thread fills and clears them.
  std::mutex lock;
  std::map<QString, std::shared_ptr<FrameCryptor>> senders;  // by kind
  std::map<QString, std::shared_ptr<FrameCryptor>> receivers;
  std::atomic<std::uint64_t> decoded{0};  // video frames
  std::atomic<std::uint64_t> decodedAudio{0};
  std::shared_ptr<VideoFrameSlot> peerPicture = std::make_shared<VideoFrameSlot>();
  std::shared_ptr<VideoFrameSlot> ownPicture = std::make_shared<VideoFrameSlot>();

  // Returns a shared reference taken under the lock, so a frame in the middle of its
  // transformation keeps its cryptor even if release() empties the maps meanwhile. The result is
  // null until startCryptor() has run for that direction and kind.
  std::shared_ptr<FrameCryptor> cryptor(bool sending, const QString& kind) {
    const std::scoped_lock hold(lock);
    auto& cryptors = sending ? senders : receivers;
    const auto found = cryptors.find(kind);
    return found == cryptors.end() ? nullptr : found->second;
  }
};

// One wait for relay candidates, shared by the suspended coroutine and whatever ends the wait.
// Once done is set it stays set, and waiter is empty unless waitGathered() is suspended.
struct WebRtcCallMedia::Gathering {
  bool done = false;
  std::coroutine_handle<> waiter;
};

namespace {

using MediaShared = std::shared_ptr<WebRtcCallMedia::Shared>;

const QString kWebRtcAudio = QStringLiteral("audio");
const QString kWebRtcVideo = QStringLiteral("video");

// Tests the media pointer when the work runs, not when it is posted, so work that was queued
// before a release is dropped. The captured reference keeps Shared alive until then.
template <class Work>
void postToMedia(const MediaShared& shared, Work work) {
  postToMainThread([shared, work = std::move(work)]() mutable {
    if (shared->media) work(*shared->media);
  });
}

// The user data of a signal or probe: a reference to the shared part that
// GStreamer drops when it drops the handler.
gpointer sharedRef(const MediaShared& shared) { return new MediaShared(shared); }
// This form fits GClosureNotify, which also passes the closure, and the next one GDestroyNotify.
// Each sharedRef() allocates a holder that must be freed by exactly one of them.
void dropSharedRef(gpointer data, GClosure* = nullptr) { delete static_cast<MediaShared*>(data); }
void dropSharedProbeRef(gpointer data) { delete static_cast<MediaShared*>(data); }
MediaShared& sharedOf(gpointer data) { return *static_cast<MediaShared*>(data); }

// Looks the cryptor up anew for each frame, so encryption can start or stop on a running pipeline
// without touching the probes. The kind comes from the data that probeFrames() attached to the
// pad.
template <bool sending>
GstPadProbeReturn webRtcFrameProbe(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  const QString kind = QString::fromLatin1(static_cast<const char*>(g_object_get_data(G_OBJECT(pad), "kind")));
  return static_cast<GstPadProbeReturn>(transformWebRtcFrame(info, sharedOf(data)->cryptor(sending, kind)));
}

template <bool video>
GstPadProbeReturn countDecodedFrame(GstPad*, GstPadProbeInfo*, gpointer data) {
  ++(video ? sharedOf(data)->decoded : sharedOf(data)->decodedAudio);
  return GST_PAD_PROBE_OK;
}

void probeFrames(GstElement* element, const char* pad, const QString& kind, bool sending, const MediaShared& shared) {
  GstPad* src = gst_element_get_static_pad(element, pad);
  // Attached before the probe is added, because the probe reads it with its first buffer. The pad
  // owns the copied string and releases it with g_free.
  g_object_set_data_full(G_OBJECT(src), "kind", g_strdup(kind == kWebRtcAudio ? "audio" : "video"), g_free);
  gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER, sending ? webRtcFrameProbe<true> : webRtcFrameProbe<false>,
                    sharedRef(shared), dropSharedProbeRef);
  gst_object_unref(src);
}

// depayloader ! (decrypting probe) ! decoder ! output, on webrtcbin's thread.
void onWebRtcPad(GstElement*, GstPad* pad, gpointer data) {
  // The sink pads that webrtcbin adds for our own senders raise the same signal; only source pads
  // carry the peer's media.
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  const MediaShared& shared = sharedOf(data);
  const QString kind = webRtcPadKind(pad);
  const bool video = kind == kWebRtcVideo;
  GstElement* output = video ? makeVideoSlotSink(shared->peerPicture) : shared->backend->makeAudioOutput();
  const WebRtcDecodeChain chain = makeWebRtcDecodeChain(shared->pipeline, video, output);
  probeFrames(chain.depayloader, "src", kind, false, shared);
  GstPad* decoded = gst_element_get_static_pad(chain.decoder, "src");
  // Sits on the decoder's output, ahead of the picture slot's own dropping probe, so frames are
  // counted even while no screen shows them. pollStats() depends on that to tell whether the peer
  // sends video.
  gst_pad_add_probe(decoded, GST_PAD_PROBE_TYPE_BUFFER, video ? countDecodedFrame<true> : countDecodedFrame<false>,
                    sharedRef(shared), dropSharedProbeRef);
  gst_object_unref(decoded);
  // Comes after both probes are in place, so that no early frame passes without meeting them.
  startWebRtcDecodeChain(chain, pad);
  postToMedia(shared, [kind](WebRtcCallMedia& media) { media.onTrackFromFacility(kind); });
}

// The text is copied before posting, since the signal's string belongs to the emission and may be
// gone when the main thread gets to it.
void onWebRtcCandidate(GstElement*, guint section, gchar* candidate, gpointer data) {
  postToMedia(sharedOf(data), [section, text = QString::fromUtf8(candidate)](WebRtcCallMedia& media) {
    media.onCandidateFromFacility(static_cast<int>(section), text);
  });
}

// A notify signal carries no value, so the state is read back from the property. Only completion
// matters here; the earlier states are ignored.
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

std::function<void()> capturesEndedCall(const MediaShared& shared) {
  return [shared] {
    if (shared->media) shared->media->onCaptureEndedFromFacility();
  };
}

// Runs one teardown step and logs what it throws, so that a failing step does not keep release()
// from the ones after it.
void webRtcQuiet(const char* label, const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    relayLog(QStringLiteral("call ") + QLatin1String(label) + QStringLiteral(" failed: ") +
             logType(std::current_exception()));
  }
}

}  // namespace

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

// Repeated after waits, because close() may have run in between and left webrtc_ and pipeline_
// null. The throw ends the step before it touches them again.
void WebRtcCallMedia::checkClosing() const {
  if (closing_) throw StateError(QStringLiteral("call media closed"));
}

// Passes a step's result through; on failure it closes the media and then rethrows the original
// error, so the caller sees the error with the media already closed. The exception is stored first
// because C++ does not allow co_await inside a catch handler.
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
  // Without a microphone the offer still asks for the peer's sound.
  if (!mic_.audio) addReceiveOnlyLine(webrtc_, kReceivedAudioCaps);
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
  QCoro::Task<WebRtcDescription> creating = createWebRtcLocal(webrtc_, signal, step, field);
  WebRtcDescription created = co_await std::move(creating);
  checkClosing();
  QCoro::Task<QString> describing = localSdp(std::move(created));
  co_return co_await std::move(describing);
}

QCoro::Task<void> WebRtcCallMedia::applySteps(QString answerSdp) {
  // Null before open() has built the element and again after release().
  if (!webrtc_) throw StateError(QStringLiteral("no peer connection"));
  QCoro::Task<void> applying = setRemote(GST_WEBRTC_SDP_TYPE_ANSWER, filterRelayCandidates(answerSdp));
  co_await std::move(applying);
}

QCoro::Task<void> WebRtcCallMedia::setRemote(int type, QString sdp) {
  QCoro::Task<void> setting = setWebRtcRemote(webrtc_, type, std::move(sdp));
  co_await std::move(setting);
  checkClosing();
}

// Checks the relays and the permission, then opens the microphone and the camera, and builds the
// pipeline only after that. A missing microphone or camera does not end the call; a refused
// permission or a lack of TURN servers does.
QCoro::Task<void> WebRtcCallMedia::open(QList<IceServer> servers, bool video) {
  checkClosing();
  // The microphone is stored before the pipeline exists, so testing both also refuses a second
  // start while the first still waits for the camera.
  if (pipeline_ || mic_.audio) throw StateError(QStringLiteral("already started"));
  QList<IceServer> relays;
  for (const IceServer& server : servers) {
    // One TURN URL is enough to keep a server with its whole list. With one STUN and one TURN URL
    // it is kept, and the loop that registers the URLs skips the STUN one.
    if (std::ranges::any_of(server.urls, isTurnUrl)) relays.append(server);
  }
  if (relays.isEmpty()) throw CallMediaException(QStringLiteral("没有可用的中转服务器"));
  if (!startRtcFacility()) throw StateError(QStringLiteral("GStreamer unavailable"));
  QCoro::Task<bool> asking = settings_.backend->micPermission();
  if (!co_await std::move(asking))
    throw CallMediaException(QStringLiteral("没有麦克风权限，请到系统设置中开启"));
  checkClosing();
  QCoro::Task<CallMicrophone> opening = openCallMicrophone(*settings_.backend, "call");
  CallMicrophone microphone = co_await std::move(opening);
  checkClosing();  // the stream is released with the local
  microphone_ = microphone.problem;
  if (microphone.stream.audio) {
    mic_ = std::move(microphone.stream);
    // Applies a mute that was chosen before the microphone was open, when setMuted() could only
    // remember it.
    mic_.audio->setEnabled(!muted_);
    watchCaptureEnds(mic_, capturesEndedCall(shared_));
  }
  video_ = video;
  if (video_) {
    // Returns normally even when no camera could be had; camera_.video then stays null and video_
    // stays true, so the peer's picture can still be received.
    QCoro::Task<void> camera = openCamera();
    co_await std::move(camera);
    checkClosing();
  }

  // Sinking the floating reference makes pipeline_ an owner, which release() balances with one
  // unref. webrtc_ gets no such reference: once added, it belongs to the pipeline and is only
  // borrowed here.
  pipeline_ = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr)));
  shared_->pipeline = pipeline_;
  webrtc_ = makeRtcElement("webrtcbin");
  // The relay policy admits only candidates from TURN servers, which is why an empty relay list
  // was refused above. Max-bundle carries audio and video over one transport.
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
  // The handlers are connected before the pipeline starts, so that no early signal is missed. Each
  // holds a reference of its own to Shared, dropped when the handler is disconnected or webrtcbin
  // goes away.
  g_signal_connect_data(webrtc_, "on-ice-candidate", G_CALLBACK(onWebRtcCandidate), sharedRef(shared_),
                        dropSharedRef, GConnectFlags{});
  g_signal_connect_data(webrtc_, "notify::ice-gathering-state", G_CALLBACK(onWebRtcGathering), sharedRef(shared_),
                        dropSharedRef, GConnectFlags{});
  g_signal_connect_data(webrtc_, "notify::connection-state", G_CALLBACK(onWebRtcConnection), sharedRef(shared_),
                        dropSharedRef, GConnectFlags{});
  g_signal_connect_data(webrtc_, "pad-added", G_CALLBACK(onWebRtcPad), sharedRef(shared_), dropSharedRef,
                        GConnectFlags{});
  if (mic_.audio) linkSender(mic_.audio->bin(), false);
  // webrtcbin works on descriptions only once it has left the NULL state, so the pipeline has to
  // run before an offer or answer is created.
  gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  relayLog(QStringLiteral("call media opened (") + QString::number(relays.size()) +
           QStringLiteral(" relay servers)"));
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
  // Stands outside the try block on purpose: a call closed during the wait must fail the step, not
  // pass for a missing camera. The local stream releases the device as the exception leaves.
  checkClosing();
  if (!camera.video) {
    relayLog(QStringLiteral("call camera unavailable: no video track"));
    co_return;
  }
  camera.video->setEnabled(cameraWanted_);
  camera_ = std::move(camera);
  watchCaptureEnds(camera_, capturesEndedCall(shared_));
}

// capture ! encoder ! (encrypting probe) ! packetiser ! webrtcbin
GstElement* WebRtcCallMedia::linkSender(GstElement* source, bool video) {
  gst_bin_add(GST_BIN(pipeline_), source);
  // A bin with a locked state ignores its parent, so it is unlocked for the sync below and for
  // later changes of the pipeline. RtcTrack::stop() locks it again.
  gst_element_set_locked_state(source, FALSE);
  GstElement* feed = video ? splitWebRtcPreview(pipeline_, source, shared_->ownPicture) : source;
  GstElement* encoder = linkWebRtcEncoder(pipeline_, webrtc_, feed, video);
  probeFrames(encoder, "src", video ? kWebRtcVideo : kWebRtcAudio, true, shared_);
  // Comes last, when the encoder is linked and its probe stands, so no frame gets ahead of the
  // probe. For the camera the pipeline already plays and this starts the capture; the microphone
  // is linked earlier and starts together with the pipeline.
  gst_element_sync_state_with_parent(source);
  return encoder;
}

void WebRtcCallMedia::showVideo(QVideoSink* peer, QVideoSink* own) {
  shared_->peerPicture->show(peer);
  shared_->ownPicture->show(own);
}

// Without a camera the offerer must add a receive-only line to ask for the peer's picture, while
// the answerer adds nothing, since the sections come from the offer. videoSender_ then keeps its
// value, and encryptionSteps() makes no video sender cryptor.
void WebRtcCallMedia::addVideo(bool offerer) {
  if (camera_.video) {
    videoEncoder_ = linkSender(camera_.video->bin(), true);
    videoSender_ = true;
  } else if (offerer) {
    addReceiveOnlyLine(webrtc_, kReceivedVideoCaps);
  }
  checkClosing();
}

QCoro::Task<QString> WebRtcCallMedia::localSdp(WebRtcDescription created) {
  checkClosing();
  // Set up before the local description, which is what starts the gathering: candidates and
  // completion reported during that wait need something to signal.
  gathering_ = std::make_shared<Gathering>();
  QCoro::Task<void> setting = setWebRtcLocal(webrtc_, created);
  co_await std::move(setting);
  checkClosing();
  GstWebRTCICEGatheringState gatheringState = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
  g_object_get(webrtc_, "ice-gathering-state", &gatheringState, nullptr);
  if (gatheringState == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE) signalGathered();
  // Covers relay candidates that arrived before gathering_ existed and so started no timer
  // themselves.
  if (!gathered_.isEmpty() && !graceTimer_.isActive()) startGrace();
  QCoro::Task<void> waiting = waitGathered();
  co_await std::move(waiting);
  graceTimer_.cancel();
  gatherTimer_.cancel();
  checkClosing();

  const QString sdp = mergeRelayCandidates(filterRelayCandidates(webRtcLocalSdp(webrtc_, created)), gathered_);
  // The candidates travel inside the description, so one without any would leave the peer nothing
  // to connect to. The second test covers a candidate on the very first line, which has no line
  // break before it.
  if (!sdp.contains(QLatin1String("\na=candidate")) && !sdp.startsWith(QLatin1String("a=candidate"))) {
    throw CallMediaException(QStringLiteral("无法连接中转服务器"));
  }
  co_return sdp;
}

// Ends with whichever comes first: gathering complete, the grace period after the first relay
// candidate, or the overall timeout. With a grace of 500 ms and a first candidate after 200 ms,
// the wait ends at about 700 ms unless one of the others is earlier.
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

// May be called repeatedly by the timers, the facility and release(); done lets only the first
// call count. The waiter is resumed through the main thread's queue, so the coroutine goes on
// after the current caller has returned rather than in the middle of it.
void WebRtcCallMedia::signalGathered() {
  const std::shared_ptr<Gathering> gathering = gathering_;
  if (!gathering || gathering->done) return;
  gathering->done = true;
  if (const std::coroutine_handle<> waiter = std::exchange(gathering->waiter, {})) {
    postToMainThread([waiter] { waiter.resume(); });
  }
}

void WebRtcCallMedia::onCandidateFromFacility(int section, const QString& candidate) {
  // The signal gives the candidate without its "a=" prefix, which the check expects. An empty text
  // only marks the end of the candidates.
  if (candidate.isEmpty() || !isRelayCandidate(QStringLiteral("a=") + candidate)) return;
  gathered_.append({section, candidate});
  // Only the first relay candidate starts the grace period; later ones find the timer active and
  // do not prolong it.
  if (gathering_ && !gathering_->done && !graceTimer_.isActive()) startGrace();
}

void WebRtcCallMedia::onGatheringCompleteFromFacility() { signalGathered(); }

void WebRtcCallMedia::onConnectionStateFromFacility(int state) {
  const std::optional<MediaState> reported = mediaStateOf(state);
  if (!reported || closing_) return;
  if (events_.state) events_.state(*reported);
  // A connection that drops and recovers reports connected again; pollStarted_ keeps it from
  // starting a second timer.
  if (*reported == MediaState::connected && video_ && !pollStarted_) {
    pollStarted_ = true;
    statsTimer_ = clock_.startRepeating(settings_.statsIntervalMs, [this] { pollStats(); });
  }
}

// Runs as posted work without a caller to take an exception, so a failure is logged and the call
// goes on.
void WebRtcCallMedia::onTrackFromFacility(const QString& kind) {
  try {
    cryptReceiver(kind);
  } catch (...) {
    relayLog(QStringLiteral("call receiver cryptor failed: ") + logType(std::current_exception()));
  }
}

void WebRtcCallMedia::onCaptureEndedFromFacility() {
  if (closing_) return;
  relayLog(QStringLiteral("call capture ended"));
  if (events_.devices) events_.devices();
}

// Gives each direction its own key: on an outgoing call we encrypt as "caller" and decrypt as
// "callee", and on an incoming one the other way round. The body does not suspend and QCoro starts
// a task at once, so the keys reference is read before the call returns.
QCoro::Task<void> WebRtcCallMedia::encryptionSteps(bool outgoing, const FrameKeys& keys) {
  if (!webrtc_) throw StateError(QStringLiteral("no peer connection"));
  // Because this runs under guard(), a second attempt does not merely fail but closes the media.
  if (keys_) throw StateError(QStringLiteral("encryption already enabled"));
  keys_ = std::make_shared<FrameKeyProvider>(KeyProviderOptions{.ratchetSalt = QByteArray(kCallRatchetSalt)});
  keys_->setKey(QStringLiteral("caller"), 0, keys.callerKey);
  keys_->setKey(QStringLiteral("callee"), 0, keys.calleeKey);
  const QString own = outgoing ? QStringLiteral("caller") : QStringLiteral("callee");
  QStringList kinds;
  if (mic_.audio) kinds.append(kWebRtcAudio);
  if (videoSender_) kinds.append(kWebRtcVideo);
  for (const QString& kind : kinds) {
    checkClosing();
    startCryptor(true, kind, own);
  }
  // Follows the sender cryptors, so that the requested key frame already passes through one.
  if (videoSender_) forceKeyFrame();
  encryptionReady_ = true;
  applyCamera();
  peerRole_ = outgoing ? QStringLiteral("callee") : QStringLiteral("caller");
  // Catches up on tracks that arrived before the keys. Those that arrive later take the same path
  // from onTrackFromFacility(), now that peerRole_ is set.
  for (const QString& kind : {kWebRtcAudio, kWebRtcVideo}) {
    if (receiverSeen_.contains(kind)) cryptReceiver(kind);
  }
  co_return;
}

// Called both when a track appears and when the keys arrive, in either order: the first call only
// records the kind, and the second starts the cryptor. receiverCrypted_ keeps a kind from getting
// two.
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
  // Key index and enabling are set before the cryptor enters the map, because a probe can pick it
  // up as soon as the lock is released.
  cryptor->setKeyIndex(0);
  cryptor->setEnabled(true);
  const std::scoped_lock hold(shared_->lock);
  (sending ? shared_->senders : shared_->receivers)[kind] = std::move(cryptor);
}

// The peer drops frames until our first encrypted key frame.
void WebRtcCallMedia::forceKeyFrame() {
  if (videoEncoder_) forceWebRtcKeyFrame(videoEncoder_);
}

void WebRtcCallMedia::setMuted(bool muted) {
  muted_ = muted;
  if (mic_.audio) mic_.audio->setEnabled(!muted);
}

void WebRtcCallMedia::setSpeaker(bool on) {
  // Recorded before the backend is asked, so release() switches the speaker back even after a
  // failed attempt.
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

// Infers from the decoded-frame count whether the peer's picture is running, and reports only
// changes. With an interval of 1000 ms and a timeout of 3000 ms, the third poll in a row without a
// new frame reaches 3 * 1000 and turns it off; a single new frame turns it on again.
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
    // Set before release(), whose event handlers may call close() again: that call then finds it
    // set, and the release does not run twice.
    closing_ = Pending<void>::completed();
    release();
  }
  return closing_->result();
}

// Takes the call apart in a fixed order: first cut off posted work, then the cryptors and keys,
// then the pipeline, then the captures, and last tell the listener. It does not wait for anything,
// so the destructor can use it too.
void WebRtcCallMedia::release() {
  shared_->media = nullptr;
  webRtcQuiet("cryptor", [this] {
    const std::scoped_lock hold(shared_->lock);
    for (auto* cryptors : {&shared_->senders, &shared_->receivers}) {
      // A probe may still hold a cryptor it fetched earlier, so clearing the maps alone would not
      // stop its use.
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
      // The handlers go before the state change, so that the shutdown itself raises no more
      // signals into this code; the closed state is reported at the end instead.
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
      // Both elements live in the pipeline and may vanish with the unref below, so the borrowed
      // pointers are cleared first.
      webrtc_ = nullptr;
      videoEncoder_ = nullptr;
      shared_->pipeline = nullptr;
      gst_object_unref(pipeline);
    });
  }
  statsTimer_.cancel();
  // The tracks hold their own references to their bins and outlast the pipeline. This also
  // releases devices that were opened by an open() that failed before there was a pipeline.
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
  // A coroutine still waiting for candidates would otherwise stay suspended for good; after
  // close() it resumes into checkClosing() and fails.
  signalGathered();
  // The listener hears that the picture is gone before it hears that the media closed, and
  // clearing the events afterwards makes that the last report. From the destructor they are
  // already empty.
  if (events_.peerVideo && lastPeerVideo_) events_.peerVideo(false);
  if (events_.state) events_.state(MediaState::closed);
  events_ = {};
  relayLog(QStringLiteral("call media closed"));
}

}  // namespace velaro::app::calls
