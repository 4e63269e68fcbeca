/*
 * Tests how a page's name and icon are read and how the cache keeps them, first with a table of
 * answers and then over a loopback server. readLinkMeta fetches the page, then tries its icon
 * candidates until one is usable. LinkMetaCache does this in the background, keeps the result
 * under the address and emits entryArrived. A failed preview is kept as an empty LinkMeta, so
 * callers see an entry and not an error.
 */
#include "links/link_meta_cache.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "media/qt_blob_http.h"
#include "network/transport_errors.h"
#include "relay_client/one_shot.h"
#include "runtime/virtual_clock.h"
#include "support/log_capture.h"
#include "support/qt_await.h"
#include "web/fake_resolver.h"
#include "web_server/fake_web_server.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using velaro::testing::FakeWebServer;
using velaro::testing::WebServerAnswer;
using velaro::testing::WebServerRequest;

// Only the signature at the front belongs to a PNG; the rest is plain text, so these tests do not
// need the icon to decode.
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + "png-bytes";
const QByteArray kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";

// Answers from a table of addresses; unknown ones fail like a dead host.
class TableFetcher final : public LinkFetcher {
 public:
  // Notes the address and the limit before it waits at the gate, so a fetch still on its way is
  // already counted. An address missing from the table throws, while an entry without a value is
  // returned as such and stands for a page that was not fetched.
  QCoro::Task<std::optional<FetchedBody>> fetch(QUrl url, qint64 maxBytes) override {
    asked.push_back(url.toString());
    limits.push_back(maxBytes);
    if (gate) co_await *gate;
    const auto found = bodies.constFind(url.toString());
    if (found == bodies.cend()) throw SocketException(QStringLiteral("no route"));
    co_return *found;
  }

  QHash<QString, std::optional<FetchedBody>> bodies;
  QStringList asked;
  QList<qint64> limits;
  // Holds back every answer until it is set; without a gate the answers come at once.
  std::optional<OneShot<bool>> gate;
};

FetchedBody image(QByteArray bytes, const char* mime = "image/png") { return {std::move(bytes), QString::fromLatin1(mime)}; }
FetchedBody page(const char* html) { return {html, QStringLiteral("text/html")}; }

// The order of the links does not decide: the touch icon is tried before the SVG that precedes it
// in the page, and the SVG serves when no bitmap is usable. An image type on the answer is not
// required, but a type that says HTML or an empty body rules a candidate out.
TEST(ReadLinkMetaTest, PicksTheIcon) {
  const char* svgThenTouch =
      "<title>Site</title><link rel=icon href=/i.svg><link rel=apple-touch-icon href=/t.png>";
  const struct {
    const char* what;
    QHash<QString, std::optional<FetchedBody>> bodies;
    std::optional<QByteArray> icon;
  } cases[] = {
      {"bitmap over an earlier svg",
       {{"https://s.example/", page(svgThenTouch)}, {"https://s.example/t.png", image(kPng)},
        {"https://s.example/i.svg", image(kSvg, "image/svg+xml")}},
       kPng},
      {"svg when no bitmap comes",
       {{"https://s.example/", page(svgThenTouch)}, {"https://s.example/i.svg", image(kSvg, "image/svg+xml")}},
       kSvg},
      {"non-image and empty answers skipped",
       {{"https://s.example/", page(svgThenTouch)}, {"https://s.example/t.png", image(kPng, "text/html")},
        {"https://s.example/favicon.ico", image({})}, {"https://s.example/i.svg", image(kSvg, "image/svg+xml")}},
       kSvg},
      {"unknown type taken", {{"https://s.example/", page("")}, {"https://s.example/favicon.ico", FetchedBody{kPng, {}}}},
       kPng},
      {"page not fetched still tries the favicon",
       {{"https://s.example/", std::nullopt}, {"https://s.example/favicon.ico", image(kPng)}},
       kPng},
  };
  for (const auto& c : cases) {
    TableFetcher fetcher;
    fetcher.bodies = c.bodies;
    const LinkMeta meta = await(readLinkMeta(fetcher, QStringLiteral("https://s.example/")));
    EXPECT_EQ(meta.icon, c.icon) << c.what;
    // The first request is the page, with a limit of 512 KiB; the last one is an icon, with 256
    // KiB.
    EXPECT_EQ(fetcher.limits.front(), 512 * 1024) << c.what;
    if (fetcher.limits.size() > 1) {
      EXPECT_EQ(fetcher.limits.back(), 256 * 1024) << c.what;
    }
  }
}

// The page links eight icons and none of them is in the table, so each try fails. Six requests are
// the page and five icons.
TEST(ReadLinkMetaTest, TriesFiveIconsAtMost) {
  TableFetcher fetcher;
  QByteArray html;
  for (int i = 0; i < 8; ++i) html += "<link rel=icon href=/" + QByteArray::number(i) + ".png>";
  fetcher.bodies[QStringLiteral("https://s.example/")] = FetchedBody{html, {}};
  const LinkMeta meta = await(readLinkMeta(fetcher, QStringLiteral("https://s.example/")));
  EXPECT_FALSE(meta.icon);
  EXPECT_EQ(fetcher.asked.size(), 6);
}

// The gate keeps the first fetch open while the same address is asked for again, and the last load
// comes after the failure. One fetch has to serve them all.
TEST(LinkMetaCacheTest, OneFetchPerAddressAndFailuresAreKept) {
  TableFetcher fetcher;
  fetcher.gate = OneShot<bool>();
  LinkMetaCache cache(fetcher);
  QSignalSpy arrived(&cache, &LinkMetaCache::entryArrived);
  velaro::testing::LogCapture log;
  const QString address = QStringLiteral("https://down.example/");
  cache.load({address});
  cache.load({address, address});
  QCoreApplication::processEvents();
  EXPECT_FALSE(cache[address]);
  fetcher.gate->set(true);
  // QSignalSpy::wait counts only signals that come during the wait, so the entry must arrive
  // through the event loop and not while the gate is being set.
  ASSERT_TRUE(arrived.wait(30000));
  EXPECT_EQ(fetcher.asked, QStringList{address});
  EXPECT_EQ(cache[address], LinkMeta{});
  EXPECT_TRUE(log.lines().contains(QStringLiteral("[relay] link meta failed: SocketException")));
  cache.load({address});
  QCoreApplication::processEvents();
  EXPECT_EQ(fetcher.asked.size(), 1);
}

// Pages and icons from a real loopback server through the web fetcher.
class WebLinkFetcherTest : public ::testing::Test {
 protected:
  // Uses a new cache for each call, so no entry from an earlier case can answer. A preview that
  // never arrives becomes an exception, since the entry could not be read.
  LinkMeta read(const QString& path) {
    LinkMetaCache cache(fetcher);
    QSignalSpy arrived(&cache, &LinkMetaCache::entryArrived);
    const QString address = server.url(path).toString();
    cache.load({address});
    if (!arrived.wait(30000)) throw std::runtime_error("no preview");
    return *cache[address];
  }

  FakeWebServer server;
  QtBlobHttp http{RelayEndpoint{}};
  VirtualClock clock;
  testing::FakeResolver resolver;
  // Built from the three members above it, so it has to stay declared after them.
  WebLinkFetcher fetcher{{http, clock, resolver}, {true, false}};
};

TEST_F(WebLinkFetcherTest, NameAndFaviconFromTheServer) {
  server.handler = [](const WebServerRequest& request) {
    if (request.target == "/favicon.ico") return WebServerAnswer{200, {{"Content-Type", "image/x-icon"}}, kPng};
    return WebServerAnswer::html("<title>Local Site</title>");
  };
  const LinkMeta meta = read(QStringLiteral("/"));
  EXPECT_EQ(meta, (LinkMeta{QStringLiteral("Local Site"), kPng}));
  // The first request is the page itself, and it presents itself as a phone browser.
  EXPECT_TRUE(server.requests.front().header("user-agent").startsWith("Mozilla/5.0 (iPhone;"));
}

// Both cases end in an empty LinkMeta. In the first the chain never ends, so the fetcher itself
// has to give up: the first request and five hops make the six that are allowed.
TEST_F(WebLinkFetcherTest, RedirectsThatGoTooFarOrInsideFailThePreview) {
  const struct {
    const char* what;
    std::function<WebServerAnswer(const WebServerRequest&)> handler;
  } cases[] = {
      {"six hops",
       [this](const WebServerRequest& request) {
         // Drops the slash and counts on, so a request for /3 is sent to /4.
         const int hop = request.target.mid(1).toInt();
         return WebServerAnswer::redirect(server.url(QStringLiteral("/%1").arg(hop + 1)).toEncoded());
       }},
      {"to the local network", [](const WebServerRequest&) { return WebServerAnswer::redirect("http://192.168.1.1/"); }},
  };
  for (const auto& c : cases) {
    server.handler = c.handler;
    server.requests.clear();
    EXPECT_EQ(read(QStringLiteral("/0")), LinkMeta{}) << c.what;
    EXPECT_LE(server.requests.size(), 6) << c.what;
  }
}

}  // namespace
}  // namespace velaro::app
