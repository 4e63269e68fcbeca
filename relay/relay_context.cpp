/*
 * Builds the relay's shared state from one Settings value, with the data folder made before the
 * database in it is opened.
 */
#include "relay_context.h"

#include <filesystem>

namespace velaro::relay {
namespace {

// Hands its argument back so that the folder can be made inside the initializer list. An existing
// folder is fine; a failure throws and ends the construction.
const std::filesystem::path& created(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  return folder;
}

CallLimits call_limits(const Settings& settings) {
  return CallLimits{settings.call_seat_timeout_ms, settings.call_connect_timeout_ms, settings.max_calls,
                    settings.max_calls_per_address, settings.max_call_seats, settings.max_call_seats_per_address};
}

}  // namespace

// Members are built in the order the header declares them, whatever the order here, so settings is
// ready for the rest. turn_secret is moved from for turn; nothing later should read it from
// settings.
RelayContext::RelayContext(Settings given)
    : settings(std::move(given)),
      clock(settings.clock_offset),
      db(created(settings.data_dir) / "relay.db"),
      inbox(db),
      bundles(db),
      push(db),
      groups(db),
      blobs(db),
      blob_files(settings.data_dir / "blobs"),
      part_digests(blob_files),
      faults(clock),
      post_limits(settings.posts_per_minute),
      login_limits(settings.logins_per_minute),
      call_open_limits(settings.call_opens_per_minute),
      seat_limits(settings.seat_requests_per_minute),
      turn(settings.turn_urls, std::move(settings.turn_secret), settings.turn_ttl),
      forwarder(settings.listen_address),
      slow_seat_forwarder(forwarder, faults),
      calls(settings.test_faults ? static_cast<MediaForwarder&>(slow_seat_forwarder) : forwarder, clock,
            call_limits(settings)) {}

}  // namespace velaro::relay
