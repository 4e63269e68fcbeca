#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "bindings/account.h"
#include "bindings/group.h"
#include "bindings/messaging.h"
#include "bindings/storage.h"
#include "support/qt_await.h"

// A member of a test group made by the core: fresh sub-account and device
// keys, and the member's own group state once it joined.
namespace velaro::app::testing {

struct MlsMember {
  SubAccountKeys keys;
  DeviceKeys device;
  QByteArray state;  // the member's group state
  SecretBytes seed() const { return SecretBytes::copyOf(device.dk_seed.view()); }
  MlsIdentity identity() const {
    return {.sid = keys.sid,
            .ik_pub = keys.ik_pub,
            .dk_created = device.dk_created,
            .dk_cert_sig = device.dk_sig};
  }
};

inline MlsMember newMlsMember(const QString& username, std::int64_t now) {
  MlsMember member;
  member.keys = velaro::testing::await(
      deriveSubAccount({.master_seed = SecretBytes::copyOf(randomKey({}) + randomKey({})),
                        .username = username,
                        .password = {}}));
  member.device = newDeviceKeys(
      {.ik_seed = SecretBytes::copyOf(member.keys.ik_seed.view()), .sid = member.keys.sid, .created = now});
  return member;
}

}  // namespace velaro::app::testing
