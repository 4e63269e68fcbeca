#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "base/bytes.h"
#include "base/secret_bytes.h"
#include "https_client.h"

namespace velaro::relay_client {

// A sub-account as the relay sees it: an identity key, a device key and a
// signed EK, with the signatures made by the core's own functions.
class TestAccount {
 public:
  // Keys made at random; the bundle's times are created and created + 30 days.
  explicit TestAccount(std::int64_t created);

  const std::string& sid() const { return sid_; }
  ByteView dk_pub() const { return dk_pub_; }

  // The bundle object for PUT /v1/<sid>/bundle.
  Json bundle() const;
  // A new device key (a takeover by another device) or a new EK with its times.
  void new_device_key(std::int64_t created);
  void new_ek(std::int64_t created);

  // The three signed-request headers for method, path, time and body.
  HttpsClient::Headers signed_headers(const std::string& method, const std::string& path, std::int64_t ts,
                                      const std::string& body) const;
  // One {"sid", "ts", "sig"} entry of "auth" or "sub_add".
  Json ws_auth(const std::string& nonce, std::int64_t ts) const;

 private:
  SecretBytes ik_seed_;
  Bytes ik_pub_;
  std::string sid_;
  SecretBytes dk_seed_;
  Bytes dk_pub_;
  std::int64_t dk_created_ = 0;
  Bytes dk_sig_;
  Bytes ek_pub_;
  std::int64_t ek_created_ = 0;
  std::int64_t ek_expires_ = 0;
  Bytes ek_sig_;
};

std::int64_t unix_now();

}  // namespace velaro::relay_client
