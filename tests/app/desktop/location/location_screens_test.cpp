// Renders the place dialog in the window's dialog layer offscreen, light
// and dark, saves the pictures as PNGs in the build folder (screens/), and
// drives it by its buttons and keys.
#include <gtest/gtest.h>

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "app/desktop/dialog_layer_view.h"
#include "location_parts.h"
#include "qt_await.h"
#include "quick_find.h"
#include "support/build_paths.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// LocationParts is a base and not a member, so the UI host and the dialogs exist before the engine
// and the view and outlive them.
class LocationScreens : public ::testing::Test, protected LocationParts {
 protected:
  LocationScreens() {
    // The import path and the UI host must be in place before a test loads the dialog layer with
    // this engine.
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    DesktopUiHost::install(engine, ui);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1000, 760);
    QDir().mkpath(velaro::testing::screensDir());
    // The dialogs were already built with these settings. The link expected further down shows
    // that they use the value set here.
    settings.webMapPageOrigin = QStringLiteral("https://maps.example");
  }

  QQuickItem* showLayer(bool dark) { return showDialogLayer(engine, view, dark); }

  static QQuickItem* find(const QString& objectName, QQuickItem* from) {
    return velaro::testing::findItem(from, objectName);
  }

  // Clicks the middle of the item in scene coordinates, which are also the window's, and runs the
  // events so that the effect can be checked on return. A null item fails the test but only leaves
  // this helper.
  void click(QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
    QCoreApplication::processEvents();
  }

  QQmlEngine engine;
  // Declared after the engine it uses, so it is destroyed first.
  QQuickView view{&engine, nullptr};
};

TEST_F(LocationScreens, APlaceWithItsMapNameAddressAndButtons) {
  const LocationInfo bund{.lat = 31.2304, .lng = 121.4737, .name = "外滩", .addr = "上海市黄浦区中山东一路"};
  for (const bool dark : {false, true}) {
    QQuickItem* root = showLayer(dark);
    ASSERT_NE(root, nullptr);
    // The task stays unfinished while the dialog is open, so done() tells whether it was closed.
    velaro::testing::TaskOutcome<void> showing(locations.showLocation(bund));
    QCoreApplication::processEvents();
    ASSERT_NE(find("location-dialog", root), nullptr) << "the dialog layer shows the place";
    EXPECT_EQ(find("location-map", root)->height(), 380);
    EXPECT_EQ(find("location-heading", root)->property("text").toString(), "外滩");
    EXPECT_TRUE(find("location-address", root)->isVisible());
    // Latitude comes first and both numbers are padded to six decimals, so 31.2304 reads
    // 31.230400.
    EXPECT_EQ(find("location-coordinates", root)->property("text").toString(), "31.230400, 121.473700");
    EXPECT_TRUE(find("location-opener-0", root)->isVisible());
    EXPECT_TRUE(find("location-copy", root)->isVisible());
    QTest::mouseMove(&view, QPoint(4, 4));  // no tooltip left from the pass before
    QCoreApplication::processEvents();
    const QImage image = view.grabWindow();
    ASSERT_FALSE(image.isNull());
    const QString file = dark ? QStringLiteral("location-dialog-dark.png") : QStringLiteral("location-dialog-light.png");
    ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir()).filePath(file)));
    click(find("location-close", root));
    EXPECT_TRUE(showing.done()) << "the close button closes it";
    // Empties the view so that the next pass loads its layer in the other theme from the start.
    view.setContent(QUrl(), nullptr, nullptr);
  }
}

TEST_F(LocationScreens, TheButtonsCopyAndOpenAndEscapeOrAClickOutsideClose) {
  // With neither name nor address, the heading falls back to a general word and the address line
  // is hidden.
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
    // The link keeps the short form 48.8584, unlike the copied text with its six decimals. It
    // gives the place twice, as the marker and as the centre of the map at zoom 17.
    EXPECT_EQ(launcher.opened, QStringList{"https://maps.example/?mlat=48.8584&mlon=2.2945#map=17/48.8584/2.2945"});
    EXPECT_FALSE(showing.done()) << "the buttons leave the dialog open";
    // Key presses go to the item with focus, so the window asks to be active before Escape is
    // sent.
    view.requestActivate();
    QTest::keyClick(&view, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(showing.done()) << "Escape closes it";
  }
  {
    velaro::testing::TaskOutcome<void> showing(locations.showLocation(unnamed));
    QCoreApplication::processEvents();
    // A point near the corner of the 1000 by 760 window, clear of the dialog.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(8, 8));
    QCoreApplication::processEvents();
    EXPECT_TRUE(showing.done()) << "a click outside closes it";
  }
}

}  // namespace
}  // namespace velaro::app::testing
