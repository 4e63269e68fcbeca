#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "calls/media_forwarder.h"
#include "calls/webrtc/seat_connection.h"

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

// The relay's selective forwarding unit on GStreamer's webrtcbin: one
// pipeline per call, one webrtcbin per seat. Each published line feeds a
// tee; every seat that pulled it gets a branch, joined to the tee once the
// seat has answered the offer of its line: a leaky queue, so that one slow
// puller never holds the others back, and a probe that gives the packets
// the payload type and SSRC of the puller's line and leaves the rest of
// each packet (the encrypted frame) as it came. The branch takes whatever
// caps the publisher sends, so that no puller's line can refuse them for
// everyone. A puller's keyframe request travels up the branch to the
// publisher's connection, which sends it on as RTCP.
namespace velaro::relay::webrtc {

class WebRtcForwarder final : public MediaForwarder {
 public:
  // libnice gathers on this address only (all of them for 0.0.0.0).
  explicit WebRtcForwarder(std::string ice_address);
  ~WebRtcForwarder() override;
  WebRtcForwarder(const WebRtcForwarder&) = delete;
  WebRtcForwarder& operator=(const WebRtcForwarder&) = delete;

  std::string open_seat(const SeatRef& seat, const std::string& offer) override;
  Forwarded forward(const SeatRef& to, const std::vector<PublishedTrack>& tracks) override;
  void apply_answer(const SeatRef& seat, const std::string& answer) override;
  void close_seat(const SeatRef& seat) override;
  SeatMedia media_state(const SeatRef& seat) override;

 private:
  struct Branch {
    std::string puller;
    std::string publisher;
    std::string mid;  // the publisher's
    bool video = false;
    bool answered = false;        // the puller's answer to the offer of its line is in
    GstElement* queue = nullptr;  // owned by the pipeline
    GstPad* from_tee = nullptr;   // the tee's request pad, once linked
  };
  struct Source {
    GstElement* funnel = nullptr;  // webrtcbin's pads of the line, one per SSRC
    GstElement* tee = nullptr;
    GstPad* pad = nullptr;  // the latest of them, ref held: keyframe requests go there
  };
  struct Seat {
    std::unique_ptr<SeatConnection> connection;  // none while it is being made
    std::set<int> payload_types;  // taken on its connection
    std::map<std::string, Source> sources;  // by mid
    std::vector<GstElement*> drains;  // for packets of no known line
  };
  struct Call {
    GstElement* pipeline = nullptr;
    std::map<std::string, Seat> seats;
    std::vector<Branch> branches;
  };

  void on_track(const std::string& call_id, const std::string& pid, const std::string& mid, GstPad* pad);
  void link_branch(Call& call, Branch& branch);
  void request_keyframes(const std::string& call_id, const std::string& puller);
  Call& call_of(const std::string& call_id);

  const std::string ice_address_;
  // Guards the calls against the streaming threads that start tracks;
  // never held while webrtcbin is called or a state change waits.
  std::mutex lock_;
  std::map<std::string, Call> calls_;
};

}  // namespace velaro::relay::webrtc
