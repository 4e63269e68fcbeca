#pragma once

#include <functional>
#include <optional>
#include <string>

#include "auth/bundle.h"
#include "store/database.h"

namespace velaro::relay {

class BundleStore {
 public:
  explicit BundleStore(Database& db) : db_(db) {}

  std::optional<Bundle> get(const std::string& sid);

  // Stores the bundle unless check, given the bundle held so far, throws;
  // the check and the write are one step. Gives the bundle held before.
  std::optional<Bundle> put(const std::string& sid, const Bundle& bundle, std::int64_t now,
                            const std::function<void(const std::optional<Bundle>&)>& check);

 private:
  std::optional<Bundle> read(const Database::Lock& lock, const std::string& sid);

  Database& db_;
};

}  // namespace velaro::relay
