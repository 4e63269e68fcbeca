#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "https_client.h"
#include "relay_process.h"
#include "test_account.h"
#include "ws_client.h"

namespace velaro::relay_client {

// A group as a member holds it: the gid and the token of each epoch.
struct TestGroup {
  TestGroup();
  std::string gid;
  std::vector<Bytes> tokens;

  const Bytes& token() const { return tokens.back(); }
  static std::string hash_of(const Bytes& token);
};

// Starts a relay with fault injection for each test and offers the steps
// most tests share.
class RelayTest : public ::testing::Test {
 protected:
  void SetUp() override;
  virtual std::vector<std::string> relay_args() const { return {"--test-faults"}; }

  std::unique_ptr<HttpsClient> new_client() const;
  std::unique_ptr<WsClient> new_socket() const;

  // An account whose bundle the relay holds.
  TestAccount registered_account();
  HttpReply put_bundle(const TestAccount& account);

  HttpReply signed_request(const TestAccount& account, const std::string& method, const std::string& path,
                           const std::string& body = {}, std::int64_t ts = 0);

  // A well-formed envelope with this id (a random UUID when empty).
  static Json envelope(const std::string& id = {});
  static std::string new_uuid();
  HttpReply post_envelope(const std::string& sid, const Json& envelope);

  // A socket on which these accounts logged in: challenge, auth, ready.
  std::unique_ptr<WsClient> logged_in(const std::vector<const TestAccount*>& accounts, Json* ready = nullptr);

  // Posts count envelopes to the SID and gives their ids in order.
  std::vector<std::string> post_envelopes(const std::string& sid, int count);

  HttpReply create_group(const TestGroup& group);
  // POST /v1/group/<gid>/<verb> ("msg" or "commit") under the token.
  HttpReply post_group(const TestGroup& group, const Bytes& token, const Json& body, const std::string& verb = "msg");
  static Json group_sub(const TestGroup& group, const Bytes& token, std::int64_t since);
  // A socket past its challenge that has sent group_sub.
  std::unique_ptr<WsClient> group_socket(const TestGroup& group, const Bytes& token, std::int64_t since);

  HttpReply set_faults(const Json& faults);

  std::unique_ptr<RelayProcess> relay_;
  std::unique_ptr<HttpsClient> http_;
};

}  // namespace velaro::relay_client
