/*
 * Gathers the stores, rate limits, hub and call rooms that the relay's connections share, along
 * with the size limits on their input. The members build on each other: settings gives the
 * database its path, the stores use the database, and the call rooms use a forwarder and the
 * clock. Sessions hold the context by reference, so it must outlive them.
 */
#pragma once

#include <string>

#include "calls/call_rooms.h"
#include "calls/webrtc/webrtc_forwarder.h"
#include "faults/faults.h"
#include "faults/slow_seat_forwarder.h"
#include "http/router.h"
#include "hub/hub.h"
#include "limits/rate_limiter.h"
#include "services/relay_clock.h"
#include "services/turn_credentials.h"
#include "settings.h"
#include "store/blob_files.h"
#include "store/part_digests.h"
#include "store/blob_store.h"
#include "store/bundle_store.h"
#include "store/database.h"
#include "store/group_store.h"
#include "store/inbox_store.h"
#include "store/push_store.h"

namespace velaro::relay {

// Limits on what the relay takes in.
namespace limits {
inline constexpr std::size_t kJsonBody = 256 * 1024;
// 5 MiB, the same as one part below.
inline constexpr std::size_t kSinglePut = 5'242'880;
inline constexpr std::size_t kPartSize = 5'242'880;
inline constexpr std::size_t kSocketFrame = 1024 * 1024;
inline constexpr std::size_t kAuthEntries = 100;
inline constexpr std::size_t kAckIds = 1000;
inline constexpr std::size_t kGroupsPerSocket = 5000;
inline constexpr std::int64_t kInboxItems = 20000;
inline constexpr std::int64_t kPushTokensPerSid = 16;
inline constexpr std::int64_t kPendingBlobsPerSid = 64;
// 200 MiB and 64 KiB: 209,715,200 plus 65,536.
inline constexpr std::int64_t kBlobCtSize = 209'780'736;
// Exactly 1 GiB.
inline constexpr std::int64_t kTransferCtSize = 1'073'741'824;
inline constexpr std::size_t kTranslateUnits = 2000;
}  // namespace limits

// Everything one running relay shares between its connections.
struct RelayContext {
  explicit RelayContext(Settings given);

  // Has to stay first: the members below are initialized from it.
  Settings settings;
  RelayClock clock;
  Database db;
  InboxStore inbox;
  BundleStore bundles;
  PushStore push;
  GroupStore groups;
  BlobStore blobs;
  BlobFiles blob_files;
  PartDigests part_digests;
  Hub hub;
  Faults faults;
  RateLimiter post_limits;
  RateLimiter login_limits;
  RateLimiter call_open_limits;  // creates and joins
  RateLimiter seat_limits;       // the seat requests
  TurnCredentials turn;
  // Declared before the two members built on it, since members are destroyed in reverse order and
  // calls must go first.
  webrtc::WebRtcForwarder forwarder;
  SlowSeatForwarder slow_seat_forwarder;  // what the rooms use with --test-faults
  CallRooms calls;
  Router router;
  std::string public_base;  // "https://host:port", set once the port is known

  bool faults_enabled() const { return settings.test_faults; }
};

}  // namespace velaro::relay
