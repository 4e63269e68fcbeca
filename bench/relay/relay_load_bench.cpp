// Load test of the local relay on loopback: 10,000 envelopes posted to 100
// or 10,000 SIDs over concurrent HTTPS connections and delivered over a
// socket per SID, each acknowledged. Reports throughput, latency and the
// relay's resident memory per logged-in socket; fails when an envelope is
// lost or the run passes its time limit. Every socket comes from loopback,
// as every client of a relay behind a proxy comes from the proxy's address.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "crypto/random.h"
#include "encoding/base64url.h"
#include "https_client.h"
#include "relay_process.h"
#include "support/build_paths.h"
#include "test_account.h"
#include "ws_client.h"

namespace {

using namespace velaro;
using namespace velaro::relay_client;
using Clock = std::chrono::steady_clock;

// Poster threads and socket handlers meet in two arrays indexed by envelope number: a poster
// stamps the send time, and the handler of the receiving socket turns it into a latency. An atomic
// count of first deliveries, paired with a condition variable, tells the main thread when
// everything has arrived. Bundles must be uploaded, sockets logged in and handlers attached before
// posting starts. The arrays and delivery counters live outside the timed loop and are not reset
// in it.
constexpr int kEnvelopes = 10000;
// Each poster takes every eighth number, 1,250 envelopes apiece, so no two posters write the same
// slot of posted_at.
constexpr int kPosters = 8;
constexpr auto kTimeLimit = std::chrono::seconds(180);

// The envelope number is the last 12 hex digits of its id.
std::string id_of(int n) {
  // Room for 36 characters and the closing zero; n = 255 gives an id ending in 0000000000ff.
  char text[37];
  std::snprintf(text, sizeof text, "00000000-0000-7000-8000-%012x", n);
  return text;
}

// The last group starts at character 24, after groups of 8, 4, 4 and 4 digits with their dashes.
// An id shorter than that makes substr throw.
int number_of(const std::string& id) { return static_cast<int>(std::stoul(id.substr(24), nullptr, 16)); }

// The relay's resident memory in KiB.
double resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  // stod skips the padding after the colon and stops at the unit that follows the number.
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6));
  // Reached when the status file cannot be opened or has no such line.
  return 0;
}

// A socket per SID on this side too.
void allow_all_descriptors() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  // A process may raise its soft limit as far as the hard one without extra privileges.
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

// Picks the element at p * (size - 1), rounded down: for 10,000 values p = 0.99 gives 9899.01, so
// index 9899. The values must not be empty, as size - 1 would wrap around. Sorting works on a
// copy, which leaves the caller's array in envelope order.
double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

void BM_RelayLoad(benchmark::State& state) {
  const int sids = static_cast<int>(state.range(0));
  allow_all_descriptors();
  // The flags README gives for a relay whose clients all come from one address.
  RelayProcess relay(velaro::testing::relayBinary(),
                     RelayProcess::Options{{"--threads", "2", "--max-connections-per-address", "20000",
                                            "--logins-per-minute", "0"}, std::chrono::seconds(60)});
  std::vector<TestAccount> accounts;
  for (int i = 0; i < sids; ++i) accounts.emplace_back(unix_now() - 60);
  std::atomic<int> refused{0};
  {
    std::vector<std::thread> uploaders;
    for (int p = 0; p < kPosters; ++p) {
      uploaders.emplace_back([&, p] {
        HttpsClient setup("localhost", relay.port(), relay.ca_file());
        for (int i = p; i < sids; i += kPosters) {
          const TestAccount& a = accounts[static_cast<std::size_t>(i)];
          const std::string path = "/v1/" + a.sid() + "/bundle";
          // Serialized once, so that the signature covers the very bytes that are sent.
          const std::string body = a.bundle().dump();
          if (setup.request("PUT", path, body, a.signed_headers("PUT", path, unix_now(), body)).status != 200)
            ++refused;
        }
      });
    }
    for (auto& uploader : uploaders) uploader.join();
  }
  if (refused > 0) {
    state.SkipWithError("bundle upload failed");
    return;
  }

  std::vector<Clock::time_point> posted_at(kEnvelopes);
  // -1 marks an envelope that has not arrived; the handler tells a first delivery from a repeat by
  // it.
  std::vector<double> delivery_ms(kEnvelopes, -1);
  std::atomic<int> delivered{0};
  std::atomic<int> duplicates{0};
  std::mutex done_mutex;
  std::condition_variable done;

  // Measured after the uploads, so that memory taken by the bundles is not charged to the sockets.
  const double resident_before = resident_kib(relay.pid());
  WsNetwork network(relay.ca_file(), 2);
  std::vector<std::unique_ptr<WsClient>> sockets;
  for (const auto& account : accounts) {
    auto socket = std::make_unique<WsClient>(network, "localhost", relay.port());
    const Json challenge = socket->expect("challenge");
    socket->send({{"type", "auth"}, {"subs", {account.ws_auth(challenge["nonce"], unix_now())}}});
    if (socket->expect("ready")["subs"].size() != 1) {
      state.SkipWithError("login failed");
      return;
    }
    // The client keeps its address when its unique_ptr moves into the vector, so the handler can
    // hold this pointer.
    WsClient* raw = socket.get();
    const std::string sid = account.sid();
    socket->set_frame_handler([&, raw, sid](const std::string& text) {
      const Json frame = Json::parse(text);
      if (frame["type"] != "msg") return;
      const int n = number_of(frame["id"]);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - posted_at[static_cast<std::size_t>(n)]).count();
      // Sent before the duplicate check, so a repeated delivery is acknowledged as well.
      raw->send({{"type", "ack"}, {"sid", sid}, {"ids", {frame["id"]}}});
      if (delivery_ms[static_cast<std::size_t>(n)] >= 0) {
        ++duplicates;
        return;
      }
      delivery_ms[static_cast<std::size_t>(n)] = ms;
      if (++delivered == kEnvelopes) {
        // Taking the lock keeps the notification from falling between the waiter's check of the
        // count and its going to sleep.
        std::lock_guard lock(done_mutex);
        done.notify_all();
      }
    });
    sockets.push_back(std::move(socket));
  }
  state.counters["relay_kib_per_socket"] = (resident_kib(relay.pid()) - resident_before) / sids;

  const std::string payload = base64url_encode(crypto::random_bytes(1024));
  for (auto _ : state) {
    const auto start = Clock::now();
    std::vector<std::thread> posters;
    std::atomic<int> failures{0};
    for (int p = 0; p < kPosters; ++p) {
      posters.emplace_back([&, p] {
        HttpsClient client("localhost", relay.port(), relay.ca_file());
        for (int n = p; n < kEnvelopes; n += kPosters) {
          const Json envelope = {{"id", id_of(n)},
                                 {"ts", unix_now()},
                                 {"key_id", "AAAAAAAAAAAAAAAAAAAAAA"},
                                 {"eph", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
                                 {"nonce", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
                                 {"ct", payload}};
          // Stamped before the request, because the socket can deliver the envelope before the
          // POST has returned.
          posted_at[static_cast<std::size_t>(n)] = Clock::now();
          // With 100 SIDs each gets 100 envelopes, with 10,000 each gets one.
          const std::string& sid = accounts[static_cast<std::size_t>(n % sids)].sid();
          // An exception leaving a thread's function would end the whole program, so it is counted
          // as a failed post instead.
          try {
            if (client.request("POST", "/v1/" + sid + "/inbox", envelope.dump()).status != 200) ++failures;
          } catch (const std::exception&) {
            ++failures;
          }
        }
      });
    }
    for (auto& poster : posters) poster.join();
    const double post_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    {
      std::unique_lock lock(done_mutex);
      // The limit runs from the start of posting, so time spent posting shortens this wait; once
      // it has passed, the call returns without sleeping.
      done.wait_until(lock, start + kTimeLimit, [&] { return delivered.load() == kEnvelopes; });
    }
    const double total_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (failures > 0 || delivered.load() != kEnvelopes) {
      state.SkipWithError(("lost: " + std::to_string(kEnvelopes - delivered.load()) + " not delivered, " +
                           std::to_string(failures.load()) + " posts failed")
                              .c_str());
      break;
    }
    state.counters["posted_per_s"] = kEnvelopes / post_seconds;
    state.counters["delivered_per_s"] = kEnvelopes / total_seconds;
    // Every envelope has arrived by here, so no -1 is left to distort the percentiles.
    state.counters["p50_ms"] = percentile(delivery_ms, 0.50);
    state.counters["p99_ms"] = percentile(delivery_ms, 0.99);
    state.counters["duplicates"] = duplicates.load();
  }
  // The handlers refer to locals of this function, so they are detached before those locals go.
  for (auto& socket : sockets) socket->set_frame_handler(nullptr);
}

// One iteration, because a second would find the delivery count already full and reuse the same
// ids. Real time, because the work happens on other threads.
BENCHMARK(BM_RelayLoad)->Arg(100)->Arg(10000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
