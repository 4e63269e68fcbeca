/*
 * Exercises the relay's WebSocket protocol, from the opening challenge through login to message
 * delivery. A connection first receives a nonce, and the login entries sent on it have to be made
 * with that nonce. After auth, sub_add brings further accounts onto the same socket, and ping
 * serves as a probe that the connection still works. The remaining tests cover malformed frames,
 * fragmentation, size limits and a second login of the same SID.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "encoding/base64url.h"
#include "relay_fixture.h"

namespace velaro::relay_client {
namespace VELARO_FILE_SCOPE {

using SocketTest = RelayTest;

TEST_F(SocketTest, TheChallengeCarriesANonceAndTheRelayTime) {
  auto socket = new_socket();
  const Json challenge = socket->expect("challenge");
  ASSERT_TRUE(challenge["nonce"].is_string());
  EXPECT_GE(challenge["nonce"].get<std::string>().size(), 16u);
  // The clocks are compared with five seconds of slack, as time passes between sending and
  // reading.
  EXPECT_NEAR(challenge["server_ts"].get<double>(), static_cast<double>(unix_now()), 5);
  // A second connection has to get a different nonce, or a login made for one socket could be
  // replayed on another.
  EXPECT_NE(new_socket()->expect("challenge")["nonce"], challenge["nonce"]);
}

TEST_F(SocketTest, AuthAnswersEachEntry) {
  const TestAccount good = registered_account();
  const TestAccount stale = registered_account();
  const TestAccount forged = registered_account();
  const TestAccount other_nonce = registered_account();
  const TestAccount unknown(unix_now());
  auto socket = new_socket();
  const std::string nonce = socket->expect("challenge")["nonce"];
  Json wrong_key = unknown.ws_auth(nonce, unix_now());
  // The entry now names a registered SID but carries a signature made with the unregistered
  // account's key.
  wrong_key["sid"] = forged.sid();
  // Seven entries with one fault per refused entry: a time 400 seconds old, a foreign key, a
  // foreign nonce, an unregistered SID and a malformed SID. The good entry stands first and again
  // last.
  socket->send({{"type", "auth"},
                {"subs",
                 {good.ws_auth(nonce, unix_now()), stale.ws_auth(nonce, unix_now() - 400), wrong_key,
                  other_nonce.ws_auth("another nonce", unix_now()), unknown.ws_auth(nonce, unix_now()),
                  {{"sid", "not a sid"}, {"ts", 0}, {"sig", ""}}, good.ws_auth(nonce, unix_now())}}});
  const Json ready = socket->expect("ready");
  // The account sent twice is listed once, and its repetition isn't reported as a failure.
  EXPECT_EQ(ready["subs"], Json::array({{{"sid", good.sid()}}}));
  // The failures are compared as an array, so they must come in the order in which the entries
  // were sent.
  EXPECT_EQ(ready["failed"], Json::parse(R"([{"sid":")" + stale.sid() + R"(","code":"unauthorized"},{"sid":")" +
                                         forged.sid() + R"(","code":"unauthorized"},{"sid":")" +
                                         other_nonce.sid() + R"(","code":"unauthorized"},{"sid":")" +
                                         unknown.sid() + R"(","code":"not_found"},)" +
                                         R"({"sid":"not a sid","code":"bad_request"}])"));
}

TEST_F(SocketTest, SubAddUsesTheConnectionNonce) {
  const TestAccount first = registered_account();
  const TestAccount second = registered_account();
  auto socket = new_socket();
  const std::string nonce = socket->expect("challenge")["nonce"];
  // The entry is properly made for this nonce, so its place before auth is the reason for the
  // refusal.
  Json early = second.ws_auth(nonce, unix_now());
  early["type"] = "sub_add";
  socket->send(early);
  EXPECT_EQ(socket->expect("error")["code"], "bad_request");  // before auth

  socket->send({{"type", "auth"}, {"subs", {first.ws_auth(nonce, unix_now())}}});
  socket->expect("ready");
  Json add = second.ws_auth(nonce, unix_now());
  add["type"] = "sub_add";
  socket->send(add);
  const Json ready = socket->expect("ready");
  // The reply names the added account alone, not the one already logged in.
  EXPECT_EQ(ready["subs"], Json::array({{{"sid", second.sid()}}}));
  EXPECT_EQ(ready["failed"], Json::array());

  // An empty list has no entry that could fail, so the error concerns the second auth itself.
  socket->send({{"type", "auth"}, {"subs", Json::array()}});
  EXPECT_EQ(socket->expect("error")["code"], "bad_request");  // auth only once
}

TEST_F(SocketTest, PingIsAnsweredWithTheRelayTime) {
  auto socket = new_socket();
  socket->expect("challenge");
  socket->send({{"type", "ping"}, {"ts", 5}});
  const Json pong = socket->expect("pong");
  EXPECT_NEAR(pong["server_ts"].get<double>(), static_cast<double>(unix_now()), 5);
}

TEST_F(SocketTest, BadFramesGetAConnectionErrorAndTheSocketStays) {
  auto socket = new_socket();
  socket->expect("challenge");
  for (const std::string text : {"not json", "[1,2]", R"({"type":"dance"})", R"({"no":"type"})",
                                 R"({"type":"auth","subs":"x"})"}) {
    socket->send_text(text);
    const Json error = socket->expect("error");
    EXPECT_EQ(error["code"], "bad_request") << text;
    // An error without sid and gid concerns the connection, not one of its subscriptions.
    EXPECT_FALSE(error.contains("sid")) << text;
    EXPECT_FALSE(error.contains("gid")) << text;
  }
  socket->send({{"type", "ping"}, {"ts", 1}});
  socket->expect("pong");
}

// The relay waits for a message by its first byte and reads the rest after
// it: every way a message can be cut into frames or follow another comes
// out whole, once.
TEST_F(SocketTest, AMessageIsReadWholeHoweverItsFramesCome) {
  auto socket = new_socket();
  socket->expect("challenge");
  const std::string ping = R"({"type":"ping","ts":7})";
  // Cuts after the first byte, around empty frames, before the last byte, and into four parts. The
  // last splits the 22 bytes into 3, 4, 2 and 13, so cuts fall inside a key and next to a quote.
  const std::vector<std::vector<std::string>> cuts = {
      {ping.substr(0, 1), ping.substr(1)},
      {"", ping.substr(0, 5), "", ping.substr(5)},
      {ping.substr(0, ping.size() - 1), ping.substr(ping.size() - 1)},
      {ping.substr(0, 3), ping.substr(3, 4), ping.substr(7, 2), ping.substr(9)},
  };
  for (const auto& frames : cuts) {
    socket->send_in_frames(frames);
    EXPECT_EQ(socket->expect("pong").value("type", ""), "pong") << frames.size() << " frames";
  }
  socket->send_text("");
  EXPECT_EQ(socket->expect("error")["code"], "bad_request") << "an empty message is not JSON";
  // All three are sent before a reply is read, so messages can reach the relay back to back.
  for (int i = 0; i < 3; ++i) socket->send_text(ping);
  for (int i = 0; i < 3; ++i) socket->expect("pong");
  // Large, yet well under the one mebibyte at which the socket is closed.
  socket->send_text(R"({"type":"ping","pad":")" + std::string(200'000, 'p') + R"(","ts":1})");
  socket->expect("pong");
  socket->send_text("not json");
  // Takes the next frame whatever its type. Had an earlier ping been answered twice, a pong would
  // stand here instead of the error.
  const std::optional<Json> last = socket->next();
  ASSERT_TRUE(last);
  EXPECT_EQ((*last)["type"], "error") << "nothing answered twice";
}

TEST_F(SocketTest, TooManyAuthEntriesAreRefused) {
  auto socket = new_socket();
  const std::string nonce = socket->expect("challenge")["nonce"];
  const TestAccount account(unix_now());
  Json subs = Json::array();
  // The account isn't registered, so single entries would fail too; an error frame in place of
  // ready shows that the list was refused as a whole.
  for (int i = 0; i < 101; ++i) subs.push_back(account.ws_auth(nonce, unix_now()));
  socket->send({{"type", "auth"}, {"subs", subs}});
  EXPECT_EQ(socket->expect("error")["code"], "bad_request");
}

TEST_F(SocketTest, AFrameOverOneMebibyteClosesTheSocket) {
  auto socket = new_socket();
  socket->expect("challenge");
  // The padding alone is 1,048,576 bytes and the JSON around it adds 24, so the message is just
  // over the limit. 1009 is the WebSocket close code for a message that is too big.
  socket->send_text(R"({"type":"ping","pad":")" + std::string(1024 * 1024, 'a') + "\"}");
  EXPECT_EQ(socket->wait_closed(), std::optional<std::uint16_t>(1009));
}

TEST_F(SocketTest, ALaterLoginOfTheSameSidReplacesTheEarlierOne) {
  const TestAccount account = registered_account();
  auto first = logged_in({&account});
  auto second = logged_in({&account});
  const Json error = first->expect("error");
  EXPECT_EQ(error["code"], "replaced");
  EXPECT_EQ(error["sid"], account.sid());

  ASSERT_EQ(post_envelope(account.sid(), envelope()).status, 200);
  EXPECT_EQ(second->expect("msg")["to"], account.sid());
  // Checked after the second socket has its message, so delivery has already taken place; the 300
  // ms leave time for a stray copy.
  EXPECT_FALSE(first->wait_for([](const Json& f) { return f["type"] == "msg"; }, std::chrono::milliseconds(300)));
}

}  // namespace
}  // namespace velaro::relay_client
