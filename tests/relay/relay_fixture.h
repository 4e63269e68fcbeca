#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "https_client.h"
#include "relay_process.h"
#include "test_account.h"
#include "ws_client.h"

namespace velaro::relay_client {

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

  HttpReply set_faults(const Json& faults);

  std::unique_ptr<RelayProcess> relay_;
  std::unique_ptr<HttpsClient> http_;
};

}  // namespace velaro::relay_client
