#pragma once

#include "bindings/messaging.h"

// Explicit copies of key records, whose secrets are move-only: a copy is
// made only where a second holder is meant (a request kept aside, a key set
// being uploaded while the stored one may change).
namespace velaro::app::messaging {

inline SecretBytes copySecret(const SecretBytes& secret) { return SecretBytes::copyOf(secret.view()); }

inline FkKeys copyFk(const FkKeys& fk) {
  return {.seed = copySecret(fk.seed), .pub = fk.pub, .created = fk.created, .expires = fk.expires, .sig = fk.sig};
}

inline EkKeys copyEk(const EkKeys& ek) {
  return {.seed = copySecret(ek.seed), .pub = ek.pub, .created = ek.created, .expires = ek.expires, .sig = ek.sig};
}

inline DeviceKeys copyDeviceKeys(const DeviceKeys& keys) {
  return {.dk_seed = copySecret(keys.dk_seed),
          .dk_pub = keys.dk_pub,
          .dk_created = keys.dk_created,
          .dk_sig = keys.dk_sig,
          .ek_seed = copySecret(keys.ek_seed),
          .ek_pub = keys.ek_pub,
          .ek_created = keys.ek_created,
          .ek_expires = keys.ek_expires,
          .ek_sig = keys.ek_sig};
}

// The EK half of a device key set.
inline EkKeys ekOf(const DeviceKeys& keys) {
  return {.seed = copySecret(keys.ek_seed),
          .pub = keys.ek_pub,
          .created = keys.ek_created,
          .expires = keys.ek_expires,
          .sig = keys.ek_sig};
}

}  // namespace velaro::app::messaging
