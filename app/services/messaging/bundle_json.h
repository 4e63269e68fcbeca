#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "bindings/messaging.h"
#include "services/messaging/envelope.h"

// The key bundle a SID publishes on the relay: the identity key, the device
// key certificate and the signed ephemeral pre-key (EK).
namespace velaro::app::messaging {

// Keys "ik", "dk_cert" {"dk_pub", "created", "sig"}, "ek" {"pub", "created",
// "expires", "sig"}, in that order; bytes in base64url without padding.
Json bundleJson(const QByteArray& ikPub, const DeviceKeys& keys);

struct BundleFields {
  QByteArray ik;
  QByteArray dkPub;
  std::int64_t dkCreated = 0;
  QByteArray dkSig;
  QByteArray ekPub;
  std::int64_t ekCreated = 0;
  std::int64_t ekExpires = 0;
  QByteArray ekSig;
};

class BadBundle : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws BadBundle for a missing or mistyped field.
BundleFields readBundle(const Json& bundle);

// The lowest "created" time the relay takes for a new upload over the bundle
// it holds: max(dk created + 1, ek created); 0 without a bundle.
std::int64_t createdFloor(const std::optional<Json>& bundle);

// The created time of a new key: up to 12 hours before now, never after it,
// never below a floor that lies before now.
std::int64_t createdFor(std::int64_t now, std::int64_t floor);

}  // namespace velaro::app::messaging
