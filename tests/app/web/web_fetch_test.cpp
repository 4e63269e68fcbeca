/*
 * Fetches pages with fetchWeb and checks redirects, the size cap, statuses and time limits. The
 * fixture's tests send real HTTP requests to a local fake server, whose handler each test sets
 * before fetching. The time limits are tested apart, with a fake HTTP layer that shares a virtual
 * clock, so slow servers cost no real time.
 */
#include "web/web_fetch.h"

#include <gtest/gtest.h>

#include "fake_blob_http.h"
#include "media/qt_blob_http.h"
#include "network/transport_errors.h"
#include "drive.h"
#include "runtime/virtual_clock.h"
#include "support/qt_await.h"
#include "web/fake_resolver.h"
#include "web_server/fake_web_server.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using testing::FakeResolver;
using velaro::testing::await;
using velaro::testing::FakeWebServer;
using velaro::testing::WebServerAnswer;
using velaro::testing::WebServerRequest;

class WebFetchTest : public ::testing::Test {
 protected:
  WebFetchRequest get(const QString& path, int maxRedirects = 5) {
    WebFetchRequest request;
    request.url = server.url(path);
    request.maxRedirects = maxRedirects;
    request.maxBytes = 1000;
    // The fake server runs on this machine, so without this the destination rules would refuse the
    // very first request.
    request.rules.allowLoopback = true;
    return request;
  }
  WebTools tools() { return {http, clock, resolver}; }

  FakeWebServer server;
  QtBlobHttp http{RelayEndpoint{}};
  VirtualClock clock;
  // Left empty, so host names resolve to nothing and are refused; only literal addresses can pass.
  FakeResolver resolver;
};

TEST_F(WebFetchTest, FollowsRedirectsUpToTheLimit) {
  server.handler = [this](const WebServerRequest& request) {
    // The path is the hop number: /1 goes to /2 and so on until /6 answers. From /1 that makes
    // five redirects, just the limit; from /0 it makes six and fails.
    const int hop = request.target.mid(1).toInt();
    if (hop < 6) return WebServerAnswer::redirect(server.url(QStringLiteral("/%1").arg(hop + 1)).toEncoded());
    return WebServerAnswer::html("end");
  };
  const WebFetchReply five = await(fetchWeb(tools(), get(QStringLiteral("/1"))));
  EXPECT_EQ(five.status, 200);
  EXPECT_EQ(five.body, "end");
  EXPECT_EQ(five.url, server.url(QStringLiteral("/6")));
  EXPECT_THROW(await(fetchWeb(tools(), get(QStringLiteral("/0")))), HttpException);
}

TEST_F(WebFetchTest, RedirectsAreHandedBackWhenNotFollowed) {
  server.handler = [](const WebServerRequest&) { return WebServerAnswer::redirect("http://example.org/"); };
  const WebFetchReply reply = await(fetchWeb(tools(), get(QStringLiteral("/"), 0)));
  EXPECT_EQ(reply.status, 302);
  // A limit of zero means the redirect is the result, not an error, and its target is never asked.
  EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(WebFetchTest, RedirectToARefusedHostIsNotFollowed) {
  // A private address, a link-local one, a name the resolver does not know and a scheme that is
  // not HTTP: each hop must be checked again, not just the first url.
  const char* targets[] = {"http://10.0.0.8/admin", "http://169.254.169.254/latest/meta-data/",
                           "http://unknown.example/", "file:///etc/passwd"};
  for (const char* target : targets) {
    server.handler = [target](const WebServerRequest&) { return WebServerAnswer::redirect(target); };
    try {
      await(fetchWeb(tools(), get(QStringLiteral("/"))));
      ADD_FAILURE() << target << " was followed";
    } catch (const RefusedDestination&) {
    } catch (const HttpException&) {
    }
  }
}

TEST_F(WebFetchTest, BodyCap) {
  server.handler = [](const WebServerRequest&) { return WebServerAnswer::html(QByteArray(1001, 'x')); };
  WebFetchRequest failing = get(QStringLiteral("/"));
  try {
    await(fetchWeb(tools(), failing));
    ADD_FAILURE() << "no failure over the cap";
  } catch (const HttpException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("reply too large"));
  }
  WebFetchRequest cutting = get(QStringLiteral("/"));
  cutting.failOverCap = false;
  // Only a lower bound: the cut body must hold at least the 1000 bytes of the cap.
  EXPECT_GE(await(fetchWeb(tools(), cutting)).body.size(), 1000);

  server.handler = [](const WebServerRequest&) { return WebServerAnswer::html(QByteArray(1000, 'x')); };
  // The cap is inclusive: exactly 1000 bytes pass with the same request that failed at 1001.
  EXPECT_EQ(await(fetchWeb(tools(), failing)).body.size(), 1000);
}

TEST_F(WebFetchTest, OtherStatusesComeWithoutTheirBody) {
  server.handler = [](const WebServerRequest&) { return WebServerAnswer{500, {}, "oops"}; };
  const WebFetchReply reply = await(fetchWeb(tools(), get(QStringLiteral("/"))));
  // An error status is handed back as a reply and not thrown, so callers have to look at it.
  EXPECT_EQ(reply.status, 500);
  EXPECT_TRUE(reply.body.isEmpty());
}

TEST(WebFetchLimitsTest, SilentServersRunIntoTheLimits) {
  VirtualClock clock;
  FakeResolver resolver;
  testing::FakeBlobHttp http(clock);
  // Each row sets one limit and leaves the other at 0. A server that hangs and one that pauses 7 s
  // between bytes break the 6 s step limit. Six bytes at 2 s each take 12 s, over the total of 10
  // s, though no single pause is long.
  const struct {
    testing::FakeBlobAnswer answer;
    qint64 stepMs;
    qint64 totalMs;
  } cases[] = {
      {{.hang = true}, 6'000, 0},
      {{.body = "abcdef", .chunkBytes = 1, .chunkDelayMs = 7'000}, 6'000, 0},
      {{.body = "abcdef", .chunkBytes = 1, .chunkDelayMs = 2'000}, 0, 10'000},
  };
  for (const auto& c : cases) {
    http.handler = [&c](const BlobHttpRequest&) { return c.answer; };
    WebFetchRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1/"));
    request.maxBytes = 100;
    request.stepLimitMs = c.stepMs;
    request.totalLimitMs = c.totalMs;
    request.rules.allowLoopback = true;
    // The limits run in virtual time, so drive gets the clock as well as the task.
    EXPECT_THROW(testing::drive(fetchWeb({http, clock, resolver}, request), clock), TimeoutException);
  }
}

}  // namespace
}  // namespace velaro::app
