#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/secret_bytes.h"

namespace velaro::relay {

// Everything the relay is started with. Times are seconds.
struct Settings {
  std::string listen_address = "127.0.0.1";
  std::uint16_t port = 8443;
  std::filesystem::path ready_file;
  std::filesystem::path data_dir;
  std::filesystem::path cert_file;
  std::filesystem::path key_file;
  std::string public_host = "localhost";
  unsigned threads = 2;
  std::size_t max_connections = 16384;
  std::size_t max_connections_per_address = 256;

  // A socket must log in (a SID accepted or a group subscribed) this soon.
  std::int64_t login_deadline_ms = 10'000;
  // Per client address and minute; 0 for no limit.
  std::int64_t posts_per_minute = 20'000;
  std::int64_t logins_per_minute = 600;

  std::int64_t clock_window = 300;
  std::int64_t clock_offset = 0;

  std::int64_t blob_ttl = 30 * 86400;
  std::int64_t moment_ttl = 7 * 86400;
  std::int64_t transfer_ttl = 7 * 86400;
  std::int64_t retention = 30 * 86400;

  std::vector<std::string> turn_urls;
  SecretBytes turn_secret;
  std::int64_t turn_ttl = 86400;

  // A call seat that has not pinged (clients ping every 30 s) this long is dropped.
  std::int64_t call_seat_timeout_ms = 75'000;
  // A call seat whose media has not connected this long after opening is dropped.
  std::int64_t call_connect_timeout_ms = 20'000;
  // Creates and joins, and the seat requests, per client address and minute;
  // 0 for no limit.
  std::int64_t call_opens_per_minute = 120;
  std::int64_t seat_requests_per_minute = 1'200;
  // Live calls and seats, per client address and in total.
  std::size_t max_calls = 256;
  std::size_t max_calls_per_address = 16;
  std::size_t max_call_seats = 1'024;
  std::size_t max_call_seats_per_address = 64;

  bool translate = true;
  bool test_faults = false;
  bool verbose = false;
};

struct CommandLine {
  bool help = false;
  Settings settings;
};

// Throws std::invalid_argument with a message that names the offending flag.
CommandLine parse_command_line(const std::vector<std::string>& args);

std::string help_text();

}  // namespace velaro::relay
