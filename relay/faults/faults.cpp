/*
 * Keeps a set of faults, armed from a JSON description, that callers draw from to make HTTP
 * answers, sockets and seats misbehave on purpose. configure replaces the whole set and clear
 * empties it. The take methods use up counted faults one call at a time, while socket returns a
 * copy and uses up nothing. One mutex guards the set, so each take is a single step even when
 * several threads draw at once.
 */
#include "faults/faults.h"

#include "http/api_error.h"
#include "http/json_input.h"

namespace velaro::relay {
namespace {

namespace in = json_input;

// Bounds the list of HTTP faults and, separately, the list of close codes.
constexpr std::size_t kMaxFaults = 64;
constexpr std::int64_t kMaxDelayMs = 120000;

// Missing fields fall back to values that widen the match: take_http lets an empty method match
// every method, and an empty path is a prefix of every path.
HttpFault parse_http_fault(const Json& item) {
  if (!item.is_object()) in::refuse("http", "entries must be objects");
  HttpFault f;
  f.method = in::optional_text(item, "method", 16).value_or("");
  f.path_prefix = in::optional_text(item, "path", 512).value_or("");
  // Zero means without limit, because take_http counts down only from values above zero.
  if (item.contains("times")) f.times = static_cast<int>(in::integer(item, "times", 0, 1000));
  if (item.contains("delay_ms")) f.delay_ms = in::integer(item, "delay_ms", 0, kMaxDelayMs);
  const std::string action = in::optional_text(item, "action", 32).value_or("answer");
  if (action == "answer") {
    f.action = HttpFault::Action::answer;
  } else if (action == "drop_after_store") {
    f.action = HttpFault::Action::drop_after_store;
  } else if (action == "delay") {
    f.action = HttpFault::Action::delay_only;
  } else if (action == "answer_late") {
    f.action = HttpFault::Action::answer_late;
  } else {
    in::refuse("action", "must be answer, drop_after_store, delay or answer_late");
  }
  if (item.contains("status")) f.status = static_cast<int>(in::integer(item, "status", 100, 599));
  // Checked here so that HttpFault::answer can treat whatever is neither html nor empty as json.
  f.body = in::optional_text(item, "body", 16).value_or("json");
  if (f.body != "json" && f.body != "html" && f.body != "empty")
    in::refuse("body", "must be json, html or empty");
  f.code = in::optional_text(item, "code", 64).value_or("");
  f.message = in::optional_text(item, "message", 256).value_or("");
  if (item.contains("current_epoch")) f.current_epoch = in::integer(item, "current_epoch", 0, INT64_MAX);
  f.retry_after = in::optional_text(item, "retry_after", 64);
  return f;
}

SocketFaults parse_socket_faults(const Json& item) {
  SocketFaults s;
  if (item.contains("close_codes")) {
    for (const Json& code : in::array(item, "close_codes", kMaxFaults)) {
      // The type is tested before the value is read. Codes from 1000 to 4999 pass; 999 and 5000
      // are refused.
      if (!code.is_number_integer() || code.get<int>() < 1000 || code.get<int>() > 4999) {
        in::refuse("close_codes", "must be close codes");
      }
      s.close_codes.push_back(code.get<int>());
    }
  }
  s.silent = in::optional_boolean(item, "silent").value_or(false);
  if (item.contains("second_challenges")) {
    s.second_challenges = static_cast<int>(in::integer(item, "second_challenges", 0, 1000));
  }
  s.duplicate_msgs = in::optional_boolean(item, "duplicate_msgs").value_or(false);
  s.reverse_msgs = in::optional_boolean(item, "reverse_msgs").value_or(false);
  s.reverse_group = in::optional_boolean(item, "reverse_group").value_or(false);
  if (item.contains("skip_group_seqs")) {
    for (const Json& seq : in::array(item, "skip_group_seqs", 1000)) {
      if (!seq.is_number_integer()) in::refuse("skip_group_seqs", "must be integers");
      s.skip_group_seqs.insert(seq.get<std::int64_t>());
    }
  }
  // Takes effect only together with sub_failures: take_sub_failure returns nothing while the code
  // is empty or the count is zero.
  s.sub_failure_code = in::optional_text(item, "sub_failure_code", 64).value_or("");
  if (item.contains("sub_failures"))
    s.sub_failures = static_cast<int>(in::integer(item, "sub_failures", 0, 1000));
  s.connection_error = in::optional_text(item, "connection_error", 64).value_or("");
  return s;
}

}  // namespace

// Builds the response from the fault's fields alone and changes nothing, so it can be called
// repeatedly.
Response HttpFault::answer() const {
  Response out;
  out.status = status;
  if (body == "html") {
    out.content_type = "text/html; charset=utf-8";
    out.body = "<html><body><h1>" + std::to_string(status) + "</h1></body></html>";
  } else if (body == "empty") {
    out.content_type.clear();
  } else {
    OrderedJson json = OrderedJson::object();
    if (current_epoch) json["current_epoch"] = *current_epoch;
    // With no code or message set, the body is {"error":{"code":"fault","message":""}}. A
    // current_epoch, when given, stands before the error, since the ordered object keeps insertion
    // order.
    json["error"] = {{"code", code.empty() ? "fault" : code}, {"message", message}};
    out.body = json.dump();
  }
  if (retry_after) out.headers.emplace_back("Retry-After", *retry_after);
  return out;
}

// Sections missing from the description are reset, not kept from the previous one.
void Faults::configure(const Json& description) {
  std::vector<HttpFault> http;
  if (description.contains("http")) {
    for (const Json& item : in::array(description, "http", kMaxFaults))
      http.push_back(parse_http_fault(item));
  }
  SocketFaults socket;
  if (description.contains("socket")) socket = parse_socket_faults(in::object(description, "socket"));
  SlowSeats slow;
  if (description.contains("slow_seats")) {
    const Json& item = in::object(description, "slow_seats");
    // At least 1 here, unlike the times of an HTTP fault, so slow seats have no unlimited form.
    slow.times = static_cast<int>(in::integer(item, "times", 1, 1000));
    slow.delay_ms = in::integer(item, "delay_ms", 0, kMaxDelayMs);
  }
  const std::int64_t skew = description.contains("clock_skew")
                                ? in::integer(description, "clock_skew", -86400 * 365, 86400 * 365)
                                : 0;

  // Taken only after all parsing, so an exception from a bad description leaves the armed faults
  // as they were, and readers never see half of a new set.
  std::lock_guard lock(mutex_);
  http_ = std::move(http);
  socket_ = std::move(socket);
  slow_seats_ = slow;
  clock_.set_skew(skew);
}

void Faults::clear() {
  std::lock_guard lock(mutex_);
  http_.clear();
  socket_ = SocketFaults();
  slow_seats_ = SlowSeats();
  clock_.set_skew(0);
}

std::size_t Faults::armed_http() const {
  std::lock_guard lock(mutex_);
  return http_.size();
}

// The first matching fault in the configured order wins, so an unlimited one hides later faults
// that match the same request.
std::optional<HttpFault> Faults::take_http(const std::string& method, const std::string& path) {
  std::lock_guard lock(mutex_);
  for (auto it = http_.begin(); it != http_.end(); ++it) {
    if (!it->method.empty() && it->method != method) continue;
    if (!path.starts_with(it->path_prefix)) continue;
    // Copied before the countdown, which may erase the entry. A fault with times 2 answers two
    // requests and is gone after the second.
    HttpFault out = *it;
    if (it->times > 0 && --it->times == 0) http_.erase(it);
    return out;
  }
  return std::nullopt;
}

SocketFaults Faults::socket() {
  std::lock_guard lock(mutex_);
  return socket_;
}

// Hands out the codes in their configured order: 4001 and 4002 come back on two calls, and the
// third returns nothing.
std::optional<int> Faults::take_close_code() {
  std::lock_guard lock(mutex_);
  if (socket_.close_codes.empty()) return std::nullopt;
  const int code = socket_.close_codes.front();
  socket_.close_codes.erase(socket_.close_codes.begin());
  return code;
}

bool Faults::take_second_challenge() {
  std::lock_guard lock(mutex_);
  if (socket_.second_challenges == 0) return false;
  --socket_.second_challenges;
  return true;
}

std::optional<std::string> Faults::take_sub_failure() {
  std::lock_guard lock(mutex_);
  if (socket_.sub_failures == 0 || socket_.sub_failure_code.empty()) return std::nullopt;
  --socket_.sub_failures;
  return socket_.sub_failure_code;
}

// A delay of 0 is still a result and uses up one of the times; nothing is returned only once the
// count has reached zero.
std::optional<std::int64_t> Faults::take_seat_delay() {
  std::lock_guard lock(mutex_);
  if (slow_seats_.times == 0) return std::nullopt;
  --slow_seats_.times;
  return slow_seats_.delay_ms;
}

int Faults::armed_slow_seats() const {
  std::lock_guard lock(mutex_);
  return slow_seats_.times;
}

}  // namespace velaro::relay
