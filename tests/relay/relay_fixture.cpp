/*
 * Implements the steps the relay tests share. SetUp() starts a relay process and connects http_ to
 * it, and the HTTP helpers send through that client. Accounts become known to the relay when their
 * bundle is uploaded; after that signed_request() and logged_in() can act for them. Socket helpers
 * open a new connection per call and consume the challenge before they send anything. Helpers that
 * return a value report a failed setup by throwing.
 */
#include "relay_fixture.h"

#include "crypto/hash.h"
#include "crypto/random.h"
#include "encoding/base64url.h"
#include "encoding/hex.h"
#include "support/build_paths.h"

namespace velaro::relay_client {

// A group starts with one random token, so tokens.front() and token() agree until a test appends
// another.
TestGroup::TestGroup() : gid(base64url_encode(crypto::random_bytes(32))), tokens{crypto::random_bytes(32)} {}

std::string TestGroup::hash_of(const Bytes& token) { return base64url_encode(crypto::sha256(token)); }

void RelayTest::SetUp() {
  // The relay has to run before new_client(), which reads the port and CA file from it.
  // relay_args() is virtual, so a derived fixture's options take effect here.
  relay_ = std::make_unique<RelayProcess>(velaro::testing::relayBinary(), RelayProcess::Options{relay_args()});
  http_ = new_client();
}

std::unique_ptr<HttpsClient> RelayTest::new_client() const {
  return std::make_unique<HttpsClient>("localhost", relay_->port(), relay_->ca_file());
}

std::unique_ptr<WsClient> RelayTest::new_socket() const {
  return std::make_unique<WsClient>("localhost", relay_->port(), relay_->ca_file());
}

TestAccount RelayTest::registered_account() {
  // The time given lies 100 seconds back, so a later new_device_key(unix_now()) gets a greater
  // one.
  TestAccount account(unix_now() - 100);
  const HttpReply reply = put_bundle(account);
  // Throws because ASSERT macros can't be used in a function that returns a value.
  if (reply.status != 200) throw std::runtime_error("bundle upload failed: " + reply.body);
  return account;
}

HttpReply RelayTest::put_bundle(const TestAccount& account) {
  const std::string path = "/v1/" + account.sid() + "/bundle";
  return signed_request(account, "PUT", path, account.bundle().dump());
}

HttpReply RelayTest::signed_request(const TestAccount& account, const std::string& method, const std::string& path,
                                    const std::string& body, std::int64_t ts) {
  // A ts of 0 stands for the present, so a test can't ask for time 0 itself. The headers are made
  // from the same method, path and body that are sent.
  const std::int64_t time = ts != 0 ? ts : unix_now();
  return http_->request(method, path, body, account.signed_headers(method, path, time, body));
}

std::string RelayTest::new_uuid() {
  std::string hex = hex_encode(crypto::random_bytes(16));
  // Digit 12 opens the third group, where a UUID carries its version. The other digits stay
  // random, so the ids say nothing about posting order.
  hex[12] = '7';
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

Json RelayTest::envelope(const std::string& id) {
  return {{"id", id.empty() ? new_uuid() : id},
          {"ts", unix_now()},
          {"key_id", base64url_encode(crypto::random_bytes(16))},
          {"eph", base64url_encode(crypto::random_bytes(32))},
          {"nonce", base64url_encode(crypto::random_bytes(24))},
          {"ct", base64url_encode(crypto::random_bytes(200))}};
}

HttpReply RelayTest::post_envelope(const std::string& sid, const Json& envelope) {
  return http_->request("POST", "/v1/" + sid + "/inbox", envelope.dump());
}

std::unique_ptr<WsClient> RelayTest::logged_in(const std::vector<const TestAccount*>& accounts, Json* ready) {
  auto socket = new_socket();
  const Json challenge = socket->expect("challenge");
  Json subs = Json::array();
  // Each entry is made with this connection's nonce, so it can't be prepared before the challenge
  // arrives.
  for (const auto* account : accounts) subs.push_back(account->ws_auth(challenge["nonce"], unix_now()));
  socket->send({{"type", "auth"}, {"subs", subs}});
  const Json answer = socket->expect("ready");
  // The answer also lists refused entries under "failed"; a caller who cares passes ready and
  // looks.
  if (ready != nullptr) *ready = answer;
  return socket;
}

std::vector<std::string> RelayTest::post_envelopes(const std::string& sid, int count) {
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) {
    ids.push_back(new_uuid());
    const HttpReply reply = post_envelope(sid, envelope(ids.back()));
    if (reply.status != 200) throw std::runtime_error("post failed: " + reply.body);
  }
  return ids;
}

HttpReply RelayTest::create_group(const TestGroup& group) {
  // The relay is given the hash of the first token here, while post_group() and group_sub()
  // present the token itself.
  return http_->request("POST", "/v1/group",
                        Json({{"gid", group.gid}, {"token_hash", TestGroup::hash_of(group.tokens.front())}}).dump());
}

HttpReply RelayTest::post_group(const TestGroup& group, const Bytes& token, const Json& body,
                                const std::string& verb) {
  return http_->request("POST", "/v1/group/" + group.gid + "/" + verb, body.dump(),
                        {{"X-IM-Group-Token", base64url_encode(token)}});
}

Json RelayTest::group_sub(const TestGroup& group, const Bytes& token, std::int64_t since) {
  return {{"type", "group_sub"}, {"gid", group.gid}, {"token", base64url_encode(token)}, {"since", since}};
}

std::unique_ptr<WsClient> RelayTest::group_socket(const TestGroup& group, const Bytes& token, std::int64_t since) {
  auto socket = new_socket();
  socket->expect("challenge");
  // The reply is left unread, so the caller's first expect() sees how the relay answered the
  // subscription.
  socket->send(group_sub(group, token, since));
  return socket;
}

HttpReply RelayTest::set_faults(const Json& faults) { return http_->request("POST", "/test/faults", faults.dump()); }

}  // namespace velaro::relay_client
