// The map item in a window on virtual time: where it opens, how its
// controller and the user move it, and what a map without input ignores.
#include <gtest/gtest.h>

#include <QPointer>
#include <QQmlComponent>
#include <QPainter>
#include <QQuickView>
#include <QTest>

#include "map_fixture.h"
#include "screens/location/location_map_item.h"
#include "support/build_paths.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Builds the map item from a line of QML, puts it in a real view and moves it by mouse, wheel and
// controller, while animations run on a virtual clock that the tests advance by hand. Where the
// map comes to rest is collected in one list, so a test can count the rests and see where they
// were. Tiles come from the fixture's own server. They arrive in real time, so tests wait for them
// apart from the clock.
class LocationMapTest : public ::testing::Test {
 protected:
  LocationMapTest() {
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    maps.install(engine);
  }

  // A 400 × 300 map on the Bund, with the given extra properties, in the view.
  LocationMapItem* show(const QString& properties) {
    LocationMapItem* map = make(properties);
    if (!map) return nullptr;
    view.setContent(QUrl(), nullptr, map);
    view.show();
    QCoreApplication::processEvents();
    // Connected after the view is shown and its events have run, so the list starts with the moves
    // a test makes and not with the opening.
    QObject::connect(map, &LocationMapItem::idle, [this](double lat, double lng) { idles << GeoPoint{lat, lng}; });
    return map;
  }

  // Such a map in no window.
  LocationMapItem* make(const QString& properties) {
    // The item is created without a parent. The caller has to own it or hand it to the view, as
    // show does.
    QQmlComponent component(&engine);
    component.setData(("import QtQuick\nimport Sorvani.App\nLocationMap { width: 400; height: 300; "
                       "latitude: 31.2304; longitude: 121.4737; meters: 800; " +
                       properties + " }\n")
                          .toUtf8(),
                      QUrl());
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    auto* map = qobject_cast<LocationMapItem*>(component.create());
    EXPECT_NE(map, nullptr) << component.errorString().toStdString();
    return map;
  }

  // The map's own paint into a picture of its size, as the scene graph has it do.
  static QImage painted(LocationMapItem& map) {
    QImage picture(map.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    map.paint(&painter);
    return picture;
  }

  void drag(QPoint from, QPoint to) {
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    // Ten moves, 16 ms apart on the virtual clock, give the map a path with a speed instead of one
    // jump. From (200, 150) to (100, 200) the first lands on (190, 155) and the last exactly on
    // the end.
    for (int step = 1; step <= 10; ++step) {
      clock.advance(16);
      QTest::mouseMove(&view, from + (to - from) * step / 10);
    }
    clock.advance(300);  // held still: no fling
    QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
  }

  void wheel(QPoint at, int notches) {
    // Qt counts 120 units of angle for one notch, so two notches send 240. The pixel delta stays
    // empty, and the event goes straight to the view, as from a plain mouse wheel.
    QWheelEvent event(at, view.mapToGlobal(at), {}, QPoint(0, 120 * notches), Qt::NoButton, {}, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(&view, &event);
  }

  // The order matters: the map fixture takes the clock, and the view takes the engine. Destruction
  // runs backwards, so the view goes before its engine, and the engine before the maps installed
  // in it.
  VirtualClock clock;
  MapFixture maps{clock};
  QQmlEngine engine;
  QQuickView view{&engine, nullptr};
  QList<GeoPoint> idles;
};

TEST_F(LocationMapTest, OpensOnItsPointAndSpanAndTheUserMovesIt) {
  LocationMapItem* map = show(QStringLiteral("interactive: true"));
  ASSERT_NE(map, nullptr);
  EXPECT_DOUBLE_EQ(map->zoom(), zoomFor(800, 31.2304));
  EXPECT_DOUBLE_EQ(map->centreLatitude(), 31.2304);
  // Centres are compared in world pixels at the current zoom, where a drag has the same length as
  // on the screen. The content follows the pointer, so the centre goes the other way: a drag by
  // (-100, +50) moves it by (+100, -50), give or take a pixel.
  const QPointF before = worldPixelOf({map->centreLatitude(), map->centreLongitude()}, map->zoom());
  drag({200, 150}, {100, 200});
  const QPointF after = worldPixelOf({map->centreLatitude(), map->centreLongitude()}, map->zoom());
  EXPECT_NEAR(after.x() - before.x(), 100, 1);
  EXPECT_NEAR(after.y() - before.y(), -50, 1);
  EXPECT_EQ(idles.size(), 1) << "the drag came to rest";
  wheel({200, 150}, 1);
  // The wheel's zoom needs time on the clock; one notch ends exactly one level higher, and that
  // makes the second rest.
  clock.advance(300);
  EXPECT_NEAR(map->zoom(), zoomFor(800, 31.2304) + 1, 1e-9);
  EXPECT_EQ(idles.size(), 2);
  map->setLatitude(10);
  EXPECT_NE(map->centreLatitude(), 10) << "a new point does not move a map the user may move";
}

// The same drag as above and a wheel of two notches must change neither centre nor zoom, nor
// report a rest. The map still follows its latitude property, which the interactive map ignores
// once it is open.
TEST_F(LocationMapTest, AMapWithoutInputIgnoresTheUser) {
  LocationMapItem* map = show(QStringLiteral("interactive: false; fixedZoom: 15"));
  ASSERT_NE(map, nullptr);
  EXPECT_DOUBLE_EQ(map->zoom(), 15) << "the fixed zoom wins over the span";
  drag({200, 150}, {100, 200});
  wheel({200, 150}, 2);
  clock.advance(300);
  EXPECT_DOUBLE_EQ(map->centreLatitude(), 31.2304);
  EXPECT_DOUBLE_EQ(map->zoom(), 15);
  EXPECT_TRUE(idles.isEmpty());
  map->setLatitude(39.9087);
  EXPECT_DOUBLE_EQ(map->centreLatitude(), 39.9087) << "it shows the point it is given";
}

TEST_F(LocationMapTest, TheControllerMovesTheMapItIsAttachedTo) {
  LocationMapController controller;
  controller.moveTo(1, 2, 800.0);  // attached to nothing: ignored
  LocationMapItem* map = show(QStringLiteral("interactive: true"));
  ASSERT_NE(map, nullptr);
  map->setController(&controller);
  EXPECT_EQ(controller.attached(), map);
  // The point (200, 150) is the middle of the 400 × 300 map. The zoom must differ from the opening
  // one before the controller moves the map, or a move that wrongly reset it would go unnoticed.
  map->motion().zoomAt({200, 150}, -2);
  clock.advance(300);
  const double chosen = map->zoom();
  controller.moveTo(39.9087, 116.3975);
  EXPECT_DOUBLE_EQ(map->zoom(), chosen) << "without a span the zoom stays";
  EXPECT_DOUBLE_EQ(map->centreLatitude(), 39.9087);
  controller.moveTo(39.9087, 116.3975, 800.0);
  // The span is turned into a zoom at the latitude moved to, not at the one the map opened on.
  EXPECT_DOUBLE_EQ(map->zoom(), zoomFor(800, 39.9087));
  // The first entry is the rest after the zoom and is skipped. Each of the two moves adds one,
  // with no time passing on the clock in between.
  EXPECT_EQ(idles.mid(1), (QList<GeoPoint>{{39.9087, 116.3975}, {39.9087, 116.3975}})) << "moves rest at once";

  LocationMapController other;
  map->setController(&other);
  EXPECT_EQ(controller.attached(), nullptr) << "a map with another controller lets the old one go";
  EXPECT_EQ(other.attached(), map);
  // The guarded pointer turns null if the view has already deleted the map, and deleting null does
  // nothing. Either way the map is gone when the controller is asked.
  QPointer<LocationMapItem> gone(map);
  view.setContent(QUrl(), nullptr, nullptr);
  delete gone.data();
  EXPECT_EQ(other.attached(), nullptr);
  other.moveTo(1, 2);  // the map is gone: nothing happens
}

TEST_F(LocationMapTest, DrawsTheTilesOfTheServerAndEmptyOnesWithoutIt) {
  LocationMapItem* map = show(QStringLiteral("interactive: true; pin: true"));
  ASSERT_NE(map, nullptr);
  maps.waitForTiles();
  EXPECT_FALSE(maps.server.requests.isEmpty());
  EXPECT_EQ(maps.server.requests[0].header("user-agent"), "SorvaniChat/2.12.21 (chat.sorvani.desktop)");
  const QImage drawn = view.grabWindow();
  // The generated tiles are pale colours under a grid, the empty tile grey.
  const QColor middle = drawn.pixelColor(150, 40);
  // The empty tile's colour is a grey with a saturation of about 7 of 255 (239 - 232 = 7, over
  // 239), so a limit of 20 tells it from a coloured tile.
  EXPECT_GT(middle.saturation(), 20) << "a tile is drawn";

  maps.settings.tileUrlTemplate.clear();
  const qsizetype asked = maps.server.requests.size();
  // Goes to a distant point at another zoom, so that tiles already loaded cannot fill the picture.
  // The count taken just before then shows whether the jump asked for more.
  map->motion().jumpTo({-33.8688, 151.2093}, 12);
  QCoreApplication::processEvents();
  const QImage empty = view.grabWindow();
  EXPECT_EQ(maps.server.requests.size(), asked) << "no template: nothing is asked";
  EXPECT_EQ(empty.pixelColor(150, 40), QColor(0xE8, 0xEC, 0xEF)) << "the empty tile";
}

// Qt Quick paints the map on its render thread: the paint draws only what
// the GUI thread gathered, and a tile that arrives is gathered and drawn
// without anything else moving the map.
TEST_F(LocationMapTest, PaintFetchesNothingAndAnArrivingTileIsDrawn) {
  // This map is in no window, so no frame ever gathers tiles for it, and painting it directly
  // shows what paint does by itself.
  std::unique_ptr<LocationMapItem> alone(make(QStringLiteral("interactive: false; fixedZoom: 15")));
  ASSERT_NE(alone, nullptr);
  const QImage empty = painted(*alone);
  EXPECT_EQ(empty.pixelColor(150, 40), QColor(0xE8, 0xEC, 0xEF)) << "nothing gathered: the empty tile";
  EXPECT_EQ(maps.tiles.inFlight(), 0) << "the paint asked for no tile";
  EXPECT_TRUE(maps.server.requests.isEmpty());

  LocationMapItem* map = show(QStringLiteral("interactive: false; fixedZoom: 15"));
  ASSERT_NE(map, nullptr);
  // Paints again and again until the pixel is coloured. Nothing here moves the map or the clock,
  // so the colour can come only from a tile that arrived and was gathered.
  velaro::testing::spinUntil([&] { return painted(*map).pixelColor(150, 40).saturation() > 20; });
  EXPECT_FALSE(maps.server.requests.isEmpty()) << "the frame before the paint asked for the tiles";
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
