#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>

#include "bindings/secret_bytes.h"
#include "secret_store/secret_store.h"

namespace velaro::app {

// 32 bytes from the system's secure random source.
SecretBytes newPushKey();

// The push key and the token it belongs to, in the secret store: one key per
// token, a new one whenever the token changes. The store outlives it.
class SecurePushKeyStore {
 public:
  explicit SecurePushKeyStore(SecretStore& store) : store_(store) {}

  // The key of the token; a new one, stored with the token, for a token the
  // stored key does not belong to.
  QCoro::Task<SecretBytes> keyFor(QString token);
  // The stored key; none when absent or malformed. Failures of the store
  // pass on.
  QCoro::Task<std::optional<SecretBytes>> current();

 private:
  SecretStore& store_;
};

}  // namespace velaro::app
