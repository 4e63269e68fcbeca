/*
 * A WebRTC peer on GStreamer's webrtcbin that sends test audio and, if asked, video, and records
 * the packets it receives. The constructor builds and starts the pipeline; publish() with
 * apply_answer() negotiates sending, and answer_offer() accepts lines from the other side. Pad
 * probes and signal handlers run on GStreamer's threads and pass packets, keyframe requests and
 * candidates to the on_ methods. These keep their records under lock_ and wake waiting callers
 * through changed_. The getters return copies, so a test can compare them while the media flows
 * on.
 */
#include "webrtc_test_peer.h"

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/rtp/rtp.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>
#include <openssl/crypto.h>

#include <functional>
#include <stdexcept>

namespace velaro::relay_client {
namespace {

// As in the relay: OpenSSL leaves its state to the end of the process, so
// that a streaming thread ending after the exit handlers keeps its own.
[[maybe_unused]] const bool kOpenSslLeftToExit = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

// Bound on the received payloads kept per line; once reached, further packets are counted but
// their payloads aren't stored in that map.
constexpr std::size_t kKeptPayloads = 4000;
// Bound on the timed payloads kept, for sent video and for each received line.
constexpr std::size_t kTimedPayloads = 50000;

// The element comes with a floating reference, which the bin it is added to takes over. A missing
// plugin gives an exception that names the element.
GstElement* make(const char* factory) {
  GstElement* element = gst_element_factory_make(factory, nullptr);
  if (!element) throw std::runtime_error(std::string("no GStreamer element ") + factory);
  return element;
}

// Turns webrtcbin's asynchronous promise into a blocking call. The result is a copy the caller
// must free, or null when the promise came back without a reply; an "error" field becomes an
// exception.
GstStructure* wait_reply(const std::function<void(GstPromise*)>& send) {
  GstPromise* promise = gst_promise_new();
  send(promise);
  gst_promise_wait(promise);
  const GstStructure* reply = gst_promise_get_reply(promise);
  // The reply belongs to the promise and goes away with the unref below, hence the copy.
  GstStructure* copy = reply ? gst_structure_copy(reply) : nullptr;
  gst_promise_unref(promise);
  if (copy && gst_structure_has_field(copy, "error")) {
    GError* error = nullptr;
    gst_structure_get(copy, "error", G_TYPE_ERROR, &error, nullptr);
    const std::string text = error ? error->message : "webrtcbin error";
    if (error) g_error_free(error);
    gst_structure_free(copy);
    throw std::runtime_error(text);
  }
  return copy;
}

// The session description takes over the parsed message, so freeing the description frees both.
GstWebRTCSessionDescription* description(GstWebRTCSDPType type, const std::string& sdp) {
  GstSDPMessage* message = nullptr;
  gst_sdp_message_new_from_text(sdp.c_str(), &message);
  return gst_webrtc_session_description_new(type, message);
}

std::string text_of(const GstWebRTCSessionDescription* made) {
  gchar* text = gst_sdp_message_as_text(made->sdp);
  std::string sdp(text);
  g_free(text);
  return sdp;
}

void set(GstElement* webrtc, const char* signal, GstWebRTCSessionDescription* made) {
  GstStructure* reply =
      wait_reply([&](GstPromise* promise) { g_signal_emit_by_name(webrtc, signal, made, promise); });
  if (reply) gst_structure_free(reply);
}

// Asks webrtcbin for an offer or answer and hands it to the caller, who must free it. The value
// read from the reply is a copy of its own, so the reply can be freed before it is returned.
GstWebRTCSessionDescription* create(GstElement* webrtc, const char* signal, const char* field) {
  GstStructure* reply =
      wait_reply([&](GstPromise* promise) { g_signal_emit_by_name(webrtc, signal, nullptr, promise); });
  GstWebRTCSessionDescription* made = nullptr;
  if (reply) gst_structure_get(reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &made, nullptr);
  if (reply) gst_structure_free(reply);
  if (!made) throw std::runtime_error(std::string(signal) + " made nothing");
  return made;
}

// As the application does: the description first, its candidates after.
void set_remote(GstElement* webrtc, GstWebRTCSDPType type, const std::string& sdp) {
  std::string kept;
  std::vector<std::pair<guint, std::string>> candidates;
  // Counts the m= lines. Lines before the first belong to the session, and -1 keeps a candidate
  // there from getting an index.
  int section = -1;
  std::size_t start = 0;
  while (start < sdp.size()) {
    std::size_t end = sdp.find("\r\n", start);
    if (end == std::string::npos) end = sdp.size();
    const std::string line = sdp.substr(start, end - start);
    // Steps over the line break. Without a final one, start ends up past the size, which also ends
    // the loop.
    start = end + 2;
    if (line.starts_with("m=")) ++section;
    if (line.starts_with("a=candidate:") && section >= 0) {
      // Drops the "a=", leaving "candidate:...", and pairs it with the zero-based index of its
      // media section.
      candidates.emplace_back(static_cast<guint>(section), line.substr(2));
    } else if (!line.starts_with("a=end-of-candidates") && !line.empty()) {
      kept += line + "\r\n";
    }
  }
  GstWebRTCSessionDescription* made = description(type, kept);
  set(webrtc, "set-remote-description", made);
  gst_webrtc_session_description_free(made);
  // Added after the remote description is set, because the index refers to a media section of that
  // description.
  for (const auto& [index, candidate] : candidates) {
    g_signal_emit_by_name(webrtc, "add-ice-candidate", index, candidate.c_str());
  }
}

WebRtcTestPeer& peer_of(gpointer data) { return *static_cast<WebRtcTestPeer*>(data); }

// Copies the RTP payload and stores the sequence number. A buffer that can't be mapped as RTP
// gives an empty string and leaves seq as it was, so callers start it at 0.
std::string payload_of(GstBuffer* buffer, std::uint16_t* seq) {
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  if (!gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) return {};
  *seq = gst_rtp_buffer_get_seq(&rtp);
  std::string payload(static_cast<const char*>(gst_rtp_buffer_get_payload(&rtp)), gst_rtp_buffer_get_payload_len(&rtp));
  gst_rtp_buffer_unmap(&rtp);
  return payload;
}

// The packetiser pushes a frame's packets as one list.
GstPadProbeReturn sent_packet(GstPad*, GstPadProbeInfo* info, gpointer data) {
  const auto record = [&](GstBuffer* buffer) {
    std::uint16_t seq = 0;
    std::string payload = payload_of(buffer, &seq);
    peer_of(data).on_sent(seq, std::move(payload));
  };
  // The probe is installed for single buffers and for lists, and the macro that reads the data has
  // to match the type that came.
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
    GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
    for (guint i = 0; i < gst_buffer_list_length(list); ++i) record(gst_buffer_list_get(list, i));
  } else {
    record(GST_PAD_PROBE_INFO_BUFFER(info));
  }
  return GST_PAD_PROBE_OK;
}

// Counts the force-key-unit events that travel upstream towards the encoder. Returning OK lets
// them go on, so the encoder still acts on them.
GstPadProbeReturn keyframe_request(GstPad*, GstPadProbeInfo* info, gpointer data) {
  if (gst_video_event_is_force_key_unit(GST_PAD_PROBE_INFO_EVENT(info))) peer_of(data).on_keyframe_request();
  return GST_PAD_PROBE_OK;
}

// Context for the probe on one received line. The probe owns it and deletes it when it is removed;
// the peer is only borrowed.
struct ReceivedLine {
  WebRtcTestPeer* peer;
  std::string mid;
};

GstPadProbeReturn received_packet(GstPad*, GstPadProbeInfo* info, gpointer data) {
  const auto* line = static_cast<ReceivedLine*>(data);
  std::uint16_t seq = 0;
  std::string payload = payload_of(GST_PAD_PROBE_INFO_BUFFER(info), &seq);
  line->peer->on_received(line->mid, seq, std::move(payload));
  return GST_PAD_PROBE_OK;
}

void pad_added(GstElement*, GstPad* pad, gpointer data) { peer_of(data).on_pad_added(pad); }
void candidate_found(GstElement*, guint line, gchar* candidate, gpointer data) {
  peer_of(data).on_candidate(line, candidate);
}

}  // namespace

WebRtcTestPeer::WebRtcTestPeer(bool video, const std::string& name) : video_(video) {
  if (!gst_init_check(nullptr, nullptr, nullptr)) throw std::runtime_error("GStreamer does not start");
  // Sinking the floating reference makes it this object's own, to be released in the destructor.
  pipeline_ = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(name.c_str())));
  webrtc_ = make("webrtcbin");
  g_object_set(webrtc_, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
  // Connected before the pipeline plays, so that no incoming pad is missed.
  g_signal_connect(webrtc_, "pad-added", G_CALLBACK(pad_added), this);
  // libnice leaves loopback out unless told, and the relay is on it.
  GstWebRTCICE* ice = nullptr;
  g_object_get(webrtc_, "ice-agent", &ice, nullptr);
  gboolean added = FALSE;
  g_signal_emit_by_name(ice, "add-local-ip-address", "127.0.0.1", &added);
  gst_object_unref(ice);
  gst_bin_add(GST_BIN(pipeline_), webrtc_);
  // Audio goes first and video second. kinds_ records this order, and publish() relies on it to
  // name the media sections.
  link_source(false);
  if (video) link_source(true);
  gst_element_set_state(pipeline_, GST_STATE_PLAYING);
}

WebRtcTestPeer::~WebRtcTestPeer() {
  // Stops the streaming threads first, as their callbacks use this object and its maps. The pads
  // and the pipeline can then be released.
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  for (auto& [mid, pad] : pulled_pads_) gst_object_unref(pad);
  gst_object_unref(pipeline_);
}

void WebRtcTestPeer::link_source(bool video) {
  GstElement* source = make(video ? "videotestsrc" : "audiotestsrc");
  // Makes the source run in real time, as a camera or microphone would.
  g_object_set(source, "is-live", TRUE, nullptr);
  GstElement* encoder = make(video ? "vp8enc" : "opusenc");
  GstElement* payloader = make(video ? "rtpvp8pay" : "rtpopuspay");
  // The caps describe the RTP stream that webrtcbin offers. The nack-pli field puts picture loss
  // indication into the video section, through which the receiver can ask for a keyframe.
  GstCaps* caps = gst_caps_from_string(
      video ? "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000,rtcp-fb-nack-pli=true"
            : "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000");
  GstElement* filter = make("capsfilter");
  g_object_set(filter, "caps", caps, nullptr);
  gst_caps_unref(caps);
  if (video) {
    // Tuned for speed over quality. Regular keyframes may lie 3000 frames apart, which at 24
    // frames a second is 125 seconds, so they seldom blur the effect of a requested one.
    g_object_set(encoder, "deadline", G_GINT64_CONSTANT(1), "cpu-used", 8, "keyframe-max-dist", 3000, nullptr);
    GstElement* raw = make("capsfilter");
    GstCaps* small = gst_caps_from_string("video/x-raw,width=320,height=240,framerate=24/1");
    g_object_set(raw, "caps", small, nullptr);
    gst_caps_unref(small);
    gst_bin_add_many(GST_BIN(pipeline_), source, raw, encoder, payloader, filter, nullptr);
    gst_element_link_many(source, raw, encoder, payloader, filter, nullptr);
    GstPad* out = gst_element_get_static_pad(payloader, "src");
    // Probed at the payloader, before webrtcbin encrypts, so the payloads recorded are plain and
    // can be compared with those a receiver decrypts.
    gst_pad_add_probe(out, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                      sent_packet, this, nullptr);
    gst_pad_add_probe(out, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, keyframe_request, this, nullptr);
    gst_object_unref(out);
  } else {
    gst_bin_add_many(GST_BIN(pipeline_), source, encoder, payloader, filter, nullptr);
    gst_element_link_many(source, encoder, payloader, filter, nullptr);
  }
  GstPad* out = gst_element_get_static_pad(filter, "src");
  // Requesting a sink pad makes webrtcbin set up a sending line for it. The references to both
  // pads are given back below, since the elements keep their own.
  GstPad* in = gst_element_request_pad_simple(webrtc_, "sink_%u");
  gst_pad_link(out, in);
  gst_object_unref(out);
  gst_object_unref(in);
  kinds_.push_back(video ? "video" : "audio");
}

WebRtcTestPeer::Published WebRtcTestPeer::publish() {
  GstWebRTCSessionDescription* offer = create(webrtc_, "create-offer", "offer");
  set(webrtc_, "set-local-description", offer);
  // The text is that of the offer as created, so candidates found later aren't in it; trickle_to()
  // is the way to pass those on.
  Published published{text_of(offer), {}};
  // Pairs media section i with kinds_[i] and stops at the shorter of the two. A section without a
  // mid gets an empty name.
  for (std::size_t i = 0; i < kinds_.size() && i < gst_sdp_message_medias_len(offer->sdp); ++i) {
    const char* mid =
        gst_sdp_media_get_attribute_val(gst_sdp_message_get_media(offer->sdp, static_cast<guint>(i)), "mid");
    published.tracks.emplace_back(mid ? mid : "", kinds_[i]);
  }
  gst_webrtc_session_description_free(offer);
  return published;
}

void WebRtcTestPeer::apply_answer(const std::string& sdp) { set_remote(webrtc_, GST_WEBRTC_SDP_TYPE_ANSWER, sdp); }

std::string WebRtcTestPeer::answer_offer(const std::string& sdp) {
  // The offer has to be in place before create-answer, since the answer is built from it.
  set_remote(webrtc_, GST_WEBRTC_SDP_TYPE_OFFER, sdp);
  GstWebRTCSessionDescription* answer = create(webrtc_, "create-answer", "answer");
  set(webrtc_, "set-local-description", answer);
  std::string text = text_of(answer);
  gst_webrtc_session_description_free(answer);
  return text;
}

void WebRtcTestPeer::on_pad_added(GstPad* pad) {
  // webrtcbin reports the sink pads requested in link_source() as well; source pads are the ones
  // that carry received media.
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  GstWebRTCRTPTransceiver* transceiver = nullptr;
  g_object_get(pad, "transceiver", &transceiver, nullptr);
  gchar* mid = nullptr;
  if (transceiver) g_object_get(transceiver, "mid", &mid, nullptr);
  // The mid names the line in the received_ maps. It is empty if the pad has no transceiver or the
  // transceiver no mid yet.
  const std::string line = mid ? mid : "";
  g_free(mid);
  if (transceiver) gst_object_unref(transceiver);
  GstElement* sink = make("fakesink");
  // Takes packets as they arrive instead of by their timestamps, and without sync or async the new
  // sink doesn't hold up the running pipeline to wait for a first buffer.
  g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
  gst_bin_add(GST_BIN(pipeline_), sink);
  // An element added to a pipeline that already plays stays stopped until it is brought to the
  // state of its parent.
  gst_element_sync_state_with_parent(sink);
  GstPad* in = gst_element_get_static_pad(sink, "sink");
  // The probe is in place before the pads are linked, so the first packet is recorded too.
  gst_pad_add_probe(in, GST_PAD_PROBE_TYPE_BUFFER, received_packet, new ReceivedLine{this, line},
                    [](gpointer data) { delete static_cast<ReceivedLine*>(data); });
  gst_pad_link(pad, in);
  gst_object_unref(in);
  const std::scoped_lock hold(lock_);
  // Holds a reference of its own, used by request_keyframe() and released in the destructor.
  pulled_pads_[line] = GST_PAD(gst_object_ref(pad));
}

void WebRtcTestPeer::on_sent(std::uint16_t seq, std::string payload) {
  // Read before the lock is taken, so that waiting for it doesn't distort the time.
  const Instant now = std::chrono::steady_clock::now();
  const std::scoped_lock hold(lock_);
  // emplace keeps the first time if a payload is repeated. The payload is copied here because the
  // map below takes the original.
  if (sent_at_.size() < kTimedPayloads) sent_at_.emplace(payload, now);
  // Keyed by the 16-bit sequence number, so the map keeps the latest lap of
  // what was sent: a puller that joins late still finds its packets here.
  sent_payloads_[seq] = std::move(payload);
}

void WebRtcTestPeer::on_received(const std::string& mid, std::uint16_t seq, std::string payload) {
  const Instant now = std::chrono::steady_clock::now();
  {
    const std::scoped_lock hold(lock_);
    ++received_[mid];
    auto& timed = received_at_[mid];
    // Kept in order of arrival and with repeats, unlike the map of sent times.
    if (timed.size() < kTimedPayloads) timed.emplace_back(payload, now);
    auto& kept = received_payloads_[mid];
    // Keeps the first 4000 distinct sequence numbers and then stops, whereas sent_payloads_ goes
    // on overwriting.
    if (kept.size() < kKeptPayloads) kept[seq] = std::move(payload);
  }
  // Signalled after the lock is released, so a woken waiter can take it at once.
  changed_.notify_all();
}

std::map<std::string, WebRtcTestPeer::Instant> WebRtcTestPeer::video_sent_at() const {
  const std::scoped_lock hold(lock_);
  return sent_at_;
}

std::vector<std::pair<std::string, WebRtcTestPeer::Instant>> WebRtcTestPeer::received_at(const std::string& mid) const {
  const std::scoped_lock hold(lock_);
  const auto found = received_at_.find(mid);
  return found == received_at_.end() ? std::vector<std::pair<std::string, Instant>>{} : found->second;
}

// Sends this peer's candidates to the other one, which must outlive their use. Candidates found
// before the handler is connected aren't passed on, and those found after it wait for
// release_candidates().
void WebRtcTestPeer::trickle_to(WebRtcTestPeer& other) {
  trickle_to_ = &other;
  g_signal_connect(webrtc_, "on-ice-candidate", G_CALLBACK(candidate_found), this);
}

void WebRtcTestPeer::release_candidates() {
  std::vector<std::pair<unsigned, std::string>> held;
  {
    const std::scoped_lock hold(lock_);
    // The flag and the swap share one hold of the lock. A candidate found meanwhile is therefore
    // either in the list taken here or sees the flag and goes straight on; none is lost or sent
    // twice.
    candidates_released_ = true;
    held.swap(held_candidates_);
  }
  // Sent without the lock, as this calls into the other peer's webrtcbin.
  for (const auto& [line, candidate] : held) trickle_to_->add_candidate(line, candidate);
}

void WebRtcTestPeer::on_candidate(unsigned line, const std::string& candidate) {
  {
    const std::scoped_lock hold(lock_);
    if (!candidates_released_) {
      held_candidates_.emplace_back(line, candidate);
      return;
    }
  }
  trickle_to_->add_candidate(line, candidate);
}

void WebRtcTestPeer::add_candidate(unsigned line, const std::string& candidate) {
  g_signal_emit_by_name(webrtc_, "add-ice-candidate", line, candidate.c_str());
}

void WebRtcTestPeer::on_keyframe_request() {
  {
    const std::scoped_lock hold(lock_);
    ++keyframe_requests_;
  }
  changed_.notify_all();
}

std::size_t WebRtcTestPeer::wait_for_packets(const std::string& mid, std::size_t packets,
                                             std::chrono::seconds guard) {
  std::unique_lock hold(lock_);
  // On a timeout the count reached so far is returned and the caller has to compare it. An unknown
  // line counts as 0 and gets an entry in received_.
  changed_.wait_for(hold, guard, [&] { return received_[mid] >= packets; });
  return received_[mid];
}

std::size_t WebRtcTestPeer::packets(const std::string& mid) const {
  const std::scoped_lock hold(lock_);
  // Looks the line up with find, since operator[] would insert an entry and can't be used in a
  // const method.
  const auto found = received_.find(mid);
  return found == received_.end() ? 0 : found->second;
}

std::size_t WebRtcTestPeer::keyframe_requests() const {
  const std::scoped_lock hold(lock_);
  return keyframe_requests_;
}

std::size_t WebRtcTestPeer::wait_for_keyframe_requests(std::size_t requests, std::chrono::seconds guard) {
  std::unique_lock hold(lock_);
  changed_.wait_for(hold, guard, [&] { return keyframe_requests_ >= requests; });
  return keyframe_requests_;
}

void WebRtcTestPeer::request_keyframe(const std::string& mid) {
  GstPad* pad = nullptr;
  {
    const std::scoped_lock hold(lock_);
    const auto found = pulled_pads_.find(mid);
    // The extra reference keeps the pad alive after the lock is dropped, so the event can be sent
    // without holding lock_.
    if (found != pulled_pads_.end()) pad = GST_PAD(gst_object_ref(found->second));
  }
  if (!pad) throw std::runtime_error("no pulled line " + mid);
  // Sent upstream into webrtcbin, which passes the request to the sender over RTCP. It carries no
  // running time, so it applies at once.
  gst_pad_send_event(pad, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
  gst_object_unref(pad);
}

std::map<std::uint16_t, std::string> WebRtcTestPeer::sent_video_payloads() const {
  const std::scoped_lock hold(lock_);
  // The map is ordered by sequence number, not by sending time: after a wrap, packet 0 stands
  // before the older 65535.
  return sent_payloads_;
}

std::map<std::uint16_t, std::string> WebRtcTestPeer::received_payloads(const std::string& mid) const {
  const std::scoped_lock hold(lock_);
  const auto found = received_payloads_.find(mid);
  return found == received_payloads_.end() ? std::map<std::uint16_t, std::string>{} : found->second;
}

}  // namespace velaro::relay_client
