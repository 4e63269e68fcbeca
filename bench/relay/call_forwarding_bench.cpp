// The relay's forwarding of call media on loopback, with seats on plain
// GStreamer (Opus test tone, VP8 test picture at 320x240, 24 frames/s):
// a video call where every seat pulls every other's sound and picture (6
// seats, and 2 for the forwarding alone without the load of many streams)
// gives the relay's CPU per forwarded stream and the latency it adds over
// two seats connected directly in the same run; a 12-seat voice call gives
// the relay's total CPU. Each reports the machine's load average.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "crypto/random.h"
#include "encoding/base64url.h"
#include "https_client.h"
#include "relay_process.h"
#include "support/build_paths.h"
#include "webrtc_test_peer.h"

namespace {

using namespace velaro;
using namespace velaro::relay_client;
using Instant = WebRtcTestPeer::Instant;

constexpr auto kWarmUp = std::chrono::seconds(5);
constexpr auto kWindow = std::chrono::seconds(10);

struct Seat {
  std::unique_ptr<WebRtcTestPeer> peer;
  std::string pid;
  std::string ptoken;
  std::vector<std::pair<std::string, std::string>> published;  // (mid, name)
  std::map<std::string, std::string> video_from;  // pulled video mid -> publisher pid
  std::vector<std::string> lines;                 // every pulled mid
};

// A room call on the relay, seated and fully pulled.
class RoomCall {
 public:
  RoomCall(RelayProcess& relay, int seats, bool video) : http_("localhost", relay.port(), relay.ca_file()) {
    for (int i = 0; i < seats; ++i) seat(video, i);
    for (Seat& to : seats_) pull_all(to);
  }

  std::vector<Seat>& seats() { return seats_; }

  // Every pulled line brought at least that many packets.
  bool flowing(std::size_t packets) {
    for (Seat& seat : seats_) {
      for (const std::string& mid : seat.lines) {
        if (seat.peer->wait_for_packets(mid, packets, std::chrono::seconds(60)) < packets) return false;
      }
    }
    return true;
  }

  std::size_t lines() const {
    std::size_t count = 0;
    for (const Seat& seat : seats_) count += seat.lines.size();
    return count;
  }

 private:
  HttpsClient::Headers auth() const { return {{"X-IM-Room-Token", base64url_encode(room_token_)}}; }

  void seat(bool video, int n) {
    Seat seat;
    seat.peer = std::make_unique<WebRtcTestPeer>(video, "seat" + std::to_string(n));
    const WebRtcTestPeer::Published published = seat.peer->publish();
    seat.published = published.tracks;
    Json tracks = Json::array();
    for (const auto& [mid, name] : published.tracks) tracks.push_back({{"mid", mid}, {"name", name}});
    const bool first = seats_.empty();
    const Json body = first ? Json{{"call_id", call_id_}, {"media", video ? "video" : "voice"}, {"ring", Json::array()},
                                   {"sdp", published.sdp}, {"tracks", tracks}}
                            : Json{{"sdp", published.sdp}, {"tracks", tracks}};
    const HttpReply opened =
        http_.request("POST", first ? "/v1/call" : "/v1/call/" + call_id_ + "/join", body.dump(), auth());
    if (opened.status != 200) throw std::runtime_error("no seat: " + opened.body);
    const Json answer = opened.json();
    seat.pid = answer["pid"];
    seat.ptoken = answer["ptoken"];
    seat.peer->apply_answer(answer["sdp"]);
    seats_.push_back(std::move(seat));
  }

  void pull_all(Seat& to) {
    Json wanted = Json::array();
    for (const Seat& from : seats_) {
      if (&from == &to) continue;
      for (const auto& [mid, name] : from.published) wanted.push_back({{"pid", from.pid}, {"name", name}});
    }
    const Json body = {{"pid", to.pid}, {"ptoken", to.ptoken}, {"tracks", wanted}};
    const HttpReply pulled = http_.request("POST", "/v1/call/" + call_id_ + "/pull", body.dump());
    if (pulled.status != 200) throw std::runtime_error("no pull: " + pulled.body);
    const Json reply = pulled.json();
    for (const Json& track : reply["tracks"]) {
      to.lines.push_back(track["mid"]);
      if (track["name"] == "video") to.video_from[track["mid"]] = track["pid"];
    }
    const std::string sdp = to.peer->answer_offer(reply["sdp"]);
    const Json answer = {{"pid", to.pid}, {"ptoken", to.ptoken}, {"sdp", sdp}};
    if (http_.request("PUT", "/v1/call/" + call_id_ + "/renegotiate", answer.dump()).status != 200) {
      throw std::runtime_error("no renegotiation");
    }
  }

  HttpsClient http_;
  const Bytes room_token_ = crypto::random_bytes(32);
  const std::string call_id_ = "01900000-0000-7000-8000-000000000001";  // one call per relay
  std::vector<Seat> seats_;
};

// The relay's user and system CPU time so far, in seconds.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The fields after the command's closing parenthesis; utime and stime are
  // the 14th and 15th of the whole line.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n >= 14) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// Milliseconds from the packetiser to the receiving line, for the packets
// that arrived within the window.
void add_latencies(const WebRtcTestPeer& sender, const WebRtcTestPeer& receiver, const std::string& mid, Instant from,
                   Instant to, std::vector<double>& latencies) {
  const auto sent = sender.video_sent_at();
  for (const auto& [payload, at] : receiver.received_at(mid)) {
    if (at < from || at > to) continue;
    const auto found = sent.find(payload);
    if (found == sent.end()) continue;
    latencies.push_back(std::chrono::duration<double, std::milli>(at - found->second).count());
  }
}

// Two seats' webrtcbins connected to each other without the relay. The
// receiver may take the picture for the sound's line (the offer may name no
// SSRC for a camera that had not started), so both lines count.
struct DirectPair {
  WebRtcTestPeer sender{true, "direct-sender"};
  WebRtcTestPeer receiver{false, "direct-receiver"};
  std::vector<std::string> mids;

  DirectPair() {
    sender.trickle_to(receiver);
    receiver.trickle_to(sender);
    const WebRtcTestPeer::Published offer = sender.publish();
    for (const auto& [mid, name] : offer.tracks) mids.push_back(mid);
    const std::string answer = receiver.answer_offer(offer.sdp);
    sender.release_candidates();
    sender.apply_answer(answer);
    receiver.release_candidates();
  }

  bool flowing(std::size_t packets) {
    for (int second = 0; second < 60; ++second) {
      std::size_t received = 0;
      for (const std::string& mid : mids) received += receiver.packets(mid);
      if (received >= packets) return true;
      receiver.wait_for_packets(mids.front(), packets, std::chrono::seconds(1));
    }
    return false;
  }
};

struct Window {
  Instant from;
  Instant to;
};

// The one-minute load average, for a machine shared with other work.
double load_average() {
  std::ifstream file("/proc/loadavg");
  double load = -1;
  file >> load;
  return load;
}

// After a warm-up, the window of the measurement, with the relay's CPU in
// it: in total and per forwarded stream.
Window measure(const RelayProcess& relay, const RoomCall& call, benchmark::State& state) {
  std::this_thread::sleep_for(kWarmUp);
  const double cpu_before = cpu_seconds(relay.pid());
  const Instant from = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(kWindow);
  const Window measured{from, std::chrono::steady_clock::now()};
  const double seconds = std::chrono::duration<double>(measured.to - from).count();
  const double relay_pct = 100 * (cpu_seconds(relay.pid()) - cpu_before) / seconds;
  state.counters["streams"] = static_cast<double>(call.lines());
  state.counters["relay_cpu_pct"] = relay_pct;
  state.counters["cpu_pct_per_stream"] = relay_pct / static_cast<double>(call.lines());
  state.counters["load_avg"] = load_average();
  return measured;
}

// The call with its seats; none when the relay did not seat them (on a busy
// machine a request can pass its limit), and the benchmark then says why
// instead of ending the program.
std::unique_ptr<RoomCall> seated_call(RelayProcess& relay, int seats, bool video, benchmark::State& state) {
  try {
    return std::make_unique<RoomCall>(relay, seats, video);
  } catch (const std::exception& failure) {
    state.SkipWithError((std::string("the relay did not seat the call: ") + failure.what()).c_str());
    return nullptr;
  }
}

void BM_VideoCallForwarding(benchmark::State& state) {
  for (auto _ : state) {
    RelayProcess relay(velaro::testing::relayBinary(), RelayProcess::Options{});
    const std::unique_ptr<RoomCall> seated = seated_call(relay, static_cast<int>(state.range(0)), true, state);
    if (!seated) return;
    RoomCall& call = *seated;
    DirectPair direct;
    if (!call.flowing(50)) {
      state.SkipWithError("media does not flow through the relay");
      return;
    }
    if (!direct.flowing(100)) {
      state.SkipWithError("media does not flow between the direct pair");
      return;
    }
    const auto [from, to] = measure(relay, call, state);

    std::vector<double> forwarded;
    for (const Seat& puller : call.seats()) {
      for (const auto& [mid, pid] : puller.video_from) {
        const auto publisher = std::ranges::find_if(call.seats(), [&](const Seat& seat) { return seat.pid == pid; });
        add_latencies(*publisher->peer, *puller.peer, mid, from, to, forwarded);
      }
    }
    std::vector<double> straight;
    for (const std::string& mid : direct.mids) add_latencies(direct.sender, direct.receiver, mid, from, to, straight);

    state.counters["forwarded_p50_ms"] = percentile(forwarded, 0.5);
    state.counters["forwarded_p99_ms"] = percentile(forwarded, 0.99);
    state.counters["direct_p50_ms"] = percentile(straight, 0.5);
    state.counters["direct_p99_ms"] = percentile(straight, 0.99);
    state.counters["added_p99_ms"] = percentile(forwarded, 0.99) - percentile(straight, 0.99);
    state.counters["samples"] = static_cast<double>(forwarded.size());
  }
}
BENCHMARK(BM_VideoCallForwarding)->ArgName("seats")->Arg(2)->Arg(6)->Iterations(1)->Unit(benchmark::kSecond);

void BM_VoiceCallForwarding(benchmark::State& state) {
  for (auto _ : state) {
    RelayProcess relay(velaro::testing::relayBinary(), RelayProcess::Options{});
    const std::unique_ptr<RoomCall> call = seated_call(relay, 12, false, state);
    if (!call) return;
    if (!call->flowing(50)) {
      state.SkipWithError("media does not flow");
      return;
    }
    measure(relay, *call, state);
  }
}
BENCHMARK(BM_VoiceCallForwarding)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
