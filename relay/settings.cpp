/*
 * Turns the command line into a Settings value and holds the help text. parse_command_line starts
 * from the defaults, looks each argument up in two tables, one for flags that take a value and one
 * for switches, and lets the entry found write into the result. Numbers pass through parse_integer
 * and the secret file through read_secret_file, which throw std::invalid_argument on bad input.
 * Checks on the result as a whole, such as the required flags, run after the loop.
 */
#include "settings.h"

#include <charconv>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <thread>

namespace velaro::relay {
namespace {

// Accepts a value only if all of it is a decimal integer from min to max, both included. The range
// also keeps the callers' narrowing casts lossless: --port 65536 throws here instead of wrapping
// to 0 in a uint16_t.
std::int64_t parse_integer(const std::string& flag, const std::string& value, std::int64_t min,
                           std::int64_t max) {
  std::int64_t out = 0;
  const auto* end = value.data() + value.size();
  // from_chars takes no leading space or plus sign and ignores the locale. A number too large for
  // 64 bits comes back as an error, not as a wrapped value.
  auto [ptr, ec] = std::from_chars(value.data(), end, out);
  // ptr must have reached the end, or "80x" would pass as 80. An empty value fails on ec, as there
  // is no digit to match.
  if (ec != std::errc() || ptr != end || out < min || out > max) {
    throw std::invalid_argument(flag + ": expected an integer from " + std::to_string(min) + " to " +
                                std::to_string(max) + ", got \"" + value + "\"");
  }
  return out;
}

// Drops the line ends at the end of the file, so a secret saved with a final newline equals one
// saved without. Spaces stay part of the secret. A file of nothing but line ends gives an empty
// secret, which TurnCredentials::configured() reports as not configured.
SecretBytes read_secret_file(const std::string& flag, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::invalid_argument(flag + ": cannot read " + path);
  // The parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  SecretBytes secret = SecretBytes::copy_of(as_bytes(text));
  // This buffer held the secret in plain form, so it is overwritten before the string frees it. It
  // must come after the copy above.
  secure_wipe(text.data(), text.size());
  return secret;
}

// Ten years of 365 days, 315360000 seconds. As the bound of the flags given in seconds it keeps
// sums with the current Unix time far from the 64-bit limit.
constexpr std::int64_t kMaxSeconds = 10LL * 365 * 86400;

}  // namespace

// The defaults quoted here are plain text, not read from Settings, so a changed default or a new
// flag has to be entered here as well.
std::string help_text() {
  return R"(Usage: sorvani-relay --data-dir DIR --cert FILE --key FILE [options]

The local relay of Sorvani Chat: the relay HTTPS API and the WebSocket at
/v1/ws, served over TLS. Inboxes, bundles, push registrations, groups, queues
and blob metadata live in DIR/relay.db (SQLite); blob bytes in DIR/blobs/.

Required:
  --data-dir DIR          folder for the database and the blob bytes (created)
  --cert FILE             PEM certificate chain of the server
  --key FILE              PEM private key of the certificate

Network:
  --listen ADDR           address to listen on (default 127.0.0.1)
  --port N                TCP port, 0 for any free port (default 8443)
  --ready-file FILE       once listening, write the port number to FILE
  --public-host NAME      host name put into object-store URLs (default
                          localhost; the certificate must name it)
  --threads N             network threads (default 2)
  --max-connections N     open connections at most (default 16384)
  --max-connections-per-address N
                          open connections from one client address at most
                          (default 256); behind a proxy or a NAT, whose one
                          address all its clients share, raise it to
                          --max-connections

Limits per client address (0 for none):
  --login-deadline-ms MS  a socket that has not logged in a SID or subscribed
                          a group this long after opening is closed with code
                          4408 (default 10000)
  --posts-per-minute N    posts to inboxes and group queues; more are answered
                          429 "rate_limited" with Retry-After (default 20000)
  --logins-per-minute N   socket "auth" and "sub_add" frames; one more closes
                          the socket with code 4429 (default 600)

Clock:
  --clock-window S        accepted distance of signed times from the relay
                          clock (default 300)
  --clock-offset S        shift of the relay clock against the system clock
                          (default 0)

Storage:
  --blob-ttl S            lifetime of a blob (default 2592000, 30 days)
  --moment-ttl S          lifetime of a moment blob (default 604800)
  --transfer-ttl S        lifetime of a transfer (default 604800)
  --retention S           unacknowledged inbox items and group queue items
                          are kept this long (default 2592000)

TURN (time-limited REST credentials for coturn's use-auth-secret):
  --turn-url URL          a TURN or STUN URL handed out; repeatable
  --turn-secret-file FILE file holding the shared secret (one line)
  --turn-secret SECRET    the shared secret itself (visible to other users
                          of the machine; prefer --turn-secret-file)
  --turn-ttl S            lifetime of minted credentials (default 86400)
  Without a secret and a URL, /v1/turn answers 503.

Calls:
  --call-seat-timeout-ms MS
                          a call seat that has not pinged this long is
                          dropped from its call (default 75000)
  --call-connect-timeout-ms MS
                          a call seat whose media has not connected this long
                          after it opened is dropped (default 20000)
  --call-opens-per-minute N
                          call creates and joins per client address; more are
                          answered 429 "rate_limited" with Retry-After
                          (default 120, 0 for none)
  --seat-requests-per-minute N
                          seat requests (ping, pull, renegotiate, ring, leave)
                          per client address, answered the same way (default
                          1200, 0 for none)
  --max-calls N           live calls at most; one more create is answered 503
                          "calls_full" (default 256)
  --max-calls-per-address N
                          live calls created from one client address at most;
                          one more is answered 429 "too_many_calls" (default 16)
  --max-call-seats N      seats in all calls at most (503 "calls_full" beyond;
                          default 1024)
  --max-call-seats-per-address N
                          seats opened from one client address at most (429
                          "too_many_calls" beyond; default 64)

Other:
  --no-translate          /v1/translate answers 503
  --test-faults           enable the fault-injection control at /test/faults,
                          POST /test/sweep (runs the expiry sweep now) and
                          DELETE /test/rate-limits (forgets every address's
                          rate), for tests only; never on a shared relay
  --verbose               log every request line to standard error
  --help                  show this text
)";
}

// A flag given twice keeps its last value, except --turn-url, which adds to a list. --turn-secret
// and --turn-secret-file write the same field, so the later of the two wins. args must not include
// the program name, which would be rejected as an unknown argument.
CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine out;
  Settings& s = out.settings;
  // hardware_concurrency may return 0 when the count is unknown, and the outer max turns that into
  // 1. One core gives 1 thread, eight give 2. --threads overrides this because the loop runs
  // later.
  s.threads = std::max(1u, std::min(2u, std::thread::hardware_concurrency()));

  using Setter = std::function<void(const std::string& flag, const std::string& value)>;
  // Each setter receives the flag's name with the value, so that parse_integer and
  // read_secret_file can put it into their errors. The table is built per call because its lambdas
  // refer to this call's settings.
  const std::map<std::string, Setter> with_value = {
      {"--listen", [&](auto&, auto& v) { s.listen_address = v; }},
      {"--port", [&](auto& f, auto& v) { s.port = static_cast<std::uint16_t>(parse_integer(f, v, 0, 65535)); }},
      {"--ready-file", [&](auto&, auto& v) { s.ready_file = v; }},
      {"--data-dir", [&](auto&, auto& v) { s.data_dir = v; }},
      {"--cert", [&](auto&, auto& v) { s.cert_file = v; }},
      {"--key", [&](auto&, auto& v) { s.key_file = v; }},
      {"--public-host", [&](auto&, auto& v) { s.public_host = v; }},
      {"--threads", [&](auto& f, auto& v) { s.threads = static_cast<unsigned>(parse_integer(f, v, 1, 64)); }},
      {"--max-connections",
       [&](auto& f, auto& v) { s.max_connections = static_cast<std::size_t>(parse_integer(f, v, 1, 100000)); }},
      {"--max-connections-per-address",
       [&](auto& f, auto& v) {
         // Same upper bound as --max-connections, so the two can be set equal, as the help text
         // advises behind a proxy.
         s.max_connections_per_address = static_cast<std::size_t>(parse_integer(f, v, 1, 100000));
       }},
      {"--login-deadline-ms", [&](auto& f, auto& v) { s.login_deadline_ms = parse_integer(f, v, 1, 3'600'000); }},
      {"--posts-per-minute", [&](auto& f, auto& v) { s.posts_per_minute = parse_integer(f, v, 0, 10'000'000); }},
      {"--logins-per-minute", [&](auto& f, auto& v) { s.logins_per_minute = parse_integer(f, v, 0, 10'000'000); }},
      {"--clock-window", [&](auto& f, auto& v) { s.clock_window = parse_integer(f, v, 1, 86400); }},
      {"--clock-offset", [&](auto& f, auto& v) { s.clock_offset = parse_integer(f, v, -kMaxSeconds, kMaxSeconds); }},
      {"--blob-ttl", [&](auto& f, auto& v) { s.blob_ttl = parse_integer(f, v, 1, kMaxSeconds); }},
      {"--moment-ttl", [&](auto& f, auto& v) { s.moment_ttl = parse_integer(f, v, 1, kMaxSeconds); }},
      {"--transfer-ttl", [&](auto& f, auto& v) { s.transfer_ttl = parse_integer(f, v, 1, kMaxSeconds); }},
      {"--retention", [&](auto& f, auto& v) { s.retention = parse_integer(f, v, 1, kMaxSeconds); }},
      {"--turn-url", [&](auto&, auto& v) { s.turn_urls.push_back(v); }},
      {"--turn-secret", [&](auto&, auto& v) { s.turn_secret = SecretBytes::copy_of(as_bytes(v)); }},
      {"--turn-secret-file", [&](auto& f, auto& v) { s.turn_secret = read_secret_file(f, v); }},
      {"--turn-ttl", [&](auto& f, auto& v) { s.turn_ttl = parse_integer(f, v, 60, kMaxSeconds); }},
      {"--call-seat-timeout-ms",
       [&](auto& f, auto& v) { s.call_seat_timeout_ms = parse_integer(f, v, 100, 3'600'000); }},
      {"--call-connect-timeout-ms",
       [&](auto& f, auto& v) { s.call_connect_timeout_ms = parse_integer(f, v, 100, 3'600'000); }},
      {"--call-opens-per-minute",
       [&](auto& f, auto& v) { s.call_opens_per_minute = parse_integer(f, v, 0, 10'000'000); }},
      {"--seat-requests-per-minute",
       [&](auto& f, auto& v) { s.seat_requests_per_minute = parse_integer(f, v, 0, 10'000'000); }},
      {"--max-calls", [&](auto& f, auto& v) { s.max_calls = static_cast<std::size_t>(parse_integer(f, v, 1, 100000)); }},
      {"--max-calls-per-address",
       [&](auto& f, auto& v) { s.max_calls_per_address = static_cast<std::size_t>(parse_integer(f, v, 1, 100000)); }},
      {"--max-call-seats",
       [&](auto& f, auto& v) { s.max_call_seats = static_cast<std::size_t>(parse_integer(f, v, 1, 1000000)); }},
      {"--max-call-seats-per-address",
       [&](auto& f, auto& v) {
         // Shares its bound with --max-call-seats, so one address can be allowed as many seats as
         // the whole relay. The two values are not compared with each other here.
         s.max_call_seats_per_address = static_cast<std::size_t>(parse_integer(f, v, 1, 1000000));
       }},
  };
  // Flags without a value have a table of their own because the loop must not consume the argument
  // that follows them.
  const std::map<std::string, std::function<void()>> switches = {
      {"--help", [&] { out.help = true; }},
      {"--no-translate", [&] { s.translate = false; }},
      {"--test-faults", [&] { s.test_faults = true; }},
      {"--verbose", [&] { s.verbose = true; }},
  };

  // i moves on twice for a flag with a value: in "--port 0 --verbose" the loop looks at indexes 0
  // and 2.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (auto sw = switches.find(arg); sw != switches.end()) {
      sw->second();
    } else if (auto flag = with_value.find(arg); flag != with_value.end()) {
      if (i + 1 >= args.size()) throw std::invalid_argument(arg + ": a value is missing");
      // The next argument is taken as it stands, even when it begins with a dash, which is what
      // lets --clock-offset accept -5. It also means that "--cert --key" makes "--key" the
      // certificate path.
      flag->second(arg, args[++i]);
    } else {
      // The tables match whole arguments, so "--port=80" ends up here too.
      throw std::invalid_argument("unknown argument \"" + arg + "\" (see --help)");
    }
  }
  // Returns before the required flags are checked, so that --help works alone. The other arguments
  // have been parsed by then, and a bad one throws even next to --help.
  if (out.help) return out;
  // Only presence is checked; the paths are neither opened nor created here.
  if (s.data_dir.empty()) throw std::invalid_argument("--data-dir is required");
  if (s.cert_file.empty() || s.key_file.empty()) throw std::invalid_argument("--cert and --key are required");
  // The name becomes the host of URLs, where one of these characters would end or shift the host
  // part: after "a/b" the host would be just "a". An empty value can only come from the flag, as
  // the default is "localhost".
  if (s.public_host.empty() || s.public_host.find_first_of("/@?# ") != std::string::npos) {
    throw std::invalid_argument("--public-host: expected a bare host name");
  }
  return out;
}

}  // namespace velaro::relay
