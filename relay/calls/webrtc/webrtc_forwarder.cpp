/*
 * Carries RTP packets from each publishing seat of a call to the seats that pull them, giving
 * every puller its own branch whose pad probe rewrites the headers. open_seat makes the pipeline
 * with a call's first seat and answers the offer; on_track then builds a funnel and tee for each
 * published line as its packets arrive. forward offers new lines to a puller and builds their
 * branches unlinked, and apply_answer joins them. Packets and answers may come in either order, so
 * on_track and apply_answer both call link_branch. close_seat undoes this, and the last seat takes
 * the pipeline with it.
 */
#include "calls/webrtc/webrtc_forwarder.h"

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/rtp/rtp.h>
#include <gst/video/video.h>

#include <cstdio>
#include <optional>
#include <random>

#include "calls/webrtc/gst_support.h"
#include "calls/webrtc/sdp_media.h"
#include "http/api_error.h"

namespace velaro::relay::webrtc {
namespace {

// Packets a branch holds for a puller that is not sending yet (its answer
// not in) or is slow; the oldest go first.
constexpr guint kBranchPackets = 200;

// What a branch writes into each packet's header, and the caps that say so.
// Sequence numbers run on without a jump when the publisher's line changes
// its SSRC: the puller's SRTP refuses a sequence number that goes back.
// Used by the one streaming thread of the publisher's line.
struct LineRewrite {
  guint32 ssrc;
  guint8 payload;
  // Holds a reference of its own, released by the destructor.
  GstCaps* caps;
  // The SSRC of the publisher's latest packet, empty until the first one.
  std::optional<guint32> from_ssrc;
  // Added to each incoming sequence number modulo 65536; it changes only when the SSRC does.
  guint16 seq_shift = 0;
  guint16 last_seq = 0;
  ~LineRewrite() { gst_caps_unref(caps); }
};

// Changes only the header's SSRC, payload type and sequence number. The buffer comes by pointer
// because making it writable may replace it with a copy, which the caller must go on with. Returns
// false, with the numbering state untouched, when the buffer can't be mapped as RTP.
bool rewrite_packet(GstBuffer** buffer, LineRewrite& rewrite) {
  *buffer = gst_buffer_make_writable(*buffer);
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  if (!gst_rtp_buffer_map(*buffer, GST_MAP_READWRITE, &rtp)) return false;
  const guint32 from = gst_rtp_buffer_get_ssrc(&rtp);
  const guint16 seq = gst_rtp_buffer_get_seq(&rtp);
  if (rewrite.from_ssrc != from) {
    // The first SSRC keeps its own numbers. Later ones continue after the last number sent: with
    // last_seq 500 and a new SSRC starting at 9000, the shift is 501 - 9000, which wraps to 57037,
    // and 9000 + 57037 wraps to 501.
    rewrite.seq_shift = static_cast<guint16>(rewrite.from_ssrc ? rewrite.last_seq + 1 - seq : 0);
    rewrite.from_ssrc = from;
  }
  rewrite.last_seq = static_cast<guint16>(seq + rewrite.seq_shift);
  gst_rtp_buffer_set_seq(&rtp, rewrite.last_seq);
  gst_rtp_buffer_set_ssrc(&rtp, rewrite.ssrc);
  gst_rtp_buffer_set_payload_type(&rtp, rewrite.payload);
  gst_rtp_buffer_unmap(&rtp);
  return true;
}

// The probe on the sink pad of a branch's queue. It sorts what passes by type: packets, lists and
// queries return early, so whatever is left below them is an event. The data is the branch's
// LineRewrite, which the probe owns.
GstPadProbeReturn rewrite_line(GstPad*, GstPadProbeInfo* info, gpointer data) {
  LineRewrite& rewrite = *static_cast<LineRewrite*>(data);
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
    auto** buffer = reinterpret_cast<GstBuffer**>(&GST_PAD_PROBE_INFO_DATA(info));
    // The packet goes on through the probe info's own pointer, so a copy made for writing replaces
    // the original there.
    return rewrite_packet(buffer, rewrite) ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
  }
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
    auto** list = reinterpret_cast<GstBufferList**>(&GST_PAD_PROBE_INFO_DATA(info));
    *list = gst_buffer_list_make_writable(*list);
    for (guint i = 0; i < gst_buffer_list_length(*list); ++i) {
      // The list keeps its own reference to the packet it hands out, so the header is changed on a
      // copy.
      GstBuffer* packet = gst_buffer_copy(gst_buffer_list_get(*list, i));
      if (rewrite_packet(&packet, rewrite)) {
        // The insert takes over the copy and pushes the original to i + 1, where the next line
        // removes it. The length stays the same, so the loop meets each packet once.
        gst_buffer_list_insert(*list, static_cast<gint>(i), packet);
        gst_buffer_list_remove(*list, i + 1, 1);
      } else {
        gst_buffer_unref(packet);
      }
    }
    return GST_PAD_PROBE_OK;
  }
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM) {
    // The branch takes the publisher's caps whatever the puller's line says:
    // a refusal here would stop the publisher's stream for everyone.
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    if (GST_QUERY_TYPE(query) == GST_QUERY_ACCEPT_CAPS) {
      gst_query_set_accept_caps_result(query, TRUE);
      // Handled ends the query here with the result just set; it doesn't travel on to the puller's
      // line.
      return GST_PAD_PROBE_HANDLED;
    }
    if (GST_QUERY_TYPE(query) == GST_QUERY_CAPS) {
      GstCaps* filter = nullptr;
      gst_query_parse_caps(query, &filter);
      GstCaps* any = gst_caps_new_any();
      // A caps answer has to stay within the query's filter, so the filter itself is the widest
      // one possible; without a filter it is ANY. The filter is borrowed from the query, while the
      // ANY caps are ours to release in both cases.
      gst_query_set_caps_result(query, filter ? filter : any);
      gst_caps_unref(any);
      return GST_PAD_PROBE_HANDLED;
    }
    return GST_PAD_PROBE_OK;
  }
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_UPSTREAM) {
    // A keyframe request names the SSRC of the puller's line; the
    // publisher's connection asks for the SSRC that the packets came with.
    if (gst_video_event_is_force_key_unit(event)) {
      // Read before the event is released, so that the new request keeps the header flag and
      // count. Its running time becomes "none", which asks for the keyframe as soon as possible.
      gboolean all_headers = TRUE;
      guint count = 0;
      gst_video_event_parse_upstream_force_key_unit(event, nullptr, &all_headers, &count);
      gst_event_unref(event);
      GST_PAD_PROBE_INFO_DATA(info) =
          gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, all_headers, count);
    }
    return GST_PAD_PROBE_OK;
  }
  // The publisher's caps name its own payload type and SSRC, which the rewritten packets no longer
  // carry. Downstream gets the caps of the puller's line instead; other downstream events pass
  // unchanged.
  if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_caps(rewrite.caps);
  }
  return GST_PAD_PROBE_OK;
}

// The caps of a puller's line for a publisher's codec: that payload type and
// SSRC, and keyframe requests for video.
GstCaps* line_caps(const MediaCodec& codec, int payload, guint32 ssrc) {
  // The caller owns the returned caps. The SSRC in them is also what forward later searches the
  // offer for to learn the line's mid.
  GstCaps* caps = gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, codec.media.c_str(),
                                      "encoding-name", G_TYPE_STRING, codec.encoding.c_str(), "clock-rate",
                                      G_TYPE_INT, codec.clock_rate, "payload", G_TYPE_INT, payload, "ssrc",
                                      G_TYPE_UINT, ssrc, nullptr);
  // Set only when present: an rtpmap has this part for some codecs only, such as the 2 in
  // opus/48000/2.
  if (!codec.params.empty()) gst_caps_set_simple(caps, "encoding-params", G_TYPE_STRING, codec.params.c_str(), nullptr);
  if (codec.media == "video") gst_caps_set_simple(caps, "rtcp-fb-nack-pli", G_TYPE_BOOLEAN, TRUE, nullptr);
  return caps;
}

// A dynamic payload type that no line of the seat's connection uses yet, so
// that the seat tells its lines apart by payload type as well as by SSRC.
std::optional<int> free_payload(std::set<int>& taken) {
  // Tries 100 to 127 first and then 35 to 63, 57 values in all. Inserting both tests and reserves
  // a value: with 100 and 101 taken, the third insert succeeds and 102 is returned. When all are
  // taken the result is empty and forward skips the track.
  for (const auto& [first, last] : {std::pair{100, 127}, std::pair{35, 63}}) {
    for (int payload = first; payload <= last; ++payload) {
      if (taken.insert(payload).second) return payload;
    }
  }
  return std::nullopt;
}

guint32 new_ssrc() {
  // The generator is shared by every forwarder in the process, while lock_ belongs to just one, so
  // it needs a mutex of its own.
  static std::mutex lock;
  static std::mt19937 numbers{std::random_device{}()};
  const std::scoped_lock hold(lock);
  return static_cast<guint32>(numbers());
}

// Nobody reads a call's bus: errors go to the relay's log, and a changed
// latency (every seat brings some) is applied off the streaming thread that
// reported it, as GStreamer asks of applications.
GstBusSyncReply handle_bus_message(GstBus*, GstMessage* message, gpointer data) {
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_LATENCY) {
    // The data is the call's pipeline, as open_seat registered it.
    gst_element_call_async(
        GST_ELEMENT(data), [](GstElement* pipeline, gpointer) { gst_bin_recalculate_latency(GST_BIN(pipeline)); },
        nullptr, nullptr);
  } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    std::fprintf(stderr, "call media error from %s: %s\n", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)),
                 error ? error->message : "?");
    if (error) g_error_free(error);
  }
  return GST_BUS_DROP;
}

// The state goes to NULL first, because an element must be stopped before the bin gives up its
// reference. Stopping can wait for a streaming thread, so call this without lock_, which such a
// thread may want in on_track.
void drop_element(GstElement* pipeline, GstElement* element) {
  gst_element_set_state(element, GST_STATE_NULL);
  gst_bin_remove(GST_BIN(pipeline), element);
}

}  // namespace

WebRtcForwarder::WebRtcForwarder(std::string ice_address) : ice_address_(std::move(ice_address)) {}

WebRtcForwarder::~WebRtcForwarder() {
  // close_seat erases the seat, and the call with its last one, so each pass looks up the first
  // call afresh.
  while (!calls_.empty()) {
    Call& call = calls_.begin()->second;
    // A call without seats gives close_seat nothing to work on, so its pipeline is stopped and
    // released here.
    if (call.seats.empty()) {
      gst_element_set_state(call.pipeline, GST_STATE_NULL);
      gst_object_unref(call.pipeline);
      calls_.erase(calls_.begin());
      continue;
    }
    close_seat(SeatRef{calls_.begin()->first, call.seats.begin()->first});
  }
}

// Call it with lock_ held, and don't keep the reference after letting go: close_seat may erase the
// call.
WebRtcForwarder::Call& WebRtcForwarder::call_of(const std::string& call_id) {
  const auto found = calls_.find(call_id);
  if (found == calls_.end()) throw ApiError(404, "not_found", "no media for this call");
  return found->second;
}

// Registers the seat, makes its connection and returns the answer to its offer. The steps that
// negotiate run without lock_, since on_track needs it on the streaming threads.
std::string WebRtcForwarder::open_seat(const SeatRef& seat, const std::string& offer) {
  start_gstreamer();
  GstElement* pipeline = nullptr;
  {
    const std::scoped_lock hold(lock_);
    Call& call = calls_[seat.call_id];
    if (!call.pipeline) {
      // A new element's reference is floating; sinking it makes this one the forwarder's own,
      // released when the last seat closes.
      call.pipeline = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(("call-" + seat.call_id).c_str())));
      GstBus* bus = gst_element_get_bus(call.pipeline);
      gst_bus_set_sync_handler(bus, handle_bus_message, call.pipeline, nullptr);
      gst_object_unref(bus);
      // The pipeline plays while still empty. Elements added later catch up with it through
      // gst_element_sync_state_with_parent.
      gst_element_set_state(call.pipeline, GST_STATE_PLAYING);
    }
    pipeline = call.pipeline;
    // Held before the connection is made: the call's pipeline stays while
    // another seat of it closes meanwhile.
    call.seats[seat.pid].payload_types = payload_types(offer);
  }
  try {
    auto connection = std::make_unique<SeatConnection>(
        pipeline, "seat-" + seat.pid, ice_address_,
        [this, call_id = seat.call_id, pid = seat.pid](const std::string& mid, GstPad* pad) {
          // Captures the ids and not the seat's entry, which may be gone by the time a track
          // starts; on_track looks it up again.
          on_track(call_id, pid, mid, pad);
        });
    // Still points at the connection once the map owns it, so that answer can be called outside
    // the lock.
    SeatConnection* opening = connection.get();
    {
      const std::scoped_lock hold(lock_);
      calls_[seat.call_id].seats[seat.pid].connection = std::move(connection);
    }
    return opening->answer(offer);
  } catch (...) {
    // Also removes the entry made before the try, and the pipeline if this was the call's only
    // seat.
    close_seat(seat);
    throw;
  }
}

// An unknown call or seat counts as lost; a seat whose connection is still being made counts as
// waiting.
SeatMedia WebRtcForwarder::media_state(const SeatRef& seat) {
  const std::scoped_lock hold(lock_);
  const auto call = calls_.find(seat.call_id);
  if (call == calls_.end()) return SeatMedia::lost;
  const auto held = call->second.seats.find(seat.pid);
  if (held == call->second.seats.end()) return SeatMedia::lost;
  return held->second.connection ? held->second.connection->media_state() : SeatMedia::waiting;
}

void WebRtcForwarder::on_track(const std::string& call_id, const std::string& pid, const std::string& mid,
                               GstPad* pad) {
  // Runs on a streaming thread, and again for the same mid whenever the line gets a new SSRC.
  const std::scoped_lock hold(lock_);
  const auto call = calls_.find(call_id);
  if (call == calls_.end()) return;
  GstElement* pipeline = call->second.pipeline;
  const auto seat = call->second.seats.find(pid);
  if (seat == call->second.seats.end() || mid.empty()) {
    // Packets of no line anyone can pull end here.
    GstElement* drain = make_element("fakesink");
    // Without sync the sink discards packets at once instead of waiting for the clock. Without
    // async, adding it to a playing pipeline starts no wait for its first buffer.
    g_object_set(drain, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add(GST_BIN(pipeline), drain);
    gst_element_sync_state_with_parent(drain);
    GstPad* into = gst_element_get_static_pad(drain, "sink");
    gst_pad_link(pad, into);
    gst_object_unref(into);
    if (seat != call->second.seats.end()) seat->second.drains.push_back(drain);
    return;
  }
  // Must come before the next line, whose operator[] creates the entry and would make every line
  // look known.
  const bool known = seat->second.sources.contains(mid);
  Source& source = seat->second.sources[mid];
  if (!known) {
    // A line's packets under every SSRC it used go into one tee; packets
    // nobody pulled end there.
    source.funnel = make_element("funnel");
    source.tee = make_element("tee");
    // Otherwise a tee with no branch joined would report not-linked upstream, to the publisher's
    // connection.
    g_object_set(source.tee, "allow-not-linked", TRUE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline), source.funnel, source.tee, nullptr);
    gst_element_link(source.funnel, source.tee);
    // The downstream element starts first, so that the funnel never pushes into a tee that isn't
    // running.
    gst_element_sync_state_with_parent(source.tee);
    gst_element_sync_state_with_parent(source.funnel);
  }
  // Keyframe requests must reach the SSRC now in use, so the latest pad replaces the earlier one
  // and its reference.
  if (source.pad) gst_object_unref(source.pad);
  source.pad = GST_PAD(gst_object_ref(pad));
  GstPad* into = gst_element_request_pad_simple(source.funnel, "sink_%u");
  gst_pad_link(pad, into);
  gst_object_unref(into);
  // The branches of a known line already hang on its tee, so linking the new pad to the funnel is
  // enough.
  if (known) return;
  // Pullers that answered before the first packet found no source in link_branch and are joined
  // now. Unanswered branches wait for apply_answer.
  for (Branch& branch : call->second.branches) {
    if (branch.publisher == pid && branch.mid == mid && branch.answered) link_branch(call->second, branch);
  }
}

// Needs lock_ held. It does nothing for a branch already joined or whose source doesn't exist yet,
// so both callers can use it without checking.
void WebRtcForwarder::link_branch(Call& call, Branch& branch) {
  if (branch.from_tee) return;
  const auto publisher = call.seats.find(branch.publisher);
  if (publisher == call.seats.end()) return;
  const auto source = publisher->second.sources.find(branch.mid);
  if (source == publisher->second.sources.end()) return;
  // A set from_tee marks the branch as joined; close_seat gives the pad back to the tee and drops
  // this reference.
  branch.from_tee = gst_element_request_pad_simple(source->second.tee, "src_%u");
  GstPad* into = gst_element_get_static_pad(branch.queue, "sink");
  gst_pad_link(branch.from_tee, into);
  gst_object_unref(into);
}

// Picks the lines under the lock, negotiates without it, then builds the branches. The mids follow
// the order of the tracks, and a skipped track keeps an empty one: if the second of three can't be
// pulled, asked is {0, 2} and mids[1] stays empty. With no line at all the offer is empty too.
Forwarded WebRtcForwarder::forward(const SeatRef& to, const std::vector<PublishedTrack>& tracks) {
  Forwarded forwarded{std::nullopt, std::vector<std::optional<std::string>>(tracks.size())};
  std::vector<GstCaps*> caps;
  std::vector<std::size_t> asked;  // the track of each line
  std::vector<LineRewrite*> rewrites;
  SeatConnection* puller = nullptr;
  GstElement* pipeline = nullptr;
  {
    const std::scoped_lock hold(lock_);
    Call& call = call_of(to.call_id);
    const auto seat = call.seats.find(to.pid);
    if (seat == call.seats.end() || !seat->second.connection) {
      throw ApiError(404, "not_found", "no media for this seat");
    }
    puller = seat->second.connection.get();
    pipeline = call.pipeline;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      const auto publisher = call.seats.find(tracks[i].pid);
      // Skips a publisher that is gone or still connecting, and the puller's own tracks.
      if (publisher == call.seats.end() || !publisher->second.connection || tracks[i].pid == to.pid) continue;
      // The codec comes from the publisher's offer and not from its packets, so a line can be
      // pulled before anything arrives on it.
      const auto codec = media_codec(publisher->second.connection->seat_offer(), tracks[i].mid);
      if (!codec) continue;
      const auto payload = free_payload(seat->second.payload_types);
      if (!payload) continue;
      const guint32 ssrc = new_ssrc();
      GstCaps* line = line_caps(*codec, *payload, ssrc);
      caps.push_back(line);
      // Takes a second reference to the caps, because the one in the vector is released after
      // negotiation while the probe needs them for as long as the branch lives.
      rewrites.push_back(new LineRewrite{ssrc, static_cast<guint8>(*payload), gst_caps_ref(line)});
      asked.push_back(i);
    }
  }
  if (caps.empty()) return forwarded;
  SeatConnection::Renegotiation renegotiation;
  try {
    renegotiation = puller->add_send_lines(caps);
  } catch (...) {
    // No probe owns the rewrites yet, so they are freed here with the caps.
    for (GstCaps* line : caps) gst_caps_unref(line);
    for (LineRewrite* rewrite : rewrites) delete rewrite;
    throw;
  }
  for (GstCaps* line : caps) gst_caps_unref(line);
  forwarded.offer = std::move(renegotiation.offer);

  std::vector<Branch> made;
  for (std::size_t n = 0; n < asked.size(); ++n) {
    const PublishedTrack& track = tracks[asked[n]];
    GstPad* sink = renegotiation.sinks[n];
    // Lines, rewrites and sinks share the index n; asked[n] leads back to the caller's track.
    forwarded.mids[asked[n]] = mid_of_ssrc(*forwarded.offer, rewrites[n]->ssrc);
    Branch branch{to.pid, track.pid, track.mid, track.name == "video", false, make_element("queue"), nullptr};
    // Zero turns off the byte and time limits, leaving the packet count as the only bound.
    g_object_set(branch.queue, "leaky", 2, "max-size-buffers", kBranchPackets, "max-size-bytes", 0,
                 "max-size-time", G_GUINT64_CONSTANT(0), nullptr);
    // Before the queue: the puller's line checks the caps as they come in.
    GstPad* in = gst_element_get_static_pad(branch.queue, "sink");
    // From here the probe owns the rewrite and deletes it when the probe goes away with the
    // queue's pad.
    gst_pad_add_probe(in,
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                                   GST_PAD_PROBE_TYPE_EVENT_UPSTREAM |
                                                   GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM),
                      rewrite_line, rewrites[n], [](gpointer data) { delete static_cast<LineRewrite*>(data); });
    gst_object_unref(in);
    gst_bin_add(GST_BIN(pipeline), branch.queue);
    GstPad* out = gst_element_get_static_pad(branch.queue, "src");
    gst_pad_link(out, sink);
    gst_object_unref(out);
    gst_element_sync_state_with_parent(branch.queue);
    made.push_back(std::move(branch));
  }
  // Linked to their tees once the puller has answered: until then its
  // webrtcbin holds back whatever reaches the new lines.
  const std::scoped_lock hold(lock_);
  // Looked up again, because the lock was released during negotiation and the earlier reference
  // may no longer hold.
  Call& call = call_of(to.call_id);
  for (Branch& branch : made) call.branches.push_back(std::move(branch));
  return forwarded;
}

void WebRtcForwarder::apply_answer(const SeatRef& seat, const std::string& answer) {
  SeatConnection* connection = nullptr;
  {
    const std::scoped_lock hold(lock_);
    const auto found = call_of(seat.call_id).seats.find(seat.pid);
    if (found == call_of(seat.call_id).seats.end() || !found->second.connection) {
      throw ApiError(404, "not_found", "no media for this seat");
    }
    connection = found->second.connection.get();
  }
  connection->apply_answer(answer);
  {
    const std::scoped_lock hold(lock_);
    Call& call = call_of(seat.call_id);
    // Marks every branch of the puller, older ones too; link_branch leaves those already joined
    // alone.
    for (Branch& branch : call.branches) {
      if (branch.puller != seat.pid) continue;
      branch.answered = true;
      link_branch(call, branch);
    }
  }
  // Comes after the linking, since request_keyframes passes over branches that aren't joined to a
  // tee.
  request_keyframes(seat.call_id, seat.pid);
}

// A new puller's decoder starts at a key frame: ask every publisher it pulls
// video from for one now rather than at its next periodic one.
void WebRtcForwarder::request_keyframes(const std::string& call_id, const std::string& puller) {
  std::vector<GstPad*> pads;
  {
    const std::scoped_lock hold(lock_);
    Call& call = call_of(call_id);
    for (const Branch& branch : call.branches) {
      if (branch.puller != puller || !branch.video || !branch.from_tee) continue;
      const auto publisher = call.seats.find(branch.publisher);
      if (publisher == call.seats.end()) continue;
      const auto source = publisher->second.sources.find(branch.mid);
      // The reference keeps the pad alive after the lock is released, even if the publisher's seat
      // closes before the event is sent.
      if (source != publisher->second.sources.end()) pads.push_back(GST_PAD(gst_object_ref(source->second.pad)));
    }
  }
  for (GstPad* pad : pads) {
    gst_pad_send_event(pad, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
    gst_object_unref(pad);
  }
}

// Takes the seat out of the maps under the lock and tears its elements down after releasing it. An
// unknown seat is ignored, so a repeated call does no harm.
void WebRtcForwarder::close_seat(const SeatRef& seat) {
  std::unique_ptr<SeatConnection> connection;
  std::vector<GstElement*> dropped;
  GstElement* pipeline = nullptr;
  bool last = false;
  {
    const std::scoped_lock hold(lock_);
    const auto call = calls_.find(seat.call_id);
    if (call == calls_.end()) return;
    const auto held = call->second.seats.find(seat.pid);
    if (held == call->second.seats.end()) return;
    pipeline = call->second.pipeline;
    auto& branches = call->second.branches;
    for (auto branch = branches.begin(); branch != branches.end();) {
      // Branches go in both directions: those that feed this seat and those that others pull from
      // it.
      if (branch->puller != seat.pid && branch->publisher != seat.pid) {
        ++branch;
        continue;
      }
      // Off the tee first, so that the publisher never pushes into a branch
      // that is going away.
      if (branch->from_tee) {
        GstPad* into = gst_element_get_static_pad(branch->queue, "sink");
        gst_pad_unlink(branch->from_tee, into);
        gst_object_unref(into);
        const auto publisher = call->second.seats.find(branch->publisher);
        if (publisher != call->second.seats.end()) {
          // The tee is still registered even when the closing seat is the publisher, because its
          // sources are collected only after this loop.
          const auto source = publisher->second.sources.find(branch->mid);
          if (source != publisher->second.sources.end()) {
            gst_element_release_request_pad(source->second.tee, branch->from_tee);
          }
        }
        gst_object_unref(branch->from_tee);
      }
      // Only collected here; stopping the queue under the lock could wait for a streaming thread
      // that is itself waiting for the lock.
      dropped.push_back(branch->queue);
      branch = branches.erase(branch);
    }
    for (auto& [mid, source] : held->second.sources) {
      dropped.push_back(source.funnel);
      dropped.push_back(source.tee);
      gst_object_unref(source.pad);
    }
    for (GstElement* drain : held->second.drains) dropped.push_back(drain);
    connection = std::move(held->second.connection);
    call->second.seats.erase(held);
    // A seat still connecting already has its entry, so it keeps the pipeline from being taken
    // down.
    last = call->second.seats.empty();
    if (last) calls_.erase(call);
  }
  // The connection ends before its funnels, tees and drains are dropped, so that it no longer
  // pushes packets into them.
  connection.reset();
  for (GstElement* element : dropped) drop_element(pipeline, element);
  if (last) {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
}

}  // namespace velaro::relay::webrtc
