/*
 * Checks the text and links made from a location: clipping, coordinate forms, the browser link and
 * what a location view shows and shares. The functions work on plain values and settings, so the
 * tables compare whole strings. Opening a map goes through a launcher that records the address
 * instead of starting a browser.
 */
#include "places/location_links.h"
#include "places/location_view.h"

#include <gtest/gtest.h>

#include "support/qt_await.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

LocationInfo at(double lat, double lng) { return LocationInfo{lat, lng, 0, {}, {}}; }

// Names are cut to 100 code points and addresses to 200. An emoji is two UTF-16 units but one code
// point: 101 of them, 202 units, become 100, or 200 units. Cutting by units would keep too few
// emoji or split one.
TEST(LocationLinksTest, ClipsByCodePoints) {
  const QString emoji = QStringLiteral("\U0001F600");
  LocationInfo place{1, 2, 3, QString(150, QLatin1Char('n')), QString(200, QLatin1Char('a'))};
  LocationInfo clipped = clipLocation(place);
  EXPECT_EQ(clipped.name, QString(100, QLatin1Char('n')));
  EXPECT_EQ(clipped.addr, place.addr);
  EXPECT_EQ(clipped.accuracy, 3);

  place.name = emoji.repeated(101);
  EXPECT_EQ(clipLocation(place).name, emoji.repeated(100));
  // 199 letters and an emoji are exactly 200 code points but 201 units, so the emoji stays whole
  // and the b goes.
  place.addr = QString(199, QLatin1Char('a')) + emoji + QStringLiteral("b");
  EXPECT_EQ(clipLocation(place).addr, QString(199, QLatin1Char('a')) + emoji);
}

TEST(LocationLinksTest, TextForms) {
  LocationSettings settings;
  settings.webMapSearchOrigin = QStringLiteral("https://maps.example");
  EXPECT_EQ(coordinatesText(at(39.9, 116.4)), QStringLiteral("39.900000, 116.400000"));
  EXPECT_EQ(coordinatesText(at(-33.8688, 151.2093)), QStringLiteral("-33.868800, 151.209300"));
  EXPECT_EQ(locationFallbackUrl(at(-33.8688, 151.2093), settings),
            QStringLiteral("https://maps.example/search?query=-33.868800,151.209300"));
  EXPECT_EQ(locationFallbackUrl(at(39.9, 116.4), LocationSettings{}), QStringLiteral("39.900000, 116.400000"))
      << "without a web map the text form is the coordinates, not a dead link";
  // The shortest digits that read back as the same double, without an exponent: 1e-7 is written
  // out in full, and a whole number keeps its ".0".
  const struct {
    double value;
    const char* text;
  } decimals[] = {{20, "20.0"}, {116.3975, "116.3975"}, {-0.5, "-0.5"}, {0.1 + 0.2, "0.30000000000000004"}, {1e-7, "0.0000001"}};
  for (const auto& d : decimals) EXPECT_EQ(shortestDecimal(d.value), QString::fromLatin1(d.text));
}

class RecordingLauncher final : public UrlLauncher {
 public:
  QCoro::Task<bool> openExternal(QUrl url) override {
    // Recorded before the answer is given, so a refused address counts as opened too.
    opened.push_back(url);
    co_return answer;
  }
  QList<QUrl> opened;
  bool answer = true;
};

TEST(LocationLinksTest, TheBrowserIsTheOneMapOpener) {
  LocationSettings settings;
  settings.webMapPageOrigin = QStringLiteral("https://www.osm.example");
  RecordingLauncher launcher;
  const QList<MapOpener> openers = mapOpeners(at(20, 116.3975), settings, launcher);
  ASSERT_EQ(openers.size(), 1);
  EXPECT_EQ(openers.front().label, QStringLiteral("在浏览器中打开"));
  EXPECT_TRUE(await(openers.front().open()));
  EXPECT_EQ(launcher.opened,
            QList<QUrl>{QUrl(QStringLiteral("https://www.osm.example/?mlat=20.0&mlon=116.3975#map=17/20.0/116.3975"))});

  launcher.answer = false;
  EXPECT_FALSE(await(openers.front().open()));
  // Without a page origin the opener is still offered but reports failure without reaching the
  // launcher. The count stays at 2, from the accepted and the refused call above.
  EXPECT_FALSE(await(mapOpeners(at(1, 2), LocationSettings{}, launcher).front().open()));
  EXPECT_EQ(launcher.opened.size(), 2);
}

TEST(LocationViewTest, WhatAViewShowsAndShares) {
  LocationSettings settings;
  settings.webMapSearchOrigin = QStringLiteral("https://maps.example");
  // A missing name gives the general title, and an accuracy of 0 is left out while 25.6 is rounded
  // to 26. The shared text puts name, address and link on lines of their own and skips the empty
  // ones, leaving no blank line.
  const struct {
    const char* what;
    LocationInfo location;
    QString title, details, shared;
  } cases[] = {
      {"neither name nor address", LocationInfo{-33.8688, 151.2093, 0, {}, {}}, "位置",
       "-33.868800, 151.209300", "https://maps.example/search?query=-33.868800,151.209300"},
      {"both, with an accuracy", LocationInfo{39.9, 116.4, 25.6, "故宫", "景山前街 4 号"}, "故宫",
       "39.900000, 116.400000 · 精确到 26 米",
       "故宫\n景山前街 4 号\nhttps://maps.example/search?query=39.900000,116.400000"},
      {"an address only", LocationInfo{0, 0.5, 0, {}, "Main Street 5"}, "位置", "0.000000, 0.500000",
       "Main Street 5\nhttps://maps.example/search?query=0.000000,0.500000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(locationTitle(c.location), c.title) << c.what;
    EXPECT_EQ(locationDetailsLine(c.location), c.details) << c.what;
    EXPECT_EQ(locationShareText(c.location, settings), c.shared) << c.what;
  }
}

}  // namespace
}  // namespace velaro::app
