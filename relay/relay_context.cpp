#include "relay_context.h"

#include <filesystem>

namespace velaro::relay {
namespace {

const std::filesystem::path& created(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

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
      turn(settings.turn_urls, std::move(settings.turn_secret), settings.turn_ttl),
      forwarder(settings.listen_address),
      calls(forwarder, clock, settings.call_seat_timeout_ms) {}

}  // namespace velaro::relay
