#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "http/message.h"
#include "services/relay_clock.h"

namespace velaro::relay {

// One armed misbehaviour of the HTTP side, for requests whose method and path
// prefix match.
struct HttpFault {
  // delay_only waits before carrying the request out; answer_late carries it
  // out at once (its items reach their recipients) and waits before answering.
  enum class Action { answer, drop_after_store, delay_only, answer_late };

  std::string method;       // empty: any
  std::string path_prefix;  // empty: any
  int times = 1;            // 0: until the faults are cleared
  std::int64_t delay_ms = 0;
  Action action = Action::answer;
  int status = 500;
  std::string body = "json";  // "json", "html" or "empty"
  std::string code;
  std::string message;
  std::optional<std::int64_t> current_epoch;
  std::optional<std::string> retry_after;

  Response answer() const;
};

// Misbehaviour of the socket side.
struct SocketFaults {
  std::vector<int> close_codes;  // each new connection takes one and is closed with it at once
  bool silent = false;           // nothing is sent on any socket
  int second_challenges = 0;     // connections that get another challenge after their first "ready"
  bool duplicate_msgs = false;
  bool reverse_msgs = false;
  bool reverse_group = false;
  std::set<std::int64_t> skip_group_seqs;
  std::string sub_failure_code;  // auth entries fail with this code ...
  int sub_failures = 0;          // ... this many times
  std::string connection_error;  // an "error" frame with this code follows the challenge
};

// Seats whose media takes longer to open, as after a slow gathering.
struct SlowSeats {
  int times = 0;
  std::int64_t delay_ms = 0;
};

// The faults a test armed through /test/faults. Only consulted when the
// relay was started with --test-faults.
class Faults {
 public:
  explicit Faults(RelayClock& clock) : clock_(clock) {}

  // Replaces every fault by the ones described; ApiError 400 on a bad description.
  void configure(const Json& description);
  void clear();
  // HTTP faults still armed; one that a request took is gone.
  std::size_t armed_http() const;

  std::optional<HttpFault> take_http(const std::string& method, const std::string& path);

  SocketFaults socket();
  std::optional<int> take_close_code();
  bool take_second_challenge();
  std::optional<std::string> take_sub_failure();
  // The delay of the next seat's opening while slow seats are armed.
  std::optional<std::int64_t> take_seat_delay();
  // Slow seats still armed.
  int armed_slow_seats() const;

 private:
  RelayClock& clock_;
  mutable std::mutex mutex_;
  std::vector<HttpFault> http_;
  SocketFaults socket_;
  SlowSeats slow_seats_;
};

}  // namespace velaro::relay
