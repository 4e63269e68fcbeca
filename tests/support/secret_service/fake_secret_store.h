#pragma once

#include <optional>
#include <utility>

#include "secret_store/secret_store.h"

namespace velaro::testing {

// An in-memory SecretStore for unit tests of rules that use the store (tests
// of the store itself run against PrivateSecretService). It can be told to
// fail its next calls the way the platform storage does.
class FakeSecretStore final : public app::SecretStore {
 public:
  QCoro::Task<std::map<QString, app::SecretBytes>> readAll() override {
    throwIfFailing();
    std::map<QString, app::SecretBytes> copy;
    for (const auto& [key, value] : entries_) copy.emplace(key, app::SecretBytes::copyOf(value.view()));
    co_return copy;
  }
  QCoro::Task<std::optional<app::SecretBytes>> read(QString key) override {
    throwIfFailing();
    const auto found = entries_.find(key);
    if (found == entries_.end()) co_return std::nullopt;
    co_return app::SecretBytes::copyOf(found->second.view());
  }
  QCoro::Task<void> write(QString key, app::SecretBytes value) override {
    throwIfFailing();
    entries_.insert_or_assign(std::move(key), std::move(value));
    co_return;
  }
  QCoro::Task<void> remove(QString key) override {
    throwIfFailing();
    entries_.erase(key);
    co_return;
  }

  // The next `calls` calls fail with a SecretStoreException of this message.
  void failNext(int calls, QString message = QStringLiteral("the secret storage is locked")) {
    failingCalls_ = calls;
    failure_ = std::move(message);
  }
  const std::map<QString, app::SecretBytes>& entries() const { return entries_; }

 private:
  void throwIfFailing() {
    if (failingCalls_ == 0) return;
    --failingCalls_;
    throw app::SecretStoreException(failure_);
  }

  std::map<QString, app::SecretBytes> entries_;
  int failingCalls_ = 0;
  QString failure_;
};

}  // namespace velaro::testing
