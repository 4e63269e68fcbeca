/*
 * Follows envelopes through the relay's inbox: they go in over HTTP and come out as msg frames on
 * a WebSocket logged in for the account's sid. An item stays stored until an ack names its id, so
 * a later login gets again what an earlier one left unacknowledged. An accepted ack brings no
 * frame of its own, so tests send a ping after it and take the pong as the sign that it was
 * handled.
 */
#include <gtest/gtest.h>

#include "encoding/base58.h"
#include "encoding/base64url.h"
#include "relay_fixture.h"

namespace velaro::relay_client {
namespace VELARO_FILE_SCOPE {

using InboxTest = RelayTest;

// Returns fewer ids than asked when the wait runs out, so a missing item shows up in the caller's
// comparison of lists. It stops at count and does not look for surplus items.
std::vector<std::string> msg_ids(WsClient& socket, std::size_t count) {
  std::vector<std::string> ids;
  while (ids.size() < count) {
    const auto frame = socket.wait_for([](const Json& f) { return f["type"] == "msg"; });
    if (!frame) break;
    ids.push_back((*frame)["id"]);
  }
  return ids;
}

TEST_F(InboxTest, MalformedEnvelopesAreRefused) {
  const TestAccount account = registered_account();
  // Each change is applied to a fresh envelope and spoils a single field, so the 400 can be put
  // down to that field.
  const std::vector<std::pair<const char*, std::function<void(Json&)>>> cases = {
      {"id not a UUID", [](Json& e) { e["id"] = "not-a-uuid"; }},
      {"ts a text", [](Json& e) { e["ts"] = "1"; }},
      {"ts a fraction", [](Json& e) { e["ts"] = 1.5; }},
      {"key_id of 15 bytes", [](Json& e) { e["key_id"] = base64url_encode(Bytes(15, 1)); }},
      {"eph padded", [](Json& e) { e["eph"] = e["eph"].get<std::string>() + "="; }},
      {"nonce missing", [](Json& e) { e.erase("nonce"); }},
      {"ct empty", [](Json& e) { e["ct"] = ""; }},
      {"push unknown", [](Json& e) { e["push"] = "call"; }},
      {"push null", [](Json& e) { e["push"] = nullptr; }},
  };
  for (const auto& [name, change] : cases) {
    Json e = envelope();
    change(e);
    const HttpReply reply = post_envelope(account.sid(), e);
    EXPECT_EQ(reply.status, 400) << name;
    EXPECT_EQ(reply.error_code(), "bad_request") << name;
  }
  // The body must parse and must be an object: cut-off JSON and a well-formed array are both
  // refused.
  EXPECT_EQ(http_->request("POST", "/v1/" + account.sid() + "/inbox", "{\"id\":").status, 400);
  EXPECT_EQ(http_->request("POST", "/v1/" + account.sid() + "/inbox", "[1]").status, 400);
}

TEST_F(InboxTest, UnknownAndMalformedSidsAreRefused) {
  // This account is made locally and not registered. Its sid is well formed, so the answer is 404
  // and not 400.
  const TestAccount stranger(unix_now());
  EXPECT_EQ(post_envelope(stranger.sid(), envelope()).status, 404);
  // The Base58 alphabet leaves out exactly these four characters, so the text cannot be decoded at
  // all.
  EXPECT_EQ(post_envelope("0OIl", envelope()).status, 400);
  // Base58 of 33 bytes: well-formed text, but not a 32-byte key.
  const std::vector<std::uint8_t> tooLong(33, 0xff);
  EXPECT_EQ(post_envelope(base58_encode(tooLong), envelope()).status, 400);
}

TEST_F(InboxTest, BacklogComesAfterReadyInArrivalOrderThenLiveItems) {
  const TestAccount account = registered_account();
  std::vector<std::string> posted;
  for (int i = 0; i < 5; ++i) {
    Json e = envelope();
    // Only the third envelope has a push field, so the loop below can check that the relay adds
    // none to the others.
    if (i == 2) e["push"] = "voice";
    posted.push_back(e["id"]);
    ASSERT_EQ(post_envelope(account.sid(), e).status, 200);
  }
  auto socket = new_socket();
  const Json challenge = socket->expect("challenge");
  // The login answers the nonce of this socket's challenge, so the challenge has to be read first.
  // Reading frames with next() from here on checks that ready comes before the first stored item.
  socket->send({{"type", "auth"}, {"subs", {account.ws_auth(challenge["nonce"], unix_now())}}});
  const Json ready = socket->next().value();
  ASSERT_EQ(ready["type"], "ready");
  EXPECT_EQ(ready["subs"], Json::array({{{"sid", account.sid()}}}));

  for (int i = 0; i < 5; ++i) {
    const Json msg = socket->next().value();
    EXPECT_EQ(msg["type"], "msg");
    EXPECT_EQ(msg["to"], account.sid());
    EXPECT_EQ(msg["id"], posted[static_cast<std::size_t>(i)]);
    EXPECT_EQ(msg.contains("push"), i == 2);
  }
  // The five stored items have been read, so the next msg has to be this one.
  Json live = envelope();
  ASSERT_EQ(post_envelope(account.sid(), live).status, 200);
  const Json msg = socket->expect("msg");
  for (const char* key : {"id", "ts", "key_id", "eph", "nonce", "ct"}) EXPECT_EQ(msg[key], live[key]) << key;
}

TEST_F(InboxTest, AcknowledgedItemsAreGoneAndTheOthersComeAgain) {
  const TestAccount account = registered_account();
  const std::vector<std::string> posted = post_envelopes(account.sid(), 4);
  {
    auto socket = logged_in({&account});
    EXPECT_EQ(msg_ids(*socket, 4), posted);
    // An id the inbox does not hold may stand among the others: the two known ones are still
    // removed.
    socket->send({{"type", "ack"}, {"sid", account.sid()}, {"ids", {posted[0], posted[2], "unknown-id"}}});
    socket->send({{"type", "ping"}, {"ts", unix_now()}});
    // Waiting for the pong keeps the end of this block, which destroys the socket, from overtaking
    // the ack.
    socket->expect("pong");
  }
  auto again = logged_in({&account});
  EXPECT_EQ(msg_ids(*again, 2), (std::vector<std::string>{posted[1], posted[3]}));
}

TEST_F(InboxTest, ARepeatedIdIsStoredOnce) {
  const TestAccount account = registered_account();
  const Json e = envelope();
  ASSERT_EQ(post_envelope(account.sid(), e).status, 200);
  ASSERT_EQ(post_envelope(account.sid(), e).status, 200);
  auto socket = logged_in({&account});
  socket->expect("msg");
  socket->send({{"type", "ping"}, {"ts", 0}});
  // A second stored copy would arrive ahead of the pong, and next() would return it here.
  EXPECT_EQ(socket->next().value()["type"], "pong");
}

TEST_F(InboxTest, AcksAreBoundedAndOnlyForLoggedInSids) {
  const TestAccount account = registered_account();
  const TestAccount other = registered_account();
  auto socket = logged_in({&account});
  // The other account is registered but not logged in on this socket, so its items cannot be
  // acknowledged from here.
  socket->send({{"type", "ack"}, {"sid", other.sid()}, {"ids", {"x"}}});
  Json error = socket->expect("error");
  EXPECT_EQ(error["code"], "bad_request");
  EXPECT_FALSE(error.contains("sid"));

  Json ids = Json::array();
  // 1001 ids are one too many. Erasing one leaves 1000, which passes: the pong is then the next
  // frame, with no error before it.
  for (int i = 0; i < 1001; ++i) ids.push_back(RelayTest::new_uuid());
  socket->send({{"type", "ack"}, {"sid", account.sid()}, {"ids", ids}});
  error = socket->expect("error");
  EXPECT_EQ(error["code"], "bad_request");
  ids.erase(ids.begin());
  socket->send({{"type", "ack"}, {"sid", account.sid()}, {"ids", ids}});
  socket->send({{"type", "ping"}, {"ts", 0}});
  EXPECT_EQ(socket->next().value()["type"], "pong");
}

}  // namespace
}  // namespace velaro::relay_client
