/*
 * Checks how the relay's HTTP front handles requests outside its bounds: unknown routes, oversized
 * bodies and heads, several requests in one write, and JSON it must not accept. Tests that may
 * upset a connection use a client of their own, and the shared client then shows that the relay
 * still answers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/random.h"
#include "encoding/base64url.h"
#include "relay_fixture.h"

namespace velaro::relay_client {
namespace VELARO_FILE_SCOPE {

using BoundsTest = RelayTest;

TEST_F(BoundsTest, UnknownPathsAndMethods) {
  EXPECT_EQ(http_->request("GET", "/").error_code(), "not_found");
  // The SID segment is empty here, and that is a 404 like any unknown path.
  EXPECT_EQ(http_->request("GET", "/v1//bundle").status, 404);
  EXPECT_EQ(http_->request("GET", "/v1/ws").status, 404);
  const HttpReply wrong_method = http_->request("PATCH", "/v1/group");
  EXPECT_EQ(wrong_method.status, 405);
  EXPECT_EQ(wrong_method.error_code(), "method_not_allowed");
}

TEST_F(BoundsTest, OversizedBodiesAndHeadsAreRefused) {
  const TestAccount account = registered_account();
  const std::string path = "/v1/" + account.sid() + "/inbox";
  // 262145 bytes, one over 256 KiB. The body is only spaces and not valid JSON, so a 413 instead
  // of a 400 shows that size is judged before content.
  EXPECT_EQ(new_client()->request("POST", path, std::string(256 * 1024 + 1, ' ')).status, 413);
  // A single header value of 17408 bytes makes the head too large, whatever the path.
  const HttpReply head = new_client()->request("GET", path, {}, {{"X-Padding", std::string(17 * 1024, 'a')}});
  EXPECT_EQ(head.status, 431);
  // The relay is still there.
  EXPECT_EQ(http_->request("GET", "/v1/" + account.sid() + "/bundle").status, 200);
}

// A body is read to its announced length and no further: what follows it on
// the connection, even in the same write, is the next request.
TEST_F(BoundsTest, RequestsRightAfterABodyOnOneConnectionAreAnsweredInTurn) {
  const TestAccount account = registered_account();
  const std::string inbox = "/v1/" + account.sid() + "/inbox";
  Json large = envelope();
  // 60,000 bytes become 80,000 base64url characters, and a TLS record holds at most 16,384 bytes,
  // so the body needs at least five.
  large["ct"] = base64url_encode(crypto::random_bytes(60'000));  // several TLS records
  const Json small = envelope();
  // Nothing separates one request from the next except Content-Length, which is taken from the
  // serialized text itself.
  const auto post = [&](const Json& body) {
    const std::string text = body.dump();
    return "POST " + inbox + " HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(text.size()) + "\r\n\r\n" + text;
  };
  // The GET at the end would be misread if the relay took one byte too many or too few from either
  // body before it.
  const std::vector<HttpReply> replies = new_client()->pipelined(
      post(large) + post(small) + "GET /v1/" + account.sid() + "/bundle HTTP/1.1\r\nHost: localhost\r\n\r\n", 3);
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0].status, 200) << replies[0].body;
  EXPECT_EQ(replies[1].status, 200) << replies[1].body;
  EXPECT_EQ(replies[2].status, 200) << replies[2].body;

  // The 200s alone would not show that the bodies arrived whole; the full ct and the delivery
  // order do.
  auto socket = logged_in({&account});
  const Json first = socket->expect("msg");
  const Json second = socket->expect("msg");
  EXPECT_EQ(first["id"], large["id"]);
  EXPECT_EQ(first["ct"], large["ct"]);
  EXPECT_EQ(second["id"], small["id"]);
}

TEST_F(BoundsTest, DeeplyNestedOrInvalidJsonIsABadRequest) {
  const TestAccount account = registered_account();
  const std::string path = "/v1/" + account.sid() + "/inbox";
  // The bracket strings are balanced, 20 and 10,000 levels deep, and the second could exhaust the
  // stack of a recursive parser. The byte 0xff never occurs in valid UTF-8, and the last body has
  // a trailing comma.
  const std::vector<std::string> bodies = {std::string(20, '[') + std::string(20, ']'),
                                           std::string(10000, '[') + std::string(10000, ']'),
                                           "{\"id\":\"\xff\"}", "", "{\"a\":1,}"};
  for (const auto& body : bodies) {
    const HttpReply reply = http_->request("POST", path, body);
    EXPECT_EQ(reply.status, 400) << body.substr(0, 20);
    EXPECT_EQ(reply.error_code(), "bad_request");
  }
}

}  // namespace
}  // namespace velaro::relay_client
