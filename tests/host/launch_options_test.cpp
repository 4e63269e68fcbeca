/*
 * Feeds command lines and settings files to parseLaunchOptions and compares the resulting service
 * addresses with the public defaults. Each test has its own data folder, passed as --data-dir, so
 * a settings file written there before launch is the one that gets read. Values are layered:
 * defaults first, then the file, then the options, and a value that cannot be used leaves the
 * layer below in force. Some tests follow the settings further, through a QML engine to the app's
 * location settings.
 */
#include "launch_options.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QTemporaryDir>

#include "map_server_environment.h"
#include "places/location_links.h"
#include "root/launch_places.h"
#include "settings_file.h"
#include "support/log_capture.h"

// The map and place services a fresh install uses, and how the settings
// file and the launch options replace them.
namespace velaro::host {
namespace VELARO_FILE_SCOPE {

// Just the five addresses of the launch settings, so that one comparison also catches a service
// that changed when it should not have.
struct Services {
  QString mapTiles, placeSearch, reverseGeocoder, webMapPage, webMapSearch;
  bool operator==(const Services&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints the addresses when a comparison
// fails, so it has to stay in the namespace of Services.
void PrintTo(const Services& s, std::ostream* out) {
  *out << "{" << s.mapTiles.toStdString() << ", " << s.placeSearch.toStdString() << ", "
       << s.reverseGeocoder.toStdString() << ", " << s.webMapPage.toStdString() << ", "
       << s.webMapSearch.toStdString() << "}";
}

// The values follow the field order of Services; the last two, web page and web search, share one
// address.
const Services kPublic{"https://tile.openstreetmap.org/{z}/{x}/{y}.png", "https://photon.komoot.io",
                       "https://nominatim.openstreetmap.org", "https://www.openstreetmap.org",
                       "https://www.openstreetmap.org"};

class LaunchOptionsTest : public ::testing::Test {
 protected:
  app::LaunchSettings launchSettings(const QStringList& options) {
    return parseLaunchOptions(
        QStringList{QStringLiteral("SorvaniChat"), QStringLiteral("--data-dir"), data_.path()} + options);
  }
  Services launch(const QStringList& options) {
    const app::LaunchSettings s = launchSettings(options);
    return {s.mapTiles, s.placeSearch, s.reverseGeocoder, s.webMapPage, s.webMapSearch};
  }
  // The places' settings as the app takes them from the window's engine.
  app::LocationSettings placesOf(const QStringList& options) {
    // The engine only carries the settings: they are handed over to it and taken back, the same
    // way round as in the app, before being turned into location settings.
    QQmlEngine engine;
    app::handOverLaunchSettings(engine, launchSettings(options));
    return app::placeSettingsOfLaunch(*app::handedOverLaunchSettings(engine));
  }
  // Replaces the whole file, and has to run before launch, which parses the settings afresh on
  // each call.
  void writeSettings(const QByteArray& text) {
    QFile file(QDir(data_.path()).filePath(kSettingsFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  QTemporaryDir data_;
};

TEST_F(LaunchOptionsTest, AFreshInstallUsesThePublicOpenStreetMapServices) { EXPECT_EQ(launch({}), kPublic); }

// What a sent place carries as its text: a link that opens the public
// map there; the tests' map server changes the services, not the link.
TEST_F(LaunchOptionsTest, AFreshInstallSendsAPlaceAsAnOpenStreetMapLink) {
  // The coordinates appear in the link with six decimals, so 48.858370 keeps its trailing zero.
  const app::LocationInfo place{48.858370, 2.294481, 0, QStringLiteral("Tour Eiffel"), {}};
  const QString link = QStringLiteral("https://www.openstreetmap.org/search?query=48.858370,2.294481");
  const app::LocationSettings fresh = placesOf({});
  EXPECT_EQ(app::locationFallbackUrl(place, fresh), link);
  EXPECT_EQ(fresh.webMapPageOrigin, kPublic.webMapPage) << "在浏览器中打开 opens the public map";
  EXPECT_EQ(fresh.tileUrlTemplate, kPublic.mapTiles);
  EXPECT_FALSE(fresh.allowLoopback);

  const app::LocationSettings tested = placesOf(velaro::testing::MapServerEnvironment::options());
  EXPECT_EQ(app::locationFallbackUrl(place, tested), link);
  EXPECT_TRUE(tested.tileUrlTemplate.startsWith(u"http://127.0.0.1:"))
      << tested.tileUrlTemplate.toStdString();
  // Loopback addresses are allowed only when the options name such a server; the fresh settings
  // above keep them off.
  EXPECT_TRUE(tested.allowLoopback);
}

TEST_F(LaunchOptionsTest, TheTestsLoopbackServersReplaceOnlyWhatTheyName) {
  const QString local = QStringLiteral("http://127.0.0.1:4711");
  Services expected = kPublic;
  expected.mapTiles = local + "/tiles/{z}/{x}/{y}.png";
  expected.placeSearch = local + "/photon";
  expected.reverseGeocoder = local;
  EXPECT_EQ(launch({"--map-tiles", expected.mapTiles, "--place-search", expected.placeSearch,
                    "--reverse-geocoder", local + "/"}),
            expected);
  // An empty value turns a service off.
  expected = kPublic;
  expected.webMapSearch.clear();
  EXPECT_EQ(launch({"--web-map-search", ""}), expected);
}

TEST_F(LaunchOptionsTest, TheSettingsFileSitsBetweenTheDefaultsAndTheOptions) {
  // Comments and blank lines are skipped, a setting without a value still replaces its default,
  // and the slash after map.example is dropped. web-map-search is absent and so stays public.
  writeSettings(
      "# my services\n"
      "map-tiles = https://tiles.example/{z}/{x}/{y}.png\n"
      "\n"
      "place-search =\n"
      "web-map-page = https://map.example/\n"
      "reverse-geocoder = https://geo.example\n");
  const Services fromFile{"https://tiles.example/{z}/{x}/{y}.png", "", "https://geo.example",
                          "https://map.example", kPublic.webMapSearch};
  EXPECT_EQ(launch({}), fromFile);
  Services optionWins = fromFile;
  // Only the geocoder is named by an option, so the other four must still come from the file.
  optionWins.reverseGeocoder = QStringLiteral("http://localhost:9");
  EXPECT_EQ(launch({"--reverse-geocoder", "http://localhost:9"}), optionWins);
}

TEST_F(LaunchOptionsTest, WhatCannotBeUsedIsSaidAndChangesNothing) {
  writeSettings(
      "map-tiles = https://tiles.example/tile.png\n"
      "place search = https://photon.example\n"
      "web-map-page https://map.example\n"
      "web-map-search = https://search.example\n");
  // Has to exist before launch, which is when the complaints are logged.
  velaro::testing::LogCapture log;
  Services expected = kPublic;
  expected.webMapSearch = QStringLiteral("https://search.example");
  // Both options are refused, one for its ftp scheme and one for its query, so these services fall
  // back to their public addresses.
  EXPECT_EQ(launch({"--place-search", "ftp://photon.example", "--web-map-page", "https://map.example/?x=1"}),
            expected);
  const QString file = QDir(data_.path()).filePath(kSettingsFileName);
  const QStringList said = log.lines();
  const QStringList wanted{
      file + ":2: unknown setting \"place search\"", file + ":3: not a \"name = value\" line",
      "map-tiles \"https://tiles.example/tile.png\" is not a usable address; it stays \"" + kPublic.mapTiles +
          "\"",
      "place-search \"ftp://photon.example\" is not a usable address; it stays \"" + kPublic.placeSearch +
          "\"",
      "web-map-page \"https://map.example/?x=1\" is not a usable address; it stays \"" + kPublic.webMapPage +
          "\""};
  // Looks for each line on its own, so neither the order nor additional log lines matter.
  for (const QString& line : wanted)
    EXPECT_TRUE(said.contains(line)) << line.toStdString() << "\n" << said.join('\n').toStdString();
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::host
