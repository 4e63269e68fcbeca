// Renders the place dialog in the window's dialog layer and a location
// bubble offscreen, light and dark, with tiles from a test tile server, saves
// the pictures as PNGs in the build folder (screens/), and drives the dialog
// by its buttons and keys.
#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QWheelEvent>

#include "app/screens/dialog_layer_view.h"
#include "location_parts.h"
#include "map_fixture.h"
#include "qt_await.h"
#include "quick_find.h"
#include "screens/location/location_map_item.h"
#include "support/build_paths.h"
#include "ui/app_theme.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Loads the real QML into a view, opens places and pickers in its dialog layer, and works them by
// clicks, keys and wheel on items found by their object names. The light and dark looks run as
// passes of one test: each builds its content anew, waits for the tiles, saves a picture, checks
// that the task has ended where a dialog was open, and empties the view for the next pass.
// Animations run on the virtual clock, while tiles and events need real waiting.
class LocationScreens : public ::testing::Test, protected LocationParts {
 protected:
  LocationScreens() {
    // The import path, the UI host and the maps are put into the engine before a test loads any
    // QML, which looks them up there.
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    WindowUiHost::install(engine, ui);
    maps.install(engine);
    // The root item takes the size of the view, so a test gets a phone's layout just by resizing
    // the view before it shows the layer.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1000, 760);
    QDir().mkpath(velaro::testing::screensDir());
    // The shared parts leave the web map unset, and then the browser button would only show a
    // failure message.
    settings.webMapPageOrigin = QStringLiteral("https://maps.example");
  }

  QQuickItem* showLayer(bool dark) { return showDialogLayer(engine, view, dark); }

  static QQuickItem* find(const QString& objectName, QQuickItem* from) {
    return velaro::testing::findItem(from, objectName);
  }

  // Clicks the middle of the item, mapped to the scene since the item may lie deep in a layout. A
  // missing item fails the test but returns only from here, so the caller's next lines still run.
  void click(QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
    QCoreApplication::processEvents();
  }

  // Layouts place their items in the frame: one is drawn before they are measured.
  void drawFrame() { view.grabWindow(); }

  void save(const QString& file) {
    const QImage image = view.grabWindow();
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir()).filePath(file)));
  }

  // The base class holds the clock and the UI host and is built before these members, so both
  // outlive the engine they are used in. The view comes last, so that it is destroyed before its
  // engine.
  MapFixture maps{clock};
  QQmlEngine engine;
  QQuickView view{&engine, nullptr};
};

TEST_F(LocationScreens, APlaceWithItsMapNameAddressAndButtons) {
  const LocationInfo bund{.lat = 31.2304, .lng = 121.4737, .name = "外滩", .addr = "上海市黄浦区中山东一路"};
  for (const bool dark : {false, true}) {
    QQuickItem* root = showLayer(dark);
    ASSERT_NE(root, nullptr);
    velaro::testing::TaskOutcome<void> showing(locations.showLocation(bund));
    // The dialog's items are looked up right after this, so the layer must first have had its
    // chance to create them.
    QCoreApplication::processEvents();
    ASSERT_NE(find("location-dialog", root), nullptr) << "the dialog layer shows the place";
    EXPECT_EQ(find("location-map", root)->height(), 380);
    EXPECT_EQ(find("location-heading", root)->property("text").toString(), "外滩");
    EXPECT_TRUE(find("location-address", root)->isVisible());
    EXPECT_EQ(find("location-coordinates", root)->property("text").toString(), "31.230400, 121.473700");
    EXPECT_TRUE(find("location-opener-0", root)->isVisible());
    EXPECT_TRUE(find("location-copy", root)->isVisible());
    QTest::mouseMove(&view, QPoint(4, 4));  // no tooltip left from the pass before
    // Tiles arrive from the test server in real time; a picture taken earlier could show empty
    // tiles.
    maps.waitForTiles();
    save(dark ? QStringLiteral("location-dialog-dark.png") : QStringLiteral("location-dialog-light.png"));
    click(find("location-close", root));
    EXPECT_TRUE(showing.done()) << "the close button closes it";
    // Empties the view before the next pass builds its layer in the other look.
    view.setContent(QUrl(), nullptr, nullptr);
  }
}

// One layer serves both ways of closing. Each block has its own task, which must end before the
// next dialog opens.
TEST_F(LocationScreens, TheButtonsCopyAndOpenAndEscapeOrAClickOutsideClose) {
  // With neither name nor address the heading falls back to the general word, and the copy button
  // gives the coordinates alone, 48.8584 as 48.858400.
  const LocationInfo unnamed{.lat = 48.8584, .lng = 2.2945};
  QQuickItem* root = showLayer(false);
  ASSERT_NE(root, nullptr);
  {
    velaro::testing::TaskOutcome<void> showing(locations.showLocation(unnamed));
    QCoreApplication::processEvents();
    EXPECT_EQ(find("location-heading", root)->property("text").toString(), "位置");
    EXPECT_FALSE(find("location-address", root)->isVisible()) << "no address, no line";
    click(find("location-copy", root));
    EXPECT_EQ(clipboard.contents, "48.858400, 2.294500");
    click(find("location-opener-0", root));
    EXPECT_EQ(launcher.opened, QStringList{"https://maps.example/?mlat=48.8584&mlon=2.2945#map=17/48.8584/2.2945"});
    EXPECT_FALSE(showing.done()) << "the buttons leave the dialog open";
    // Key presses go to the item with the focus, which needs an active window.
    view.requestActivate();
    QTest::keyClick(&view, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(showing.done()) << "Escape closes it";
  }
  {
    velaro::testing::TaskOutcome<void> showing(locations.showLocation(unnamed));
    QCoreApplication::processEvents();
    // A point near the window's corner, over the barrier and not over the dialog.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(8, 8));
    QCoreApplication::processEvents();
    EXPECT_TRUE(showing.done()) << "a click outside closes it";
  }
}

// Three bubbles cover the layouts: name and address, address alone, and neither. This test loads
// its own QML without the dialog layer, so it sets the dark look itself.
TEST_F(LocationScreens, BubblesWithTheirMapThumbnails) {
  const char* const kBubbles = R"(
import QtQuick
import Sorvani.App
Rectangle {
    color: AppTheme.dark ? "#17212B" : "#F0F2F5"
    Column {
        x: 24; y: 24; spacing: 16
        Repeater {
            model: [
                { name: "外滩", address: "上海市黄浦区中山东一路", lat: 31.2304, lng: 121.4737, out: false },
                { name: "", address: "Pariser Platz, 10117 Berlin", lat: 52.5163, lng: 13.3777, out: true },
                { name: "", address: "", lat: -33.8568, lng: 151.2153, out: false }
            ]
            delegate: Rectangle {
                required property var modelData
                objectName: "bubble-" + index
                required property int index
                width: content.width + 20; height: content.height + 20; radius: 12
                color: modelData.out ? AppTheme.primary : AppTheme.surface
                LocationBubble {
                    id: content
                    x: 10; y: 10
                    latitude: modelData.lat; longitude: modelData.lng
                    name: modelData.name; address: modelData.address
                    color: modelData.out ? AppTheme.onPrimary : AppTheme.onSurface
                }
            }
        }
    }
}
)";
  view.resize(320, 720);
  for (const bool dark : {false, true}) {
    AppTheme::of(engine).setDark(dark);
    QQmlComponent component(&engine);
    component.setData(kBubbles, QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    auto* root = qobject_cast<QQuickItem*>(component.create());
    ASSERT_NE(root, nullptr);
    view.setContent(QUrl(), nullptr, root);
    view.show();
    QCoreApplication::processEvents();
    maps.waitForTiles();
    EXPECT_EQ(find("location-thumb", root)->size(), QSizeF(240, 140));
    // Without a name the address starts 6 px below the map; with neither,
    // the thumbnail stands alone.
    EXPECT_EQ(find("bubble-1", root)->height(), 140 + 6 + find("location-bubble-address", find("bubble-1", root))->height() + 20);
    // The frame adds 10 px on each side of its content, so the thumbnail of 140 px alone makes a
    // bubble 160 px high.
    EXPECT_EQ(find("bubble-2", root)->height(), 140 + 20);
    save(dark ? QStringLiteral("location-bubbles-dark.png") : QStringLiteral("location-bubbles-light.png"));
    // Taken out of the view first and deleted after; the guarded pointer keeps this to one
    // deletion should the view have deleted the root itself.
    QPointer<QQuickItem> shown(root);
    view.setContent(QUrl(), nullptr, nullptr);
    delete shown.data();
  }
}

// Four passes: light and dark, each with and without a position. The places are the same in all of
// them, yet without a position no nearby row appears.
TEST_F(LocationScreens, ThePickerWithAPositionAndWithout) {
  places.around = {Place{"故宫博物院", "北京市东城区景山前街 4 号", 39.9163, 116.3972},
                   Place{"", "东华门大街", 39.914, 116.401}, Place{"天安门广场", "", 39.9055, 116.3976}};
  for (const bool dark : {false, true}) {
    for (const bool located : {true, false}) {
      // Set before the picker opens, since it asks for the position while opening. An empty fix
      // makes the source fail, and that brings up the bar.
      source.fix = located ? std::optional(LocationFix{39.9087, 116.3975, 25, false}) : std::nullopt;
      QQuickItem* root = showLayer(dark);
      ASSERT_NE(root, nullptr);
      velaro::testing::TaskOutcome<std::optional<LocationInfo>> picking(locations.pickLocation());
      for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
      drawFrame();
      ASSERT_NE(find("location-picker", root), nullptr) << "the dialog layer shows the picker";
      EXPECT_EQ(find("dialog-surface", root)->size(), QSizeF(480, 680));
      // The map takes 42 % of the dialog's height: 680 × 0.42 = 285.6, so the tolerance of 1
      // leaves room for a layout in whole pixels.
      EXPECT_NEAR(find("picker-map-area", root)->height(), 680 * 0.42, 1);
      EXPECT_EQ(find("picker-bar", root)->isVisible(), !located);
      auto* map = qobject_cast<LocationMapItem*>(find("picker-map", root));
      ASSERT_NE(map, nullptr);
      if (located) {
        EXPECT_NEAR(map->centreLatitude(), 39.9087, 1e-6) << "the map opened on the fix";
      }
      QTest::mouseMove(&view, QPoint(4, 4));
      maps.waitForTiles();
      save(QStringLiteral("location-picker-%1-%2.png")
               .arg(located ? QStringLiteral("located") : QStringLiteral("unavailable"),
                    dark ? QStringLiteral("dark") : QStringLiteral("light")));
      // The list's rows are made with the frame the picture took.
      EXPECT_EQ(find("picker-nearby-2", root) != nullptr, located);
      // Each pass ends its picker in the way that suits it: with a position by sending the first
      // row, without one by the close button. The second must finish the task with an empty
      // answer.
      if (located) {
        click(find("picker-first-row", root));
        for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
        ASSERT_TRUE(picking.done()) << "the first row sends the current position";
        EXPECT_EQ(picking.take(), (LocationInfo{39.9087, 116.3975, 25, {}, {}}));
      } else {
        click(find("picker-close", root));
        ASSERT_TRUE(picking.done());
        EXPECT_FALSE(picking.take()) << "closed without a place";
      }
      view.setContent(QUrl(), nullptr, nullptr);
    }
  }
}

// The picker's wait, without its answer.
QCoro::Task<void> picked(WindowLocations& locations) { co_await locations.pickLocation(); }

// What lies under a place dialog loses the hover as the dialog opens, so
// no tooltip of it stays drawn over the dialog; it has it again once the
// dialog closes.
TEST_F(LocationScreens, ThePlaceDialogsTakeTheHoverFromWhatLiesUnderThem) {
  // The layer is built with an extra item beneath the dialogs that tells whether it is hovered.
  QQuickItem* root = showDialogLayer(engine, view, false, kHoverTracker);
  ASSERT_NE(root, nullptr);
  view.requestActivate();
  QQuickItem* under = find("under", root);
  ASSERT_NE(under, nullptr);
  const LocationInfo bund{.lat = 31.2304, .lng = 121.4737, .name = "外滩"};
  // The two calls return different tasks, so the picker's goes through picked, which drops the
  // answer. That gives both the same type in the table.
  const struct {
    const char* what;
    std::function<QCoro::Task<void>()> open;
  } dialogs[] = {
      {"the place", [&] { return locations.showLocation(bund); }},
      {"the picker", [&] { return picked(locations); }},
  };
  // Beside the dialogs, over their barrier.
  const QPoint beside(10, 10);
  for (const auto& [what, open] : dialogs) {
    SCOPED_TRACE(what);
    // In the second pass this also proves that the hover came back after the first dialog closed.
    ASSERT_TRUE(hoveredAt(view, *under, beside));
    velaro::testing::TaskOutcome<void> showing(open());
    QCoreApplication::processEvents();
    // One pixel further than before, so that the pointer really moves and the hover is worked out
    // again with the dialog open.
    EXPECT_FALSE(hoveredAt(view, *under, beside + QPoint(1, 1)));
    QTest::keyClick(&view, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_TRUE(showing.done()) << "Escape closes it";
  }
  view.setContent(QUrl(), nullptr, nullptr);
}

// The phone's place page at 390 x 844: the map takes what the details leave;
// "回到这个位置" brings back the first span after a zoom, "我的位置" keeps
// the zoom the user chose.
TEST_F(LocationScreens, ThePhonesPlacePageAndItsRoundButtons) {
  view.resize(390, 844);
  // A fix close to the place but not on it, so that the two round buttons lead to centres the test
  // can tell apart. It must be there before the page opens, or the button for the device's
  // position has nothing to show.
  source.fix = LocationFix{31.2330, 121.4700, 40, false};
  const LocationInfo bund{.lat = 31.2304, .lng = 121.4737, .accuracy = 0, .name = "外滩", .addr = "上海市黄浦区中山东一路"};
  for (const bool dark : {false, true}) {
    QQuickItem* root = showLayer(dark);
    ASSERT_NE(root, nullptr);
    velaro::testing::TaskOutcome<void> showing(phone.showLocation(bund));
    for (int round = 0; round < 10; ++round) QCoreApplication::processEvents();
    ASSERT_NE(find("mobile-location", root), nullptr) << "the dialog layer shows the page";
    EXPECT_EQ(find("mobile-bar-title", root)->property("text").toString(), "外滩");
    EXPECT_TRUE(find("location-page-me", root)->isVisible()) << "the device knew where it is";
    auto* map = qobject_cast<LocationMapItem*>(find("location-page-map", root));
    ASSERT_NE(map, nullptr);
    QTest::mouseMove(&view, QPoint(4, 4));
    maps.waitForTiles();
    save(dark ? QStringLiteral("mobile-location-dark.png") : QStringLiteral("mobile-location-light.png"));

    // Read before the wheel turns; the place button must bring back exactly this zoom at the end.
    const double firstZoom = map->zoom();
    QTest::mouseMove(&view, map->mapToScene({map->width() / 2, map->height() / 2}).toPoint());
    // Four notches towards the user, 4 × -120 = -480, over the middle of the map. The event is
    // built by hand because it needs both the position in the scene and the one on the screen.
    QWheelEvent out(map->mapToScene({map->width() / 2, map->height() / 2}),
                    map->mapToGlobal({map->width() / 2, map->height() / 2}), {}, {0, -480}, Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &out);
    // Two seconds on the virtual clock are meant to outlast the zoom, so that the value read next
    // is a final one; the moves below wait in the same way.
    clock.advance(2'000);
    QCoreApplication::processEvents();
    const double zoomedOut = map->zoom();
    // Without a clear change of zoom the two checks below could not tell keeping the zoom from
    // resetting it.
    ASSERT_LT(zoomedOut, firstZoom - 0.5) << "the wheel zoomed out";
    // The order of the two buttons matters: this one is checked while the user's zoom is still in
    // force, and the place button then undoes it.
    click(find("location-page-me", root));
    clock.advance(2'000);
    QCoreApplication::processEvents();
    EXPECT_NEAR(map->centreLatitude(), 31.2330, 1e-6);
    EXPECT_NEAR(map->zoom(), zoomedOut, 1e-6) << "my position at the zoom chosen";
    click(find("location-page-place", root));
    clock.advance(2'000);
    QCoreApplication::processEvents();
    EXPECT_NEAR(map->centreLatitude(), 31.2304, 1e-6);
    EXPECT_NEAR(map->zoom(), firstZoom, 1e-6) << "the place at the first span";

    click(find("location-page-open", root));
    ASSERT_TRUE(find("location-page-sheet", root)->isVisible());
    save(dark ? QStringLiteral("mobile-location-sheet-dark.png") : QStringLiteral("mobile-location-sheet-light.png"));
    // The sheet's row with index 1 copies the coordinates alone, although this place has a name
    // and an address, and closes the sheet.
    click(find("location-page-sheet-1", root));
    EXPECT_EQ(clipboard.contents, "31.230400, 121.473700");
    EXPECT_FALSE(find("location-page-sheet", root)->isVisible());
    click(find("mobile-back", root));
    EXPECT_TRUE(showing.done()) << "the back button closes it";
    view.setContent(QUrl(), nullptr, nullptr);
  }
}

// The same picker parts in the phone's page, which covers the whole window where the desktop
// dialog keeps to 480 × 680.
TEST_F(LocationScreens, ThePhonesPickerFillsTheWindow) {
  view.resize(390, 844);
  places.around = {Place{"故宫博物院", "北京市东城区景山前街 4 号", 39.9163, 116.3972},
                   Place{"天安门广场", "", 39.9055, 116.3976}};
  source.fix = LocationFix{39.9087, 116.3975, 25, false};
  for (const bool dark : {false, true}) {
    QQuickItem* root = showLayer(dark);
    ASSERT_NE(root, nullptr);
    velaro::testing::TaskOutcome<std::optional<LocationInfo>> picking(phone.pickLocation());
    for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
    drawFrame();
    QQuickItem* page = find("mobile-location-picker", root);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->size(), QSizeF(390, 844));
    // The map keeps the desktop's share of the height: 844 × 0.42 = 354.48.
    EXPECT_NEAR(find("picker-map-area", root)->height(), 844 * 0.42, 1);
    QTest::mouseMove(&view, QPoint(4, 4));
    maps.waitForTiles();
    save(dark ? QStringLiteral("mobile-location-picker-dark.png") : QStringLiteral("mobile-location-picker-light.png"));
    click(find("picker-nearby-0", root));
    // Stops the test if nothing was sent; the answer below is taken and read without a further
    // check.
    ASSERT_TRUE(picking.done());
    EXPECT_EQ(picking.take()->name, "故宫博物院");
    view.setContent(QUrl(), nullptr, nullptr);
  }
}

}  // namespace
}  // namespace velaro::app::testing
