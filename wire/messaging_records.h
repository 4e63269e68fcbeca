#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/types.h"

// Records of the messaging functions, fields in wire order, grouped by the
// functions that make and take them.
namespace velaro {

// Envelopes: result of seal_msg and seal_static.
struct Sealed {
  Bytes key_id;
  Bytes eph;
  Bytes nonce;
  Bytes ct;
  bool operator==(const Sealed&) const = default;
};

// Device keys and pre-keys.
struct DeviceKeys {
  Bytes dk_seed;
  Bytes dk_pub;
  std::int64_t dk_created = 0;
  Bytes dk_sig;
  Bytes ek_seed;
  Bytes ek_pub;
  std::int64_t ek_created = 0;
  std::int64_t ek_expires = 0;
  Bytes ek_sig;
  bool operator==(const DeviceKeys&) const = default;
};

struct EkKeys {
  Bytes seed;
  Bytes pub;
  std::int64_t created = 0;
  std::int64_t expires = 0;
  Bytes sig;
  bool operator==(const EkKeys&) const = default;
};

struct FkKeys {
  Bytes seed;
  Bytes pub;
  std::int64_t created = 0;
  std::int64_t expires = 0;
  Bytes sig;
  bool operator==(const FkKeys&) const = default;
};

struct PeerFk {
  Bytes pub;
  std::int64_t created = 0;
  std::int64_t expires = 0;
  bool operator==(const PeerFk&) const = default;
};

struct PeerBundle {
  Bytes ik_pub;
  Bytes dk_pub;
  Bytes ek_pub;
  std::int64_t ek_expires = 0;
  bool operator==(const PeerBundle&) const = default;
};

// Keybooks.
struct OwnKeybook {
  std::int64_t seq = 0;
  std::int64_t created = 0;
  std::int64_t expires = 0;
  std::vector<Bytes> seeds;
  std::vector<Bytes> pubs;
  Bytes book;
  bool operator==(const OwnKeybook&) const = default;
};

struct PeerKeybook {
  std::int64_t seq = 0;
  std::int64_t created = 0;
  std::int64_t expires = 0;
  std::vector<Bytes> pubs;
  bool operator==(const PeerKeybook&) const = default;
};

// Friend introductions.
struct Intro {
  std::string ns;
  std::string sid;
  Bytes ik;
  Bytes dk_pub;
  std::int64_t dk_created = 0;
  Bytes dk_sig;
  Bytes fk_pub;
  std::int64_t fk_created = 0;
  std::int64_t fk_expires = 0;
  Bytes fk_sig;
  std::string invite;
  std::string req_id;
  std::string greeting;
  std::string username;
  std::string avatar;
  std::string avatar_ver;
  bool operator==(const Intro&) const = default;
};

}  // namespace velaro
