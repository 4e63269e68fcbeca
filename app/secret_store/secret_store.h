#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <map>
#include <optional>

#include "bindings/core_exceptions.h"
#include "bindings/secret_bytes.h"

namespace velaro::app {

// The platform's secure storage of master keys, kept recovery phrases and the
// push service's entries: text values under text keys (see secret_entries.h).
// Values travel as SecretBytes and are never logged. Owned by AppState; main
// thread only. Failures of the storage reach the caller as
// SecretStoreException.
class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // Every entry, by key.
  virtual QCoro::Task<std::map<QString, SecretBytes>> readAll() = 0;
  // One entry's value, or none when there is no such entry.
  virtual QCoro::Task<std::optional<SecretBytes>> read(QString key) = 0;
  // Creates the entry or replaces its value.
  virtual QCoro::Task<void> write(QString key, SecretBytes value) = 0;
  // Deletes the entry; deleting one that is not there is no failure.
  virtual QCoro::Task<void> remove(QString key) = 0;
};

// The secure storage failed or could not be reached; the message is the
// storage's own text.
class SecretStoreException : public BindingsFailure {
 public:
  explicit SecretStoreException(QString message) : BindingsFailure("SecretStoreException", std::move(message)) {}
};

}  // namespace velaro::app
