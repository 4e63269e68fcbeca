#pragma once

#include <cstdint>
#include <string>

#include "account/identity_id.h"
#include "crypto/ed25519.h"
#include "messaging/device_keys.h"

namespace velaro::messaging::testing {

inline constexpr std::int64_t kCreated = 1'700'000'000;

// A sub-account's identity key and one device with its first EK.
struct TestIdentity {
  explicit TestIdentity(std::uint8_t seed_byte)
      : ik_seed(32, seed_byte),
        ik_pub(crypto::ed25519_public_from_seed(ik_seed)),
        sid(account::identity_id_of(ik_pub)),
        device(new_device_keys(ik_seed, sid, kCreated)) {}

  Bytes ik_seed;
  Bytes ik_pub;
  std::string sid;
  DeviceKeys device;
};

}  // namespace velaro::messaging::testing
