#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/secret_bytes.h"
#include "http/message.h"

namespace velaro::relay {

// Time-limited TURN credentials in the REST form that coturn's
// use-auth-secret expects: username "<expiry>:<sid>", credential
// base64(HMAC-SHA1(secret, username)).
class TurnCredentials {
 public:
  TurnCredentials(std::vector<std::string> urls, SecretBytes secret, std::int64_t ttl);

  bool configured() const { return !urls_.empty() && !secret_.empty(); }

  // {"ice_servers": [...]}: the TURN URLs with credentials, STUN URLs without.
  OrderedJson ice_servers(const std::string& sid, std::int64_t now) const;

  static std::string credential(ByteView secret, const std::string& username);

 private:
  std::vector<std::string> urls_;
  SecretBytes secret_;
  std::int64_t ttl_;
};

}  // namespace velaro::relay
