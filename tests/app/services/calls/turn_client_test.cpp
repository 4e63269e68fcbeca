/*
 * Checks how TURN servers are fetched from the relay, from the parsing of the JSON answer to the
 * errors a caller sees. The fixture joins a real RelayClient and RelayTurnClient to a scripted
 * HTTP transport and a virtual clock, so each test sets the answer first, fetches, and then looks
 * at the recorded request or the exception. Time passes only through the clock, which makes the
 * time-out exact.
 */
#include "services/calls/turn_client.h"

#include <gtest/gtest.h>

#include "fake_transports.h"
#include "network/transport_errors.h"
#include "relay_client/relay_client.h"
#include "runtime/virtual_clock.h"
#include "support/log_capture.h"
#include "support/qt_await.h"

namespace velaro::app::calls {
namespace VELARO_FILE_SCOPE {

using app::testing::FakeHttpTransport;
using velaro::testing::await;
using velaro::testing::TaskOutcome;

TEST(ParseIceServers, ReadsTextOrListUrlsAndRefusesAnyWrongType) {
  struct Case {
    const char* name;
    QByteArray body;
    std::optional<QList<IceServer>> servers;
  };
  // An entry whose urls is missing, empty or a number is merely skipped, but a wrong type inside a
  // urls list, or in username, refuses the whole answer with nullopt. An empty server list is
  // still a valid parse here; it is the fetch that turns it into an error.
  const Case cases[] = {
      {"one text URL", R"({"ice_servers":[{"urls":"turn:a:3478","username":"u","credential":"c"}]})",
       QList<IceServer>{{{"turn:a:3478"}, "u", "c"}}},
      {"a list, entries without URLs skipped",
       R"({"ice_servers":[{"urls":[]},{"urls":["turn:a","turns:b"]},{"username":"u"},{"urls":7}]})",
       QList<IceServer>{{{"turn:a", "turns:b"}, std::nullopt, std::nullopt}}},
      {"no servers", R"({"ice_servers":[]})", QList<IceServer>{}},
      {"a URL that is no text", R"({"ice_servers":[{"urls":["turn:a",1]}]})", std::nullopt},
      {"a user name that is no text", R"({"ice_servers":[{"urls":"turn:a","username":5}]})", std::nullopt},
      {"an entry that is no object", R"({"ice_servers":["turn:a"]})", std::nullopt},
      {"servers that are no list", R"({"ice_servers":{}})", std::nullopt},
      {"no object", R"([])", std::nullopt},
      {"no JSON", "<html>", std::nullopt},
      {"malformed UTF-8", "{\"ice_servers\":[{\"urls\":\"turn:\xff\"}]}", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseIceServers(c.body), c.servers) << c.name;
}

class TurnClientTest : public ::testing::Test {
 protected:
  QList<IceServer> fetch() { return await(turn.fetch(device(), "SIDturn")); }

  static DeviceKeys device() {
    DeviceKeys keys;
    keys.dk_seed = SecretBytes::copyOf(QByteArray(32, '\x07'));
    return keys;
  }

  // Members are built in the order declared, and each initialiser below uses the ones above it, so
  // the order has to stay.
  VirtualClock clock;
  RelayClock relayClock{clock};
  FakeHttpTransport transport;
  RelayClient relay{transport, clock, relayClock};
  RelayTurnClient turn{relay};
};

TEST_F(TurnClientTest, PostsASignedEmptyRequestAndReturnsTheServers) {
  velaro::testing::LogCapture log;
  // Puts relay time 50 seconds ahead of the local clock. The X-IM-TS header checked below must
  // carry that shifted time, not the local one.
  relayClock.observe(clock.nowSeconds() + 50);
  transport.scripted = {
      {200, R"({"ice_servers":[{"urls":["turn:127.0.0.1:3478"],"username":"1:S","credential":"x"}]})", {}}};
  const QList<IceServer> servers = fetch();
  ASSERT_EQ(servers.size(), 1);
  EXPECT_EQ(servers[0].urls, QStringList{"turn:127.0.0.1:3478"});
  const HttpRequest& request = transport.last().request;
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/v1/turn");
  EXPECT_EQ(request.body, std::nullopt);
  ASSERT_EQ(request.headers.size(), 3);
  EXPECT_EQ(request.headers[0], std::make_pair(QByteArray("X-IM-SID"), QByteArray("SIDturn")));
  EXPECT_EQ(request.headers[1],
            std::make_pair(QByteArray("X-IM-TS"), QByteArray::number(clock.nowSeconds() + 50)));
  // Only the header's name is compared, so this test does not notice a change in the signature's
  // value.
  EXPECT_EQ(request.headers[2].first, "X-IM-Sig");
  EXPECT_EQ(log.lines().back(), "[relay]   turn: 1 ice server(s)");
}

TEST_F(TurnClientTest, RefusalsAndUnusableAnswersBecomeTurnExceptions) {
  struct Case {
    int status;
    QByteArray body;
    QString code;
  };
  // A 200 or 204 without a usable server becomes "bad_response". For a refusal the code comes from
  // the error body if it is text there; the number 7 and the HTML page fall back to "http_" plus
  // the status.
  const Case cases[] = {
      {200, R"({"ice_servers":[{"urls":[]}]})", "bad_response"},
      {200, "not json", "bad_response"},
      {204, "", "bad_response"},
      {429, R"({"error":{"code":"rate_limited"}})", "rate_limited"},
      {403, R"({"error":{"code":7}})", "http_403"},
      {502, "<html>bad gateway</html>", "http_502"},
  };
  for (const Case& c : cases) {
    transport.scripted = {{c.status, c.body, {}}};
    try {
      fetch();
      ADD_FAILURE() << c.status << " " << c.body.toStdString();
    } catch (const TurnException& e) {
      EXPECT_EQ(e.status(), c.status);
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(QString::fromUtf8(e.what()),
                QStringLiteral("TurnException(%1 %2)").arg(c.status).arg(c.code));
    }
  }
}

TEST_F(TurnClientTest, NoAnswerIn15sIsATimeOut) {
  // The task is held without waiting for it, so the clock can be moved while the request is open:
  // 14,999 ms leave it pending and one more reaches the limit of 15,000.
  TaskOutcome<QList<IceServer>> fetching(turn.fetch(device(), "SIDturn"));
  clock.advance(14'999);
  EXPECT_FALSE(fetching.done());
  clock.advance(1);
  ASSERT_TRUE(fetching.done());
  try {
    fetching.take();
    ADD_FAILURE() << "no time-out";
  } catch (const TimeoutException& e) {
    EXPECT_EQ(e.message(), "POST /v1/turn");
    EXPECT_EQ(e.durationMs(), 15'000);
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::calls
