/*
 * Mints TURN credentials that a server holding the same secret can check without a lookup.
 * ice_servers sorts the configured URLs by scheme, puts expiry and sid into a username and has
 * credential sign it; nothing is stored per client.
 */
#include "services/turn_credentials.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace velaro::relay {

TurnCredentials::TurnCredentials(std::vector<std::string> urls, SecretBytes secret, std::int64_t ttl)
    : urls_(std::move(urls)), secret_(std::move(secret)), ttl_(ttl) {}

std::string TurnCredentials::credential(ByteView secret, const std::string& username) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int mac_size = 0;
  if (HMAC(EVP_sha1(), secret.data(), static_cast<int>(secret.size()),
           reinterpret_cast<const unsigned char*>(username.data()), username.size(), mac, &mac_size) == nullptr) {
    throw std::runtime_error("HMAC-SHA1 failed");
  }
  // coturn reads the credential as standard base64 with padding.
  std::string out(4 * ((mac_size + 2) / 3), '\0');
  // The 20-byte SHA-1 MAC becomes 28 characters; the NUL that EVP_EncodeBlock adds lands on the
  // string's own terminator.
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), mac, static_cast<int>(mac_size));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

OrderedJson TurnCredentials::ice_servers(const std::string& sid, std::int64_t now) const {
  OrderedJson turn_urls = OrderedJson::array();
  OrderedJson stun_urls = OrderedJson::array();
  for (const auto& url : urls_) {
    (url.starts_with("stun:") || url.starts_with("stuns:") ? stun_urls : turn_urls).push_back(url);
  }
  OrderedJson servers = OrderedJson::array();
  if (!turn_urls.empty()) {
    // With now 1000, ttl_ 86400 and sid "ab" this is "87400:ab". The MAC covers exactly this
    // string, so any change to it invalidates the credential.
    const std::string username = std::to_string(now + ttl_) + ":" + sid;
    servers.push_back({{"urls", turn_urls}, {"username", username}, {"credential", credential(secret_, username)}});
  }
  if (!stun_urls.empty()) servers.push_back({{"urls", stun_urls}});
  return {{"ice_servers", servers}};
}

}  // namespace velaro::relay
