#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

namespace velaro::relay_client {

// A seat's client on plain GStreamer for the forwarding tests: it publishes
// test tones and a test picture (Opus, VP8) over webrtcbin, answers the
// relay's offers, and records what each pulled line brings.
class WebRtcTestPeer {
 public:
  WebRtcTestPeer(bool video, const std::string& name);
  ~WebRtcTestPeer();
  WebRtcTestPeer(const WebRtcTestPeer&) = delete;
  WebRtcTestPeer& operator=(const WebRtcTestPeer&) = delete;

  struct Published {
    std::string sdp;
    std::vector<std::pair<std::string, std::string>> tracks;  // (mid, "audio" or "video")
  };
  Published publish();
  void apply_answer(const std::string& sdp);
  std::string answer_offer(const std::string& sdp);

  // Waits until the pulled line of that mid has brought that many packets,
  // or the guard runs out; gives the count reached.
  std::size_t wait_for_packets(const std::string& mid, std::size_t packets,
                               std::chrono::seconds guard = std::chrono::seconds(30));
  std::size_t packets(const std::string& mid) const;
  // Keyframe requests that reached the video encoder's packetiser.
  std::size_t keyframe_requests() const;
  std::size_t wait_for_keyframe_requests(std::size_t requests, std::chrono::seconds guard = std::chrono::seconds(30));
  // A keyframe request from the decoder side of a pulled line, sent as RTCP.
  void request_keyframe(const std::string& mid);

  // Payloads by sequence number: what the video packetiser sent, and what a
  // pulled line received.
  std::map<std::uint16_t, std::string> sent_video_payloads() const;
  std::map<std::uint16_t, std::string> received_payloads(const std::string& mid) const;

  // When each video payload left the packetiser, and when each payload of a
  // pulled line arrived, by the steady clock.
  using Instant = std::chrono::steady_clock::time_point;
  std::map<std::string, Instant> video_sent_at() const;
  std::vector<std::pair<std::string, Instant>> received_at(const std::string& mid) const;

  // Hands this peer's ICE candidates to the other, for a connection between
  // two peers without the relay: those found so far once the other has this
  // peer's description (release_candidates), the later ones as they come.
  void trickle_to(WebRtcTestPeer& other);
  void release_candidates();
  void add_candidate(unsigned line, const std::string& candidate);

  // From GStreamer's threads.
  void on_pad_added(GstPad* pad);
  void on_sent(std::uint16_t seq, std::string payload);
  void on_received(const std::string& mid, std::uint16_t seq, std::string payload);
  void on_keyframe_request();
  void on_candidate(unsigned line, const std::string& candidate);

 private:
  void link_source(bool video);

  GstElement* pipeline_;
  GstElement* webrtc_;
  bool video_;
  std::vector<std::string> kinds_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::map<std::string, std::size_t> received_;
  std::map<std::string, GstPad*> pulled_pads_;
  std::map<std::string, std::map<std::uint16_t, std::string>> received_payloads_;
  std::map<std::uint16_t, std::string> sent_payloads_;
  std::map<std::string, Instant> sent_at_;
  std::map<std::string, std::vector<std::pair<std::string, Instant>>> received_at_;
  WebRtcTestPeer* trickle_to_ = nullptr;
  bool candidates_released_ = false;
  std::vector<std::pair<unsigned, std::string>> held_candidates_;
  std::size_t keyframe_requests_ = 0;
};

}  // namespace velaro::relay_client
