#include "calls/webrtc/seat_connection.h"

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <chrono>
#include <optional>

#include "calls/webrtc/sdp_media.h"
#include "http/api_error.h"

namespace velaro::relay::webrtc {
namespace {

// Packets of the publishers are passed on as soon as they are in order; a
// gap is waited for this long before it is given up.
constexpr guint kJitterLatencyMs = 20;
constexpr auto kGatheringTimeout = std::chrono::seconds(5);
// A live seat that sends media is never quiet this long: its microphone's
// packets (silence while muted) and its reports on what it receives keep
// coming. A seat whose program died sends nothing, and says nothing either.
constexpr std::int64_t kSilenceLimitMs = 20'000;

std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

SeatConnection& connection_of(gpointer data) { return *static_cast<SeatConnection*>(data); }

void pad_added(GstElement*, GstPad* pad, gpointer data) { connection_of(data).on_pad_added(pad); }
void candidate_found(GstElement*, guint mline, gchar* candidate, gpointer data) {
  connection_of(data).on_candidate(mline, candidate);
}
void gathering_changed(GstElement*, GParamSpec*, gpointer data) { connection_of(data).on_gathering_changed(); }
void connection_changed(GstElement*, GParamSpec*, gpointer data) { connection_of(data).on_connection_changed(); }

// webrtcbin puts a clocksync before each sending line, made for live
// sources: it holds every packet until its timestamp plus the pipeline's
// latency comes up on the clock. Forwarded packets are on time as they
// arrive (their timestamps are their arrival at the seat's jitter buffer),
// so waiting there only adds the call's latency to every packet.
void element_added(GstBin*, GstElement* element, gpointer) {
  const GstElementFactory* factory = gst_element_get_factory(element);
  if (factory && g_str_equal(GST_OBJECT_NAME(factory), "clocksync")) g_object_set(element, "sync", FALSE, nullptr);
}
// RTP and RTCP start with 128 to 191 (RFC 7983); DTLS records below.
bool is_rtp_or_rtcp(GstBuffer* buffer) {
  guint8 first = 0;
  return buffer && gst_buffer_extract(buffer, 0, &first, 1) == 1 && first >= 128 && first <= 191;
}
GstPadProbeReturn packet_arrived(GstPad*, GstPadProbeInfo* info, gpointer data) {
  GstBuffer* buffer = (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST)
                          ? gst_buffer_list_get(GST_PAD_PROBE_INFO_BUFFER_LIST(info), 0)
                          : GST_PAD_PROBE_INFO_BUFFER(info);
  if (is_rtp_or_rtcp(buffer)) connection_of(data).on_packet();
  return GST_PAD_PROBE_OK;
}
// Whatever comes in over the connection passes the nicesrc of webrtcbin's
// receiving transport.
void deep_element_added(GstBin*, GstBin*, GstElement* element, gpointer data) {
  const GstElementFactory* factory = gst_element_get_factory(element);
  if (!factory || !g_str_equal(GST_OBJECT_NAME(factory), "nicesrc")) return;
  GstPad* src = gst_element_get_static_pad(element, "src");
  if (!src) return;
  gst_pad_add_probe(src, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                    packet_arrived, data, nullptr);
  gst_object_unref(src);
}
GstPadProbeReturn caps_arrived(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
  GstCaps* caps = nullptr;
  gst_event_parse_caps(event, &caps);
  connection_of(data).start_line(pad, caps);
  return GST_PAD_PROBE_REMOVE;
}

std::string transceiver_mid(GstWebRTCRTPTransceiver* transceiver) {
  gchar* mid = nullptr;
  g_object_get(transceiver, "mid", &mid, nullptr);
  std::string text = mid ? mid : "";
  g_free(mid);
  return text;
}

bool is_any_address(const std::string& address) {
  return address.empty() || address == "0.0.0.0" || address == "::";
}

// UDP on the one address the relay listens on: no TCP candidates, and no
// UPnP search for a gateway, which only delays gathering.
void restrict_ice(GstElement* webrtc, const std::string& address) {
  GstWebRTCICE* ice = nullptr;
  g_object_get(webrtc, "ice-agent", &ice, nullptr);
  if (!ice) return;
  g_object_set(ice, "ice-tcp", FALSE, nullptr);
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent")) {
    GObject* agent = nullptr;
    g_object_get(ice, "agent", &agent, nullptr);
    if (agent && g_object_class_find_property(G_OBJECT_GET_CLASS(agent), "upnp")) {
      g_object_set(agent, "upnp", FALSE, nullptr);
    }
    if (agent) g_object_unref(agent);
  }
  if (!is_any_address(address)) {
    gboolean added = FALSE;
    g_signal_emit_by_name(ice, "add-local-ip-address", address.c_str(), &added);
  }
  gst_object_unref(ice);
}

guint transceiver_count(GstElement* webrtc) {
  GArray* transceivers = nullptr;
  g_signal_emit_by_name(webrtc, "get-transceivers", &transceivers);
  const guint count = transceivers ? transceivers->len : 0;
  if (transceivers) g_array_unref(transceivers);
  return count;
}

}  // namespace

SeatConnection::SeatConnection(GstElement* pipeline, const std::string& name, const std::string& ice_address,
                               TrackStarted started)
    : pipeline_(pipeline), webrtc_(make_element("webrtcbin", name)), started_(std::move(started)) {
  g_object_set(webrtc_, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency", kJitterLatencyMs, nullptr);
  restrict_ice(webrtc_, ice_address);
  handlers_.push_back(g_signal_connect(webrtc_, "element-added", G_CALLBACK(element_added), nullptr));
  handlers_.push_back(g_signal_connect(webrtc_, "deep-element-added", G_CALLBACK(deep_element_added), this));
  handlers_.push_back(g_signal_connect(webrtc_, "pad-added", G_CALLBACK(pad_added), this));
  handlers_.push_back(g_signal_connect(webrtc_, "on-ice-candidate", G_CALLBACK(candidate_found), this));
  handlers_.push_back(
      g_signal_connect(webrtc_, "notify::ice-gathering-state", G_CALLBACK(gathering_changed), this));
  handlers_.push_back(g_signal_connect(webrtc_, "notify::connection-state", G_CALLBACK(connection_changed), this));
  gst_bin_add(GST_BIN(pipeline_), webrtc_);
  gst_element_sync_state_with_parent(webrtc_);
}

SeatConnection::~SeatConnection() {
  for (const unsigned long handler : handlers_) g_signal_handler_disconnect(webrtc_, handler);
  gst_element_set_state(webrtc_, GST_STATE_NULL);
  gst_bin_remove(GST_BIN(pipeline_), webrtc_);
}

std::string SeatConnection::answer(const std::string& offer) {
  // Before webrtcbin makes the pads of its lines, which read it.
  seat_offer_ = offer;
  const Description remote = description_from_text(true, offer);
  set_description(webrtc_, "set-remote-description", *remote);
  const Description local = create_description(webrtc_, false);
  set_description(webrtc_, "set-local-description", *local);
  wait_for_gathering();
  return with_candidates(description_text(*local));
}

SeatConnection::Renegotiation SeatConnection::add_send_lines(const std::vector<GstCaps*>& caps) {
  GstPadTemplate* sinks = gst_element_get_pad_template(webrtc_, "sink_%u");
  Renegotiation made;
  // Named after the next free media line: a pad without a name could be
  // given a receiving line of the seat's own offer.
  guint line = transceiver_count(webrtc_);
  for (GstCaps* wanted : caps) {
    const std::string name = "sink_" + std::to_string(line++);
    GstPad* sink = gst_element_request_pad(webrtc_, sinks, name.c_str(), wanted);
    if (!sink) throw ApiError(500, "internal", "webrtcbin gave no sending line");
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_object_get(sink, "transceiver", &transceiver, nullptr);
    g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, "codec-preferences", wanted,
                 nullptr);
    gst_object_unref(transceiver);
    made.sinks.push_back(sink);
    gst_object_unref(sink);  // webrtcbin keeps its request pads
  }
  const Description offer = create_description(webrtc_, true);
  set_description(webrtc_, "set-local-description", *offer);
  made.offer = with_one_fingerprint(with_candidates(description_text(*offer)));
  return made;
}

void SeatConnection::apply_answer(const std::string& answer) {
  const Description remote = description_from_text(false, with_one_fingerprint(answer));
  set_description(webrtc_, "set-remote-description", *remote);
}

void SeatConnection::on_pad_added(GstPad* pad) {
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (!caps) {
    // A receiving line's pad made before any packet came: its line is
    // known once the caps of what flows there say the payload type.
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, caps_arrived, this, nullptr);
    return;
  }
  start_line(pad, caps);
  gst_caps_unref(caps);
}

// webrtcbin gives packets of an SSRC that the seat's offer did not name to
// a line of its own choosing (the first one, audio, for a camera whose
// first frame came after the offer was made); the payload type names the
// line the seat sent them on.
void SeatConnection::start_line(GstPad* pad, GstCaps* caps) {
  int payload = -1;
  gst_structure_get_int(gst_caps_get_structure(caps, 0), "payload", &payload);
  std::optional<std::string> mid = mid_of_payload(seat_offer_, payload);
  if (!mid) {
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_object_get(pad, "transceiver", &transceiver, nullptr);
    mid = transceiver ? transceiver_mid(transceiver) : std::string();
    if (transceiver) gst_object_unref(transceiver);
  }
  started_(*mid, pad);
}

void SeatConnection::on_candidate(unsigned mline, const char* candidate) {
  if (mline != 0 || !candidate) return;  // bundled: the first line's transport is the only one
  const std::scoped_lock hold(lock_);
  candidates_.push_back(std::string("a=") + candidate);
}

void SeatConnection::on_gathering_changed() {
  GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
  g_object_get(webrtc_, "ice-gathering-state", &state, nullptr);
  if (state != GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE) return;
  {
    const std::scoped_lock hold(lock_);
    gathering_done_ = true;
  }
  gathered_.notify_all();
}

void SeatConnection::on_packet() { last_packet_ms_.store(steady_ms(), std::memory_order_relaxed); }

// A seat that never sent media or reports (no devices, nobody to hear) is
// left to the seat timeout.
SeatMedia SeatConnection::media_state() const {
  const SeatMedia media = media_;
  const std::int64_t last = last_packet_ms_.load(std::memory_order_relaxed);
  if (media == SeatMedia::connected && last != 0 && steady_ms() - last > kSilenceLimitMs) return SeatMedia::lost;
  return media;
}

// A connection that failed after it was up is a seat whose device went
// away; one that never came up is judged by the rooms' connect timeout.
void SeatConnection::on_connection_changed() {
  GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
  g_object_get(webrtc_, "connection-state", &state, nullptr);
  if (state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED) {
    media_ = SeatMedia::connected;
  } else if (state == GST_WEBRTC_PEER_CONNECTION_STATE_FAILED && media_ == SeatMedia::connected) {
    media_ = SeatMedia::lost;
  }
}

void SeatConnection::wait_for_gathering() {
  std::unique_lock hold(lock_);
  gathered_.wait_for(hold, kGatheringTimeout, [this] { return gathering_done_; });
}

// The seat sends no candidates and trickles none, so the relay's own go in
// its descriptions, after the first media line's attributes.
std::string SeatConnection::with_candidates(std::string sdp) {
  if (sdp.find("a=candidate:") != std::string::npos) return sdp;
  std::string lines;
  {
    const std::scoped_lock hold(lock_);
    for (const std::string& candidate : candidates_) lines += candidate + "\r\n";
  }
  if (lines.empty()) return sdp;
  const std::size_t first = sdp.find("\r\nm=");
  if (first == std::string::npos) return sdp;
  const std::size_t second = sdp.find("\r\nm=", first + 2);
  const std::size_t at = second == std::string::npos ? sdp.size() : second + 2;
  sdp.insert(at, lines);
  return sdp;
}

}  // namespace velaro::relay::webrtc
