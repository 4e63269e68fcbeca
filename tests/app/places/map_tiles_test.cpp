/*
 * Checks how tile addresses are made and how MapTiles finds an image in memory, on disk or over
 * HTTP. A call to tile answers at once, with the image or with null, and a null may have started
 * or queued a fetch. Tests then spin the event loop until tileArrived fires or inFlight drops to
 * zero, and ask again. The requests recorded by the fake server show what really went out, while
 * the hand-moved clock decides when a failed tile may be tried again.
 */
#include "places/map_tiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "media/qt_blob_http.h"
#include "runtime/virtual_clock.h"
#include "support/spin_until.h"
#include "tile_server/generated_tiles.h"
#include "web/fake_resolver.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::FakeWebServer;
using velaro::testing::spinUntil;

TEST(TileUrlTest, FillsTheTemplate) {
  EXPECT_EQ(tileUrl("https://tiles.example/{z}/{x}/{y}.png", {7, 100, 51}),
            QUrl("https://tiles.example/7/100/51.png"));
  EXPECT_EQ(tileUrl("http://127.0.0.1:9/t/{z}-{x}-{y}", {0, 0, 0}), QUrl("http://127.0.0.1:9/t/0-0-0"));
  // No address comes from a template that is empty, lacks one of the three placeholders, uses a
  // scheme other than http or https, has no scheme or names no host.
  for (const char* unusable : {"", "https://tiles.example/{z}/{x}.png", "ftp://tiles.example/{z}/{x}/{y}.png",
                               "/{z}/{x}/{y}.png", "https:///{z}/{x}/{y}.png"}) {
    EXPECT_EQ(tileUrl(QString::fromLatin1(unusable), {1, 1, 1}), std::nullopt) << unusable;
  }
}

// A real socket on loopback; the clock only moves by hand.
class MapTilesTest : public ::testing::Test {
 protected:
  MapTilesTest() {
    // Tiles of zoom 5 answer with a server error and the rest with a generated image, so a test
    // picks failure by its zoom level.
    server.handler = [this](const velaro::testing::WebServerRequest& request) {
      return request.target.startsWith("/tiles/5/") ? velaro::testing::WebServerAnswer{500, {}, {}}
                                                     : velaro::testing::tileServerAnswer(request);
    };
    settings.tileUrlTemplate = server.url().toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png");
    settings.applicationId = QStringLiteral("chat.sorvani.desktop");
    // The fake server listens on loopback, which is refused without this.
    settings.allowLoopback = true;
  }

  // Settings are to be changed before this call. Instances made in one test share the cache
  // folder, so a later one can find the files of an earlier one.
  std::unique_ptr<MapTiles> makeTiles(MapTileLimits limits = {}) {
    return std::make_unique<MapTiles>(WebTools{http, clock, resolver}, settings, cache.path(), limits);
  }

  FakeWebServer server;
  QtBlobHttp http{RelayEndpoint{}};
  VirtualClock clock;
  testing::FakeResolver resolver;
  LocationSettings settings;
  QTemporaryDir cache;
};

TEST_F(MapTilesTest, FetchesOnceThenServesFromMemoryAndDisk) {
  const TileId tile{3, 6, 3};
  {
    // The inner scope ends this instance and its memory cache with it; what the next one finds at
    // once must come from disk.
    std::unique_ptr<MapTiles> tiles = makeTiles();
    int arrivals = 0;
    QObject::connect(tiles.get(), &MapTiles::tileArrived, [&] { ++arrivals; });
    EXPECT_EQ(tiles->tile(tile), nullptr) << "not there yet: the map draws it empty";
    // Asked again while the first fetch is still under way, which must not start a second.
    EXPECT_EQ(tiles->tile(tile), nullptr);
    spinUntil([&] { return arrivals == 1; });
    const QImage* image = tiles->tile(tile);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(256, 256));
    ASSERT_EQ(server.requests.size(), 1) << "asking twice fetches once";
    EXPECT_EQ(server.requests[0].target, "/tiles/3/6/3.png");
    EXPECT_EQ(server.requests[0].header("user-agent"), "SorvaniChat/2.12.21 (chat.sorvani.desktop)");
  }
  std::unique_ptr<MapTiles> restarted = makeTiles();
  EXPECT_NE(restarted->tile(tile), nullptr) << "the disk cache outlives the process";
  EXPECT_EQ(server.requests.size(), 1);
  // A changed query alone makes it another source, so tiles of one style are not shown for the
  // other.
  settings.tileUrlTemplate += QStringLiteral("?style=dark");
  std::unique_ptr<MapTiles> otherSource = makeTiles();
  EXPECT_EQ(otherSource->tile(tile), nullptr) << "another template has a cache of its own";
  // Its fetch ends before the client goes, which would leave it waiting.
  spinUntil([&] { return otherSource->inFlight() == 0; });
}

TEST_F(MapTilesTest, AFailedTileStaysEmptyForAWhile) {
  std::unique_ptr<MapTiles> tiles = makeTiles();
  const TileId broken{5, 1, 1};
  EXPECT_EQ(tiles->tile(broken), nullptr);
  // The end of a failed fetch is awaited through inFlight, the count that falls whether or not an
  // image came.
  spinUntil([&] { return tiles->inFlight() == 0; });
  EXPECT_EQ(tiles->tile(broken), nullptr);
  EXPECT_EQ(tiles->inFlight(), 0) << "not asked again at once";
  // Moves the clock to the end of the pause after a failure; the next call may then fetch once
  // more.
  clock.advance(30'000);
  EXPECT_EQ(tiles->tile(broken), nullptr);
  EXPECT_EQ(tiles->inFlight(), 1) << "asked again after half a minute";
  spinUntil([&] { return tiles->inFlight() == 0; });
  // One request from the first call and one from the retry; the call in between sent none.
  EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(MapTilesTest, AsksAFewAtATimeTheLatestFirst) {
  std::unique_ptr<MapTiles> tiles = makeTiles({.requestsInFlight = 1, .waiting = 3});
  // Tile 0 takes the single slot. Tiles 1 to 7 queue up behind it, and as the queue holds three, 1
  // to 4 fall out.
  for (int x = 0; x < 8; ++x) tiles->tile({4, x, 0});
  EXPECT_EQ(tiles->inFlight(), 1);
  // One wait covers all four fetches, so a freed slot has to be filled from the queue before
  // inFlight can be seen at zero.
  spinUntil([&] { return tiles->inFlight() == 0; });
  QList<QByteArray> targets;
  for (const auto& request : server.requests) targets << request.target;
  // The first starts at once; of the seven waiting the three asked last
  // stay, the newest first.
  EXPECT_EQ(targets, (QList<QByteArray>{"/tiles/4/0/0.png", "/tiles/4/7/0.png", "/tiles/4/6/0.png",
                                        "/tiles/4/5/0.png"}));
}

TEST_F(MapTilesTest, WithoutATemplateNothingIsAsked) {
  settings.tileUrlTemplate.clear();
  std::unique_ptr<MapTiles> tiles = makeTiles();
  // Without a template there is no address to ask, so a call starts no fetch and inFlight stays at
  // zero.
  EXPECT_FALSE(tiles->configured());
  EXPECT_EQ(tiles->tile({1, 0, 0}), nullptr);
  EXPECT_EQ(tiles->inFlight(), 0);
  EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(MapTilesTest, ARefusedHostGivesAnEmptyTile) {
  settings.allowLoopback = false;
  std::unique_ptr<MapTiles> tiles = makeTiles();
  tiles->tile({1, 0, 0});
  // The refusal comes before a connection is made, yet it ends the fetch like other failures, so
  // inFlight returns to zero.
  spinUntil([&] { return tiles->inFlight() == 0; });
  EXPECT_EQ(tiles->tile({1, 0, 0}), nullptr);
  EXPECT_TRUE(server.requests.isEmpty()) << "loopback is refused unless allowed";
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app
