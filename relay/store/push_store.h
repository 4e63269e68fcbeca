#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "store/database.h"

namespace velaro::relay {

struct PushRegistration {
  std::string platform;
  Bytes key;
  Bytes dk_pub;  // the device key that signed the registration
};

// Push tokens per SID. The relay has no push delivery service of its own; it
// keeps the registrations the way a real one would need them.
class PushStore {
 public:
  explicit PushStore(Database& db) : db_(db) {}

  enum class Put { stored, full };
  Put put(const std::string& sid, const std::string& token, const PushRegistration& registration,
          std::int64_t now, std::int64_t max_per_sid);
  std::optional<PushRegistration> get(const std::string& sid, const std::string& token);
  bool remove(const std::string& sid, const std::string& token);

 private:
  Database& db_;
};

}  // namespace velaro::relay
