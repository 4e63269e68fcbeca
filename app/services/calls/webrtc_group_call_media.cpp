/*
 * Carries one member's side of a group call over a single webrtcbin: it sends the microphone and
 * camera, plays what the relay forwards, and encrypts or decrypts frames in pad probes. publish()
 * comes first, since it builds the pipeline and returns the offer; applyAnswer(), answerOffer()
 * and enableEncryption() throw without that connection. GStreamer's threads never touch the media
 * object directly: they work on a reference-counted Shared and post anything else to the main
 * thread, where it is dropped once the media pointer is cleared. Remote tracks and the call key
 * may arrive in either order, and each path starts the receiver cryptors the other could not. A
 * failure in one of the guarded steps closes the whole media, and release() runs once.
 */
#include "services/calls/webrtc_group_call_media.h"

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <map>
#include <mutex>

#include "runtime/errors.h"
#include "runtime/log.h"
#include "services/calls/call_media.h"
#include "services/calls/frame_cryptor.h"
#include "services/calls/video_frame_slot.h"
#include "services/calls/webrtc_peer.h"

namespace velaro::app::calls {

// What GStreamer's threads share with the media: the cryptors of the frame
// probes (senders by kind, receivers by mid), the pictures and the decoded
// counts by mid. The media pointer is read and cleared on the main thread.
struct WebRtcGroupCallMedia::Shared {
  WebRtcGroupCallMedia* media = nullptr;
  std::shared_ptr<RtcBackend> backend;
  // Borrowed: the media owns the pipeline's reference. An owning pointer here would form a cycle,
  // because the pipeline's probes and signal handlers hold this struct.
  GstElement* pipeline = nullptr;
  // Guards the four maps below, which are filled and read from different threads. It is mutable so
  // that the const lookup can take it.
  mutable std::mutex lock;
  std::map<QString, std::shared_ptr<FrameCryptor>> senders;
  std::map<QString, std::shared_ptr<FrameCryptor>> receivers;
  std::map<QString, std::shared_ptr<VideoFrameSlot>> pictures;
  std::map<QString, std::shared_ptr<std::atomic<std::uint64_t>>> decoded;
  std::shared_ptr<VideoFrameSlot> ownPicture = std::make_shared<VideoFrameSlot>();

  // Hands out a shared copy, so a frame already being processed keeps its cryptor alive even if
  // release() clears the map meanwhile. The lock covers only the lookup, not the work on the
  // frame. A key with no cryptor gives null.
  std::shared_ptr<FrameCryptor> cryptor(bool sending, const QString& key) const {
    const std::scoped_lock hold(lock);
    const auto& cryptors = sending ? senders : receivers;
    const auto found = cryptors.find(key);
    return found == cryptors.end() ? nullptr : found->second;
  }

  // Creates the slot on first request, whichever side asks first. The interface may call
  // showVideo() before the track's pad exists, and the pad later finds the same slot with the sink
  // already set.
  std::shared_ptr<VideoFrameSlot> picture(const QString& mid) {
    const std::scoped_lock hold(lock);
    auto& slot = pictures[mid];
    if (!slot) slot = std::make_shared<VideoFrameSlot>();
    return slot;
  }
};

namespace {

using GroupMediaShared = std::shared_ptr<WebRtcGroupCallMedia::Shared>;

// These strings are also data: they are compared with the pad's kind, used as keys of the sender
// cryptors, and returned as the kinds of the published tracks.
const QString kGroupAudio = QStringLiteral("audio");
const QString kGroupVideo = QStringLiteral("video");
const QString kGroupMediaClosed = QStringLiteral("group call media closed");

// The media pointer is tested when the work runs on the main thread, not when it is posted. Work
// still queued when release() clears the pointer therefore does nothing, and the captured
// reference keeps the struct valid until then.
template <class Work>
void postToGroupMedia(const GroupMediaShared& shared, Work work) {
  postToMainThread([shared, work = std::move(work)]() mutable {
    if (shared->media) work(*shared->media);
  });
}

// Each handler or probe gets its own heap-allocated shared pointer, passed as untyped data. The
// destroy callback given at registration must delete it, otherwise the shared state is never
// freed.
gpointer groupSharedRef(const GroupMediaShared& shared) { return new GroupMediaShared(shared); }
void dropGroupSharedRef(gpointer data, GClosure* = nullptr) { delete static_cast<GroupMediaShared*>(data); }
// Same job as the function above with another signature: a probe's destroy callback takes one
// argument, a signal closure's takes two, and a default argument does not change a function's
// type.
void dropGroupSharedProbeRef(gpointer data) { delete static_cast<GroupMediaShared*>(data); }
GroupMediaShared& groupSharedOf(gpointer data) { return *static_cast<GroupMediaShared*>(data); }

// The pad names its cryptor: a sender's kind or a receiver's mid.
template <bool sending>
GstPadProbeReturn groupFrameProbe(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  // The cryptor is looked up again for each buffer, so one installed after the media is flowing
  // takes effect on the next frame without relinking anything.
  const QString key = QString::fromUtf8(static_cast<const char*>(g_object_get_data(G_OBJECT(pad), "cryptor")));
  return static_cast<GstPadProbeReturn>(transformWebRtcFrame(info, groupSharedOf(data)->cryptor(sending, key)));
}

// Puts the frame probe on the element's source pad: after the encoder when sending, after the
// depayloader when receiving. At both points buffers hold encoded frames, not RTP packets.
void probeGroupFrames(GstElement* element, const QString& key, bool sending, const GroupMediaShared& shared) {
  GstPad* src = gst_element_get_static_pad(element, "src");
  // The UTF-8 bytes are a temporary that dies with this statement, so the pad gets its own copy
  // and frees it with g_free.
  g_object_set_data_full(G_OBJECT(src), "cryptor", g_strdup(key.toUtf8().constData()), g_free);
  gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER, sending ? groupFrameProbe<true> : groupFrameProbe<false>,
                    groupSharedRef(shared), dropGroupSharedProbeRef);
  // Drops only the reference taken by the lookup; the element still owns the pad, and the probe
  // stays on it.
  gst_object_unref(src);
}

using GroupFrameCount = std::shared_ptr<std::atomic<std::uint64_t>>;

// Runs on a streaming thread while decodedFrames() reads on another, hence the atomic counter.
GstPadProbeReturn countGroupFrame(GstPad*, GstPadProbeInfo*, gpointer data) {
  ++**static_cast<GroupFrameCount*>(data);
  return GST_PAD_PROBE_OK;
}

// Gives an empty string for a null transceiver or one whose mid is not set yet; g_free accepts
// null. The property read returns a copy that has to be freed here.
QString transceiverMid(GstWebRTCRTPTransceiver* transceiver) {
  gchar* mid = nullptr;
  if (transceiver) g_object_get(transceiver, "mid", &mid, nullptr);
  const QString text = QString::fromUtf8(mid);
  g_free(mid);
  return text;
}

QString groupPadMid(GstPad* pad) {
  GstWebRTCRTPTransceiver* transceiver = nullptr;
  // Reading an object property takes a reference, which is dropped below once the mid has been
  // copied out.
  g_object_get(pad, "transceiver", &transceiver, nullptr);
  const QString mid = transceiverMid(transceiver);
  if (transceiver) gst_object_unref(transceiver);
  return mid;
}

// depayloader ! (decrypting probe) ! decoder ! output, on webrtcbin's thread.
void onGroupWebRtcPad(GstElement*, GstPad* pad, gpointer data) {
  // webrtcbin also announces the sink pads requested for our own senders; only source pads carry
  // remote media.
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  const GroupMediaShared& shared = groupSharedOf(data);
  const QString mid = groupPadMid(pad);
  // Cryptor, picture and counter are all filed under the mid, so a pad without one cannot be
  // served.
  if (mid.isEmpty()) return;
  const bool video = webRtcPadKind(pad) == kGroupVideo;
  GstElement* output = video ? makeVideoSlotSink(shared->picture(mid)) : shared->backend->makeAudioOutput();
  const WebRtcDecodeChain chain = makeWebRtcDecodeChain(shared->pipeline, video, output);
  probeGroupFrames(chain.depayloader, mid, false, shared);
  auto count = std::make_shared<std::atomic<std::uint64_t>>(0);
  {
    // A new pad for a known mid replaces the counter, so its count starts again from 0. The map
    // and the probe share ownership, and either may go first.
    const std::scoped_lock hold(shared->lock);
    shared->decoded[mid] = count;
  }
  GstPad* decoded = gst_element_get_static_pad(chain.decoder, "src");
  gst_pad_add_probe(decoded, GST_PAD_PROBE_TYPE_BUFFER, countGroupFrame, new GroupFrameCount(count),
                    [](gpointer held) { delete static_cast<GroupFrameCount*>(held); });
  gst_object_unref(decoded);
  // Started only after both probes are in place, so that the first frame is already decrypted and
  // counted like the later ones.
  startWebRtcDecodeChain(chain, pad);
  postToGroupMedia(shared, [mid, video](WebRtcGroupCallMedia& media) { media.onTrackFromFacility(mid, video); });
}

void onGroupWebRtcConnection(GstElement* webrtc, GParamSpec*, gpointer data) {
  GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
  g_object_get(webrtc, "connection-state", &state, nullptr);
  postToGroupMedia(groupSharedOf(data),
                   [state](WebRtcGroupCallMedia& media) { media.onConnectionStateFromFacility(state); });
}

// "stun://host:port" as webrtcbin takes it.
QString groupStunUri(const QString& url) {
  QString rest = url.mid(url.indexOf(QLatin1Char(':')) + 1);
  rest = rest.left(rest.indexOf(QLatin1Char('?')) < 0 ? rest.size() : rest.indexOf(QLatin1Char('?')));
  return QStringLiteral("stun://") + rest;
}

// Holds the shared state instead of the media, so a capture that ends after release() finds a null
// pointer and reports nothing.
std::function<void()> capturesEndedSeat(const GroupMediaShared& shared) {
  return [shared] {
    if (shared->media) shared->media->onCaptureEndedFromFacility();
  };
}

// Logs and swallows what a release step throws. release() also runs from the destructor, where an
// escaping exception would terminate the program, and the steps after a failed one must still run.
void groupQuiet(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    relayLog(QStringLiteral("gcall release failed: ") + logType(std::current_exception()));
  }
}

}  // namespace

WebRtcGroupCallMedia::WebRtcGroupCallMedia(std::shared_ptr<RtcBackend> backend)
    : backend_(std::move(backend)), shared_(std::make_shared<Shared>()) {
  shared_->media = this;
  shared_->backend = backend_;
}

// Whoever listened may be gone already: the release tells nobody.
WebRtcGroupCallMedia::~WebRtcGroupCallMedia() {
  events_ = {};
  if (!closing_) release();
}

// Long steps call this again after a wait, since close() may have run while they were suspended.
void WebRtcGroupCallMedia::check() const {
  if (closing_) throw StateError(kGroupMediaClosed);
}

// Throws the same error before publish() has opened a connection as after close(). Callers fetch
// the pointer anew after each wait instead of keeping it, because release() clears it.
GstElement* WebRtcGroupCallMedia::pcOrThrow() const {
  check();
  if (!webrtc_) throw StateError(kGroupMediaClosed);
  return webrtc_;
}

// Runs a step and, if it throws, closes the media before passing the same exception on. This
// applies to misuse too: a second publish() or enableEncryption() ends the call. The exception is
// stored first because co_await is not allowed inside a catch block.
template <class T>
QCoro::Task<T> WebRtcGroupCallMedia::guard(QCoro::Task<T> step) {
  std::exception_ptr failure;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(step);
      co_return;
    } else {
      co_return co_await std::move(step);
    }
  } catch (...) {
    failure = std::current_exception();
    relayLog(QStringLiteral("gcall media error: ") + logType(failure));
  }
  QCoro::Task<void> closing = close();
  co_await std::move(closing);
  std::rethrow_exception(failure);
}

QCoro::Task<GroupCallPublished> WebRtcGroupCallMedia::publish(QList<IceServer> servers, bool video) {
  return guard(publishSteps(std::move(servers), video));
}

QCoro::Task<void> WebRtcGroupCallMedia::applyAnswer(QString answerSdp) {
  return guard(applySteps(std::move(answerSdp)));
}

QCoro::Task<QString> WebRtcGroupCallMedia::answerOffer(QString offerSdp) {
  return guard(answerSteps(std::move(offerSdp)));
}

QCoro::Task<void> WebRtcGroupCallMedia::enableEncryption(const SecretBytes& callKey) {
  return guard(encryptionSteps(callKey));
}

// A camera that fails to open is logged and not rethrown: camera_ stays as it was, and publishing
// goes on without a video line.
QCoro::Task<void> WebRtcGroupCallMedia::captureCamera() {
  try {
    QCoro::Task<RtcStream> opening = backend_->getUserMedia(cameraConstraints());
    camera_ = co_await std::move(opening);
  } catch (...) {
    relayLog(QStringLiteral("gcall camera unavailable: ") + logType(std::current_exception()));
  }
  watchCaptureEnds(camera_, capturesEndedSeat(shared_));
}

bool WebRtcGroupCallMedia::hasCameraTrack() const { return cameraCapturing(camera_); }

std::optional<CaptureProblem> WebRtcGroupCallMedia::microphoneProblem() const {
  return callMicrophoneProblem(mic_, microphone_);
}

void WebRtcGroupCallMedia::onCaptureEndedFromFacility() {
  if (closing_) return;
  relayLog(QStringLiteral("gcall capture ended"));
  if (events_.devices) events_.devices();
}

QCoro::Task<GroupCallPublished> WebRtcGroupCallMedia::publishSteps(QList<IceServer> servers, bool video) {
  check();
  // The pipeline is built only after the captures, so the microphone is tested as well: it catches
  // a second publish() that arrives while the first is still opening the camera.
  if (pipeline_ || mic_.audio) throw StateError(QStringLiteral("already published"));
  QCoro::Task<bool> asking = backend_->micPermission();
  if (!co_await std::move(asking))
    throw CallMediaException(QStringLiteral("没有麦克风权限，请到系统设置中开启"));
  QCoro::Task<CallMicrophone> capturing = openCallMicrophone(*backend_, "gcall");
  CallMicrophone microphone = co_await std::move(capturing);
  // The problem is kept for microphoneProblem(), and a missing microphone does not stop the call;
  // its line is simply left out of the offer.
  microphone_ = microphone.problem;
  mic_ = std::move(microphone.stream);
  watchCaptureEnds(mic_, capturesEndedSeat(shared_));
  if (video) {
    QCoro::Task<void> camera = captureCamera();
    co_await std::move(camera);
  }
  // The waits above may have let close() run. Building a pipeline after that would leak it,
  // because release() does not run a second time.
  check();
  if (!startRtcFacility()) throw StateError(QStringLiteral("GStreamer unavailable"));
  openConnection(servers);
  // Microphone before camera: this order fixes sentKinds_ and so the pairing of media lines and
  // kinds in publishedTracks().
  if (mic_.audio) linkSender(mic_.audio->bin(), false);
  if (camera_.video) linkSender(camera_.video->bin(), true);
  // A seat that sends nothing still needs a line to receive on.
  if (sentKinds_.isEmpty()) addReceiveOnlyLine(webrtc_, kReceivedAudioCaps);
  gst_element_set_state(pipeline_, GST_STATE_PLAYING);

  QCoro::Task<WebRtcDescription> creating = createWebRtcLocal(pcOrThrow(), "create-offer", "create offer", "offer");
  const WebRtcDescription offer = co_await std::move(creating);
  QCoro::Task<void> setting = setWebRtcLocal(pcOrThrow(), offer);
  co_await std::move(setting);
  // Sent at once: the relay learns our candidates from our checks.
  co_return GroupCallPublished{webRtcLocalSdp(pcOrThrow(), offer), publishedTracks(*offer)};
}

void WebRtcGroupCallMedia::openConnection(const QList<IceServer>& servers) {
  // Turns the floating reference of a new pipeline into one owned here, which release() gives
  // back. webrtcbin is then owned by the pipeline, so webrtc_ is valid only as long as that is.
  pipeline_ = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr)));
  shared_->pipeline = pipeline_;
  webrtc_ = makeRtcElement("webrtcbin");
  // All media lines share one transport, so a single connection is set up however many tracks
  // there are.
  g_object_set(webrtc_, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
  bool stunSet = false;
  for (const IceServer& server : servers) {
    for (const QString& url : server.urls) {
      if (isTurnUrl(url)) {
        gboolean added = FALSE;
        g_signal_emit_by_name(webrtc_, "add-turn-server", webRtcTurnUri(url, server).toUtf8().constData(), &added);
      } else if (url.startsWith(QLatin1String("stun:")) && !stunSet) {
        // webrtcbin takes one STUN server.
        g_object_set(webrtc_, "stun-server", groupStunUri(url).toUtf8().constData(), nullptr);
        stunSet = true;
      }
    }
  }
  gst_bin_add(GST_BIN(pipeline_), webrtc_);
  // The handler ids are kept so that release() can disconnect them before it shuts the pipeline
  // down.
  handlers_.append(g_signal_connect_data(webrtc_, "notify::connection-state",
                                         G_CALLBACK(onGroupWebRtcConnection), groupSharedRef(shared_),
                                         dropGroupSharedRef, GConnectFlags{}));
  handlers_.append(g_signal_connect_data(webrtc_, "pad-added", G_CALLBACK(onGroupWebRtcPad),
                                         groupSharedRef(shared_), dropGroupSharedRef, GConnectFlags{}));
}

// capture ! encoder ! (encrypting probe) ! packetiser ! webrtcbin
void WebRtcGroupCallMedia::linkSender(GstElement* source, bool video) {
  gst_bin_add(GST_BIN(pipeline_), source);
  // An element with a locked state ignores its parent's state changes; unlocked, the source
  // follows the pipeline to playing and back.
  gst_element_set_locked_state(source, FALSE);
  GstElement* feed = video ? splitWebRtcPreview(pipeline_, source, shared_->ownPicture) : source;
  GstElement* encoder = linkWebRtcEncoder(pipeline_, webrtc_, feed, video);
  const QString kind = video ? kGroupVideo : kGroupAudio;
  probeGroupFrames(encoder, kind, true, shared_);
  gst_element_sync_state_with_parent(source);
  if (video) videoEncoder_ = encoder;
  // Appended in link order. publishedTracks() relies on that, and encryptionSteps() starts one
  // cryptor for each entry.
  sentKinds_.append(kind);
}

// Our senders' media lines come first, in the order they were linked;
// webrtcbin names a transceiver's mid only once an answer is in.
QList<GroupCallTrack> WebRtcGroupCallMedia::publishedTracks(const GstWebRTCSessionDescription& offer) const {
  QList<GroupCallTrack> tracks;
  const guint lines = gst_sdp_message_medias_len(offer.sdp);
  for (qsizetype index = 0; index < sentKinds_.size() && static_cast<guint>(index) < lines; ++index) {
    const char* mid = gst_sdp_media_get_attribute_val(gst_sdp_message_get_media(offer.sdp, static_cast<guint>(index)),
                                                      "mid");
    if (mid && *mid) tracks.append(GroupCallTrack{QString::fromUtf8(mid), sentKinds_[index]});
  }
  return tracks;
}

QCoro::Task<void> WebRtcGroupCallMedia::applySteps(QString answerSdp) {
  QCoro::Task<void> setting = setWebRtcRemoteThenCandidates(pcOrThrow(), GST_WEBRTC_SDP_TYPE_ANSWER,
                                                          std::move(answerSdp));
  co_await std::move(setting);
  // Turns an answer that was applied while the media was being closed into an error instead of a
  // success.
  check();
}

// Serves offers that come from the other side on the connection publish() opened. The order is
// fixed by the WebRTC negotiation: the remote offer is set first, then the answer is created from
// it and set locally.
QCoro::Task<QString> WebRtcGroupCallMedia::answerSteps(QString offerSdp) {
  QCoro::Task<void> applying = setWebRtcRemoteThenCandidates(pcOrThrow(), GST_WEBRTC_SDP_TYPE_OFFER,
                                                           std::move(offerSdp));
  co_await std::move(applying);
  QCoro::Task<WebRtcDescription> creating =
      createWebRtcLocal(pcOrThrow(), "create-answer", "create answer", "answer");
  const WebRtcDescription answer = co_await std::move(creating);
  QCoro::Task<void> setting = setWebRtcLocal(pcOrThrow(), answer);
  co_await std::move(setting);
  co_return webRtcLocalSdp(pcOrThrow(), answer);
}

QCoro::Task<void> WebRtcGroupCallMedia::encryptionSteps(const SecretBytes& callKey) {
  // Used only for its check: sentKinds_ is filled while publish() opens the connection, so an
  // earlier call would find no senders to encrypt.
  pcOrThrow();
  if (keys_) throw StateError(QStringLiteral("encryption already enabled"));
  keys_ = std::make_shared<FrameKeyProvider>(
      KeyProviderOptions{.sharedKey = true, .ratchetSalt = QByteArray(kGroupCallRatchetSalt)});
  // One shared key serves every participant. It is stored under index 0, the same index
  // startCryptor() selects; the two must change together.
  keys_->setKey(QString(), 0, callKey);
  for (const QString& kind : sentKinds_) {
    startCryptor(true, kind, QStringLiteral("self"), kind == kGroupVideo ? FrameCodec::vp8 : FrameCodec::audio);
  }
  // Pullers drop frames until our first encrypted key frame.
  if (videoEncoder_) forceWebRtcKeyFrame(videoEncoder_);
  // Covers tracks that arrived before the key. Later ones are handled by onTrackFromFacility(),
  // which finds keys_ set.
  for (const QString& mid : remoteMids_) cryptReceiver(mid);
  co_return;
}

void WebRtcGroupCallMedia::startCryptor(bool sending, const QString& key, const QString& participant,
                                        FrameCodec codec) {
  if (closing_) return;
  auto cryptor = std::make_shared<FrameCryptor>(
      keys_, participant, sending ? FrameDirection::encrypt : FrameDirection::decrypt,
      codec,
      [](FrameCryptorState state) {
        if (state == FrameCryptorState::new_ || state == FrameCryptorState::ok) return;
        postToMainThread([state] {
          relayLog(QStringLiteral("gcall frame cryptor ") + QLatin1String(frameCryptorStateName(state)));
        });
      });
  cryptor->setKeyIndex(0);
  cryptor->setEnabled(true);
  // The cryptor enters the map only once its key index and enabled flag are set, so a probe on
  // another thread cannot pick up a half-configured one.
  const std::scoped_lock hold(shared_->lock);
  (sending ? shared_->senders : shared_->receivers)[key] = std::move(cryptor);
}

void WebRtcGroupCallMedia::cryptReceiver(const QString& mid) {
  // Returning without a key is normal, as encryptionSteps() comes back for the mid later. The set
  // keeps a repeated track report from replacing a cryptor already in use.
  if (!keys_ || closing_ || cryptedReceivers_.contains(mid)) return;
  cryptedReceivers_.insert(mid);
  startCryptor(false, mid, mid, remoteVideo_.contains(mid) ? FrameCodec::vp8 : FrameCodec::audio);
}

void WebRtcGroupCallMedia::onConnectionStateFromFacility(int state) {
  // States that mediaStateOf() does not map are dropped without an event.
  const std::optional<MediaState> reported = mediaStateOf(state);
  if (!reported || closing_) return;
  if (events_.state) events_.state(*reported);
}

void WebRtcGroupCallMedia::onTrackFromFacility(const QString& mid, bool video) {
  if (closing_) return;
  if (!remoteMids_.contains(mid)) remoteMids_.append(mid);
  // Has to come before cryptReceiver(), which picks the codec from this set; a video mid missing
  // here would be treated as audio.
  if (video) remoteVideo_.insert(mid);
  // A cryptor that cannot be started is logged, and the listener is still told about the track.
  try {
    cryptReceiver(mid);
  } catch (...) {
    relayLog(QStringLiteral("gcall receiver cryptor failed: ") + logType(std::current_exception()));
  }
  if (events_.remoteAdded) events_.remoteAdded();
}

// Gives 0 for a mid whose pad has not appeared yet, so callers need not know whether the track
// exists.
std::uint64_t WebRtcGroupCallMedia::decodedFrames(const QString& mid) const {
  const std::scoped_lock hold(shared_->lock);
  const auto found = shared_->decoded.find(mid);
  return found == shared_->decoded.end() ? 0 : found->second->load();
}

void WebRtcGroupCallMedia::showVideo(const QString& mid, QVideoSink* sink) { shared_->picture(mid)->show(sink); }

void WebRtcGroupCallMedia::showOwnVideo(QVideoSink* sink) { shared_->ownPicture->show(sink); }

void WebRtcGroupCallMedia::setMuted(bool muted) {
  // The choice is not stored: without an open microphone the call has no effect.
  if (mic_.audio) mic_.audio->setEnabled(!muted);
}

void WebRtcGroupCallMedia::setSpeaker(bool on) {
  // Recorded before the attempt, so release() switches the speaker off again even if this call
  // threw halfway.
  speakerOn_ = on;
  try {
    backend_->setSpeakerphoneOn(on);
  } catch (...) {
    relayLog(QStringLiteral("gcall speaker failed: ") + logType(std::current_exception()));
  }
}

// A camera that is off sends no frames at all.
void WebRtcGroupCallMedia::setCamera(bool on) {
  if (!camera_.video || !videoEncoder_ || closing_) return;
  try {
    camera_.video->setEnabled(on);
    // VP8 delta frames build on earlier ones, so after a pause a key frame gives receivers a
    // picture they can decode on its own.
    if (on) forceWebRtcKeyFrame(videoEncoder_);
  } catch (...) {
    relayLog(QStringLiteral("gcall camera failed: ") + logType(std::current_exception()));
  }
}

// One camera per machine here: nothing to switch to.
void WebRtcGroupCallMedia::switchCamera() {}

QCoro::Task<void> WebRtcGroupCallMedia::close() {
  if (!closing_) {
    // Set before release(), which reports the closed state to the listener: if that calls close()
    // again, it finds the media already closing and does not release twice.
    closing_ = Pending<void>::completed();
    release();
  }
  return closing_->result();
}

void WebRtcGroupCallMedia::release() {
  // Comes first, so that calls still queued from GStreamer's threads find no media while the rest
  // is taken down.
  shared_->media = nullptr;
  groupQuiet([this] {
    const std::scoped_lock hold(shared_->lock);
    for (auto* cryptors : {&shared_->senders, &shared_->receivers}) {
      // Disabled as well as removed, because a probe may still hold a cryptor it looked up just
      // before the map was cleared.
      for (auto& [key, cryptor] : *cryptors) cryptor->setEnabled(false);
      cryptors->clear();
    }
  });
  groupQuiet([this] {
    if (keys_) keys_->dispose();
    keys_.reset();
  });
  if (GstElement* pipeline = std::exchange(pipeline_, nullptr)) {
    groupQuiet([this, pipeline] {
      // Needs webrtc_, which is why the pointer is cleared only in the next step.
      for (const unsigned long handler : std::exchange(handlers_, {})) g_signal_handler_disconnect(webrtc_, handler);
      gst_element_set_state(pipeline, GST_STATE_NULL);
    });
    // A step of its own, so the pipeline is unreferenced and the pointers are cleared even if the
    // shutdown above throws.
    groupQuiet([this, pipeline] {
      webrtc_ = nullptr;
      videoEncoder_ = nullptr;
      shared_->pipeline = nullptr;
      gst_object_unref(pipeline);
    });
  }
  for (RtcStream* stream : {&mic_, &camera_}) {
    groupQuiet([stream] {
      // Stopping and dropping a stream are separate steps, so one whose stop throws is still let
      // go.
      if (stream->audio) stream->audio->stop();
      if (stream->video) stream->video->stop();
    });
    groupQuiet([stream] { *stream = RtcStream(); });
  }
  remoteMids_.clear();
  remoteVideo_.clear();
  if (speakerOn_) groupQuiet([this] { backend_->setSpeakerphoneOn(false); });
  // Told last, when everything is already released; the destructor empties events_ beforehand, so
  // then nobody is called.
  if (events_.state) events_.state(MediaState::closed);
  events_ = {};
}

}  // namespace velaro::app::calls
