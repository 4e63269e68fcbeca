#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "calls/media_forwarder.h"
#include "calls/webrtc/gst_support.h"

typedef struct _GstCaps GstCaps;
typedef struct _GstPad GstPad;

// One seat's WebRTC connection inside its call's pipeline: a webrtcbin that
// answers the seat's offer (receiving what it publishes) and later offers
// the send-only lines that carry the tracks it pulls. libnice gathers on
// the relay's listen address only, over UDP, without UPnP. Its methods are
// called by one thread at a time; GStreamer's threads reach it only
// through the track callback.
namespace velaro::relay::webrtc {

class SeatConnection {
 public:
  // On a streaming thread, when packets of a published line arrive with a
  // new SSRC: its mid (the line of their payload type; empty when neither
  // it nor webrtcbin tells the line) and webrtcbin's pad that carries them.
  // It must link the pad: an unlinked one stops the whole connection.
  using TrackStarted = std::function<void(const std::string& mid, GstPad* pad)>;

  SeatConnection(GstElement* pipeline, const std::string& name, const std::string& ice_address,
                 TrackStarted started);
  ~SeatConnection();
  SeatConnection(const SeatConnection&) = delete;
  SeatConnection& operator=(const SeatConnection&) = delete;

  // The relay's answer, with its candidates, to the seat's first offer.
  std::string answer(const std::string& offer);

  struct Renegotiation {
    std::string offer;
    std::vector<GstPad*> sinks;  // webrtcbin's, one per caps, in order
  };
  // A send-only line per caps (each with its payload type and SSRC, by
  // which the offer names the line), and the offer that adds them.
  Renegotiation add_send_lines(const std::vector<GstCaps*>& caps);
  // The seat's answer to the last offer of add_send_lines.
  void apply_answer(const std::string& answer);

  // The seat's own offer, as answer() took it.
  const std::string& seat_offer() const { return seat_offer_; }
  // Whether the seat's peer connection came up, and whether it stayed: one
  // whose media and reports stopped is lost, as is one that failed.
  SeatMedia media_state() const;

  // From webrtcbin's threads.
  void on_pad_added(GstPad* pad);
  void start_line(GstPad* pad, GstCaps* caps);
  void on_candidate(unsigned mline, const char* candidate);
  void on_gathering_changed();
  void on_connection_changed();
  void on_packet();

 private:
  std::string with_candidates(std::string sdp);
  void wait_for_gathering();

  GstElement* pipeline_;
  GstElement* webrtc_;
  TrackStarted started_;
  std::vector<unsigned long> handlers_;
  std::string seat_offer_;
  std::mutex lock_;
  std::condition_variable gathered_;
  bool gathering_done_ = false;
  std::atomic<SeatMedia> media_{SeatMedia::waiting};
  std::atomic<std::int64_t> last_packet_ms_{0};  // of RTP or RTCP, by the steady clock; 0 before any
  std::vector<std::string> candidates_;  // of the first media line, as "a=candidate:..."
};

}  // namespace velaro::relay::webrtc
