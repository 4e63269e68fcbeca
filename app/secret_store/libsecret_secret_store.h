#pragma once

#include "secret_store/blocking_calls.h"
#include "secret_store/secret_store.h"

namespace velaro::app {

// The secret store over libsecret: entries are items of the Secret Service's
// default collection under the schema "chat.sorvani.SecretStore", one item
// per key. libsecret's calls block, so they run off the UI thread, one at a
// time and in the order they were made.
class LibsecretSecretStore final : public SecretStore {
 public:
  QCoro::Task<std::map<QString, SecretBytes>> readAll() override;
  QCoro::Task<std::optional<SecretBytes>> read(QString key) override;
  QCoro::Task<void> write(QString key, SecretBytes value) override;
  QCoro::Task<void> remove(QString key) override;

 private:
  BlockingCalls calls_;
};

}  // namespace velaro::app
