/*
 * Checks the place look-ups: the parsers for Nominatim and Photon answers, the requests OsmPlaces
 * sends, and the spacing of reverse look-ups. The parser tests work on text alone. The request
 * tests go through a fake web server on loopback, so the address, the headers and the handling of
 * bad answers are seen end to end. Reverse look-ups take a turn from ReverseGeocodeTurns first,
 * which is measured on the virtual clock; a test that makes several must advance that clock
 * itself.
 */
#include "places/places.h"

#include <gtest/gtest.h>

#include "runtime/virtual_clock.h"
#include "l10n/localisation.h"
#include "media/qt_blob_http.h"
#include "support/qt_await.h"
#include "web/fake_resolver.h"
#include "web_server/fake_web_server.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using velaro::testing::FakeWebServer;
using velaro::testing::WebServerAnswer;
using velaro::testing::WebServerRequest;

// Coordinates may be JSON numbers or numeric text, but not booleans or other text. A missing name
// gives an empty one and a present name keeps its spaces, while a missing or non-text display_name
// rejects the whole answer.
TEST(ParseNominatimTest, Answers) {
  const struct {
    const char* json;
    std::optional<Place> place;
  } cases[] = {
      {R"({"lat":"39.9087","lon":116.3975,"display_name":"Tiananmen, Beijing","name":" Gate "})",
       Place{" Gate ", "Tiananmen, Beijing", 39.9087, 116.3975}},
      {R"({"lat":1,"lon":"2","display_name":"Somewhere"})", Place{"", "Somewhere", 1, 2}},
      {R"({"lat":1,"lon":2})", std::nullopt},
      {R"({"lat":1,"lon":2,"display_name":7})", std::nullopt},
      {R"({"lat":"north","lon":2,"display_name":"x"})", std::nullopt},
      {R"({"lat":true,"lon":2,"display_name":"x"})", std::nullopt},
      {R"({"error":"Unable to geocode"})", std::nullopt},
      {R"([1,2])", std::nullopt},
      {"{not json", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(OsmPlaces::parseNominatim(QString::fromUtf8(c.json)), c.place) << c.json;
}

TEST(ParsePhotonTest, Features) {
  // GeoJSON puts the longitude first, so [116.3975, 39.9087] becomes latitude 39.9087. Features
  // with fewer than two numeric coordinates, without geometry, or with nothing to use as a title
  // are skipped, and the others keep their order.
  const QString answer = QString::fromUtf8(R"({"type":"FeatureCollection","features":[
    {"geometry":{"coordinates":[116.3975,39.9087]},"properties":{"street":" Main Street ","housenumber":"5",
      "district":"Old Town","city":"Springfield","state":"Springfield","country":"Freedonia"}},
    {"geometry":{"coordinates":[2.35,48.85]},"properties":{"name":"Paris","city":"Paris","state":"Paris","country":"France"}},
    {"geometry":{"coordinates":[1]},"properties":{"name":"one coordinate"}},
    {"geometry":{"coordinates":["1","2"]},"properties":{"name":"text coordinates"}},
    {"geometry":{"coordinates":[1,2]}},
    {"properties":{"name":"no geometry"}},
    "not an object",
    {"geometry":{"coordinates":[1,2]},"properties":{}},
    {"geometry":{"coordinates":[3,4]},"properties":{"name":"Cafe","street":"Rue","district":"Centre","city":"Centre"}},
    {"geometry":{"coordinates":[5,6]},"properties":{"housenumber":"9","city":7,"country":"X"}}
  ]})");
  // The title is the name, or else the trimmed street with the house number. The address joins the
  // remaining parts and drops repeats: Springfield appears once though it is both city and state,
  // and Paris leaves just France because city and state equal the title. In the last feature the
  // numeric city is passed over.
  const QList<Place> expected{
      {"Main Street 5", "Old Town, Springfield, Freedonia", 39.9087, 116.3975},
      {"Paris", "France", 48.85, 2.35},
      {"Cafe", "Rue, Centre", 4, 3},
      {"9", "X", 6, 5},
  };
  EXPECT_EQ(OsmPlaces::parsePhoton(answer), expected);
  // A missing list, a list of the wrong type, a top-level array and text that is not JSON all give
  // an empty result.
  for (const char* empty : {"{}", R"({"features":{}})", "[]", "nope"}) {
    EXPECT_TRUE(OsmPlaces::parsePhoton(QString::fromLatin1(empty)).isEmpty()) << empty;
  }
}

// Real sockets: these run the event loop itself and move the clock by hand,
// so that no limit passes while an answer is on its way.
class OsmPlacesTest : public ::testing::Test {
 protected:
  OsmPlacesTest() {
    settings.reverseGeocoderBaseUrl = server.url().toString();
    settings.searchServiceBaseUrl = server.url(QStringLiteral("/photon")).toString();
    settings.applicationId = QStringLiteral("chat.sorvani.desktop");
    settings.allowLoopback = true;
    // The language is shared beyond this fixture and shows up in the accept-language header. The
    // destructor sets it to hans, so later tests do not inherit this choice.
    setCurrentLang(Lang::hant);
  }
  ~OsmPlacesTest() override { setCurrentLang(Lang::hans); }

  FakeWebServer server;
  QtBlobHttp http{RelayEndpoint{}};
  VirtualClock clock;
  testing::FakeResolver resolver;
  ReverseGeocodeTurns turns{clock};
  LocationSettings settings;
  // Declared after the members it is built from, so they exist before it and outlive it.
  OsmPlaces places{{http, clock, resolver}, turns, settings};
};

TEST_F(OsmPlacesTest, RequestsAsTheServicesExpectThem) {
  server.handler = [](const WebServerRequest& request) {
    // The search service lies under /photon, so its own reverse path does not start with /reverse
    // and gets the feature list below.
    if (request.target.startsWith("/reverse")) {
      return WebServerAnswer{200, {}, R"({"lat":"20","lon":"116.3975","display_name":"Here"})"};
    }
    return WebServerAnswer{200, {}, R"({"features":[{"geometry":{"coordinates":[1,2]},"properties":{"name":"Cafe"}}]})"};
  };
  EXPECT_EQ(await(places.reverse(20, 116.3975)), (Place{"", "Here", 20, 116.3975}));
  EXPECT_EQ(await(places.nearby(39.9087, 116.3975)).size(), 1);
  EXPECT_EQ(await(places.search(QStringLiteral("café & bar+1"), 1.5, -2)).size(), 1);

  ASSERT_EQ(server.requests.size(), 3);
  // Whole numbers are written with one decimal, 20 as 20.0.
  EXPECT_EQ(server.requests[0].target, "/reverse?format=jsonv2&lat=20.0&lon=116.3975&zoom=18");
  EXPECT_EQ(server.requests[1].target, "/photon/reverse?lat=39.9087&lon=116.3975&limit=20&radius=0.5");
  // The text is percent-encoded as UTF-8. A bare ampersand would end the q parameter, and a bare
  // plus sign could be read as a space.
  EXPECT_EQ(server.requests[2].target, "/photon/api/?q=caf%C3%A9%20%26%20bar%2B1&lat=1.5&lon=-2.0&limit=20");
  EXPECT_EQ(server.requests[0].header("user-agent"), "SorvaniChat/2.12.21 (chat.sorvani.desktop)");
  EXPECT_EQ(server.requests[0].header("accept-language"), "zh-Hant");
}

TEST_F(OsmPlacesTest, FailuresGiveNothing) {
  const struct {
    const char* what;
    WebServerAnswer answer;
  } cases[] = {
      {"rate limited", {429, {}, R"({"features":[]})"}},
      {"server error", {500, {}, {}}},
      {"malformed UTF-8", {200, {}, "{\"display_name\":\"\xff\",\"lat\":1,\"lon\":2}"}},
      {"redirect inside", WebServerAnswer::redirect("http://192.168.0.1/")},
  };
  for (const auto& c : cases) {
    server.handler = [&c](const WebServerRequest&) { return c.answer; };
    // Nothing else moves this clock, so without the step the second reverse look-up would wait for
    // its turn for ever. The search in each round needs no such step.
    clock.advance(1'100);  // the previous look-up's turn
    EXPECT_FALSE(await(places.reverse(1, 2))) << c.what;
    EXPECT_TRUE(await(places.search(QStringLiteral("x"), 1, 2)).isEmpty()) << c.what;
  }
  // The places object already exists, so these changes take effect only because it reads the
  // settings when a look-up is made.
  settings.allowLoopback = false;
  server.handler = [](const WebServerRequest&) { return WebServerAnswer{200, {}, R"({"features":[]})"}; };
  // Cleared so that the last check covers just the look-ups from here on: a refused host and an
  // empty base address must both stop before the network.
  server.requests.clear();
  EXPECT_TRUE(await(places.nearby(1, 2)).isEmpty());
  settings.allowLoopback = true;
  settings.searchServiceBaseUrl.clear();
  EXPECT_TRUE(await(places.search(QStringLiteral("x"), 1, 2)).isEmpty());
  EXPECT_TRUE(server.requests.isEmpty());
}

TEST(ReverseGeocodeTurnsTest, StartsAreSpacedInCallOrder) {
  VirtualClock clock;
  ReverseGeocodeTurns turns(clock);
  const qint64 origin = clock.nowMs();
  QList<qint64> starts;
  // The coroutine reaches its captures through the lambda object, so turn must live until the
  // tasks are done. It is declared before them and therefore goes after them.
  auto turn = [&]() -> QCoro::Task<void> {
    co_await turns.take();
    starts.push_back(clock.nowMs() - origin);
  };
  // Variables in one declaration are initialised from left to right, which fixes the call order as
  // a, b, c.
  velaro::testing::TaskOutcome<void> a(turn()), b(turn()), c(turn());
  // At most 30 steps of 100 ms, or 3 seconds, leave room for the last start at 2200 and keep a
  // lost turn from looping for ever.
  for (int step = 0; step < 30 && !c.done(); ++step) {
    QCoreApplication::processEvents();
    clock.advance(100);
  }
  EXPECT_EQ(starts, (QList<qint64>{0, 1100, 2200}));
}

}  // namespace
}  // namespace velaro::app
