/*
 * Tests two signed relay services, TURN credentials and translation, both switched on and switched
 * off. The fixtures differ in the command line they give the relay through relay_args(), which
 * SetUp() reads before it starts the process. TURN replies are checked by computing the credential
 * again with OpenSSL from the secret the fixture wrote. Translation replies are compared with the
 * fixed form the test translator gives.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <unistd.h>

#include <fstream>

#include "relay_fixture.h"

namespace velaro::relay_client {
namespace VELARO_FILE_SCOPE {

// Recomputes a TURN credential: the HMAC-SHA1 of the text under the key, in padded standard
// base64.
std::string hmac_sha1_base64(const std::string& key, const std::string& text) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
       text.size(), mac, &size);
  // Base64 turns each started group of 3 bytes into 4 characters, so the 20-byte MAC needs 4 * 7 =
  // 28. EVP_EncodeBlock also writes a closing NUL, which falls on the string's own terminator and
  // isn't in the count it returns.
  std::string out(4 * ((size + 2) / 3), '\0');
  out.resize(static_cast<std::size_t>(
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), mac, static_cast<int>(size))));
  return out;
}

class TurnTest : public RelayTest {
 protected:
  // Replaces the base list, so this relay runs without --test-faults. The secret file is written
  // here because SetUp() calls this just before the relay starts.
  std::vector<std::string> relay_args() const override {
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // relay opens it. Its newline isn't part of the key: the test computes with "s3cret" alone.
    std::ofstream(secret_file_) << "s3cret\n";
    return {"--turn-url", "turn:127.0.0.1:3478?transport=udp", "--turn-url", "turns:127.0.0.1:5349",
            "--turn-url", "stun:127.0.0.1:3478", "--turn-secret-file", secret_file_.string(), "--turn-ttl", "600"};
  }
  void TearDown() override { std::filesystem::remove(secret_file_); }

  // The process id in the name keeps test processes that run at the same time from sharing the
  // file.
  const std::filesystem::path secret_file_ =
      std::filesystem::temp_directory_path() / ("sorvani-relay-turn-secret-" + std::to_string(::getpid()));
};

TEST_F(TurnTest, MintsTimeLimitedCredentialsFromTheSharedSecret) {
  const TestAccount account = registered_account();
  const HttpReply reply = signed_request(account, "POST", "/v1/turn");
  ASSERT_EQ(reply.status, 200) << reply.body;
  const Json servers = reply.json()["ice_servers"];
  // Three URLs give two entries: turn and turns share one with credentials, and stun stands apart
  // without any.
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[0]["urls"], Json({"turn:127.0.0.1:3478?transport=udp", "turns:127.0.0.1:5349"}));
  EXPECT_EQ(servers[1], Json({{"urls", {"stun:127.0.0.1:3478"}}}));

  const std::string username = servers[0]["username"];
  const auto colon = username.find(':');
  ASSERT_NE(colon, std::string::npos);
  // The username is the expiry time, a colon and the SID. The expiry lies 600 seconds ahead, as
  // --turn-ttl says.
  EXPECT_NEAR(std::stod(username.substr(0, colon)), static_cast<double>(unix_now() + 600), 5);
  EXPECT_EQ(username.substr(colon + 1), account.sid());
  EXPECT_EQ(servers[0]["credential"], hmac_sha1_base64("s3cret", username));
}

TEST_F(TurnTest, TheRequestIsSignedOverAnEmptyBody) {
  const TestAccount account = registered_account();
  EXPECT_EQ(http_->request("POST", "/v1/turn").status, 401);
  // The signature does cover "{}", so the refusal is about the body and comes as 400, not 401.
  EXPECT_EQ(signed_request(account, "POST", "/v1/turn", "{}").status, 400);
}

using NoTurnTest = RelayTest;

TEST_F(NoTurnTest, WithoutASecretTurnIsUnavailable) {
  const TestAccount account = registered_account();
  const HttpReply reply = signed_request(account, "POST", "/v1/turn");
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(reply.error_code(), "turn_unavailable");
}

using TranslateTest = RelayTest;


TEST_F(TranslateTest, TheTestTranslatorMarksTheTargetAndGuessesTheSource) {
  const TestAccount account = registered_account();
  struct Case {
    std::string text, target, source;
  };
  // Han characters alone count as Chinese, kana as Japanese and Hangul as Korean; Latin and empty
  // text are both reported as English.
  for (const Case& c : std::vector<Case>{{"hello", "de", "en"},
                                         {"你好", "en", "zh-CN"},
                                         {"こんにちは", "zh-CN", "ja"},
                                         {"안녕", "en", "ko"},
                                         {"", "fr", "en"}}) {
    const std::string body = Json({{"text", c.text}, {"target", c.target}}).dump();
    const HttpReply reply = signed_request(account, "POST", "/v1/translate", body);
    ASSERT_EQ(reply.status, 200) << c.text;
    // For the first case the text expected is "[de] hello".
    EXPECT_EQ(reply.json(), Json({{"text", "[" + c.target + "] " + c.text}, {"source", c.source}})) << c.text;
  }
}

TEST_F(TranslateTest, TextIsLimitedTo2000Utf16UnitsAndTheTargetToATag) {
  const TestAccount account = registered_account();
  auto status = [&](const std::string& text, const std::string& target) {
    return signed_request(account, "POST", "/v1/translate", Json({{"text", text}, {"target", target}}).dump())
        .status;
  };
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  std::string at_limit;
  // 1000 emoji make 2000 UTF-16 units but 4000 bytes of UTF-8, so a limit counted in bytes would
  // fail here. One more "a" makes 2001 units.
  for (int i = 0; i < 1000; ++i) at_limit += emoji;
  EXPECT_EQ(status(at_limit, "en"), 200);
  EXPECT_EQ(status(at_limit + "a", "en"), 400);
  EXPECT_EQ(status(std::string(2000, 'a'), "en"), 200);
  // Refused targets: empty, with a space, with a leading hyphen, with an underscore, and 36
  // characters long.
  for (const std::string& target : std::vector<std::string>{"", "e n", "-en", "en_US", std::string(36, 'a')}) {
    EXPECT_EQ(status("hi", target), 400) << target;
  }
}

class NoTranslateTest : public RelayTest {
 protected:
  // Leaves out the base fixture's --test-faults as well, which is why the /test paths answer 404
  // below.
  std::vector<std::string> relay_args() const override { return {"--no-translate"}; }
};

TEST_F(NoTranslateTest, SwitchedOffTranslationIsUnavailableAndFaultControlIsAbsent) {
  const TestAccount account = registered_account();
  EXPECT_EQ(signed_request(account, "POST", "/v1/translate", R"({"text":"a","target":"en"})").status, 503);
  EXPECT_EQ(http_->request("POST", "/test/faults", "{}").status, 404);
  EXPECT_EQ(http_->request("POST", "/test/sweep").status, 404);
}

}  // namespace
}  // namespace velaro::relay_client
