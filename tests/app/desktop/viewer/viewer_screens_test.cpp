// Renders the media viewer over a picture offscreen, light and dark, and
// saves the pictures as PNGs in the build folder (screens/).
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include "app/screens/dialog_layer_view.h"
#include "desktop/viewer/desktop_media_viewers.h"
#include "desktop/viewer/media_viewer_model.h"
#include "png_bytes.h"
#include "qt_await.h"
#include "quick_find.h"
#include "runtime/virtual_clock.h"
#include "screens/kit/window_ui_host.h"
#include "spin_until.h"
#include "support/build_paths.h"
#include "support/inked_pixels.h"
#include "ui/app_theme.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// The scene is drawn at 1200 by 800 and then scaled, so a thumbnail shows the same view as the
// full picture. The hills are ellipses centred below the lower edge: the first has its centre at y
// = 900 and a radius of 350, so its top shows at y = 550.
QByteArray landscape(int width = 1200, int height = 800) {
  QImage image(1200, 800, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, 800);
  sky.setColorAt(0, QColor(0x4F, 0x8F, 0xD8));
  sky.setColorAt(1, QColor(0xF2, 0xC9, 0x8A));
  painter.fillRect(image.rect(), sky);
  painter.setBrush(QColor(0x2E, 0x5E, 0x3A));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPointF(300, 900), 600, 350);
  painter.drawEllipse(QPointF(950, 950), 550, 380);
  painter.end();
  return velaro::testing::pngBytes(width == image.width() ? image : image.scaled(width, height));
}

class ViewerScreens : public ::testing::Test {
 protected:
  ViewerScreens() {
    // The import path and the host are installed on the engine before a test loads QML, which
    // needs both to resolve its imports and reach the window's dialogs.
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    WindowUiHost::install(engine, ui);
    // The root item follows the window's size, so the viewer is laid out over the full 1100 by
    // 720.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1100, 720);
    QDir().mkpath(velaro::testing::screensDir());
  }

  // Items 1 and 2 are pictures and item 3 is a video. The request starts at index 1, the middle
  // one, so there is an item to step to on both sides and the counter reads 2 / 3.
  MediaViewerRequest requestOfThree(MediaFileOpener openFile = {}) {
    QList<ViewerEntry> items;
    for (int n = 1; n <= 3; ++n) {
      MediaInfo media{.kind = n == 3 ? "video" : "image", .url = QStringLiteral("https://blob/%1").arg(n)};
      if (n == 1) media.thumb = landscape(60, 40);  // the others show their kind's glyph
      items.append({.message = models::Message(models::Message::Fields{
                        .id = QStringLiteral("m%1").arg(n), .at = models::timeFromMilliseconds(clock.nowMs() - 60'000),
                        .media = media}),
                    .sender = QStringLiteral("周晓雨")});
    }
    // Reply and remove are given so that their buttons appear; the favourite callbacks are left
    // out, and the picture test checks that no such button is there.
    ViewerActions actions;
    actions.reply = [](models::Message) -> QCoro::Task<void> { co_return; };
    actions.remove = [](models::Message, QPointF) -> QCoro::Task<void> { co_return; };
    MediaViewerRequest request{.entries = items, .initial = 1, .actions = actions};
    request.open = [](MediaInfo) -> QCoro::Task<QByteArray> { co_return landscape(); };
    request.openFile = std::move(openFile);
    return request;
  }

  // The window's dialog layer, in which the viewer opens.
  QQuickItem* showLayer(bool dark) { return showDialogLayer(engine, view, dark); }

  // The viewer the window shows now.
  MediaViewerModel* shownViewer() {
    // Runs the loop first so that the dialog and its items are in place. With no dialog, or more
    // than one, the answer is null, as it is when the dialog is not a media viewer.
    QCoreApplication::processEvents();
    if (ui.dialogList()->rowCount() != 1) return nullptr;
    return qobject_cast<MediaViewerModel*>(ui.dialogList()->at(0));
  }

  static QQuickItem* find(const QString& objectName, QQuickItem* from) {
    return velaro::testing::findItem(from, objectName);
  }

  // The order matters: the host takes the clock, the viewers take both, and the view takes the
  // engine. Members are destroyed in reverse, so each goes before the ones it refers to.
  VirtualClock clock;
  WindowUiHost ui{clock};
  DesktopMediaViewers viewers{ui, clock, media::SaveTargetPicker{}, nullptr};
  QQmlEngine engine;
  QQuickView view{&engine, nullptr};
};

TEST_F(ViewerScreens, APictureInTheViewer) {
  for (const bool dark : {false, true}) {
    QQuickItem* root = showLayer(dark);
    ASSERT_NE(root, nullptr);
    // The task lasts as long as the viewer is open, so it is held here while the test looks at the
    // window and is not awaited, which would block before the close below.
    velaro::testing::TaskOutcome<void> showing(viewers.showMediaViewer(requestOfThree()));
    MediaViewerModel* model = shownViewer();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(find("media-viewer", root), nullptr) << "the dialog layer shows the viewer";
    EXPECT_TRUE(find("viewer-picture", root)->isVisible());
    EXPECT_TRUE(find("viewer-previous", root)->isVisible());
    EXPECT_TRUE(find("viewer-next", root)->isVisible());
    EXPECT_FALSE(find("viewer-favorite", root)) << "no favourite button without the favourites";
    EXPECT_TRUE(find("viewer-subtitle", root)->property("text").toString().endsWith(QStringLiteral(" · 2 / 3")));
    const QImage image = view.grabWindow();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::black)) << "nothing under the viewer shows through";
    // The controls are drawn in white, not the font's glyphs.
    const std::pair<const char*, const char*> controls[] = {
        {"viewer-reply", "reply"},     {"viewer-delete", "delete"},  {"viewer-close", "clear"},
        {"viewer-previous", "back"},   {"viewer-next", "chevron"},
    };
    for (const auto& [button, drawing] : controls) {
      EXPECT_TRUE(velaro::testing::drawnGlyph(image, find(button, root), drawing, 15)) << button;
    }
    const QString file = dark ? QStringLiteral("media-viewer-dark.png") : QStringLiteral("media-viewer-light.png");
    ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir()).filePath(file)));
    model->close();
    // Closing lets the waiting task go on, and the loop is run so that it can finish before done()
    // is asked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(showing.done()) << "the viewer's task ends when it closes";
    // Takes the layer out of the view, so the dark round starts with a root of its own and not
    // with the light one.
    view.setContent(QUrl(), nullptr, nullptr);
  }
}

// The extent of the colour along the row and the column through the middle.
QSize extentOf(const QImage& shot, QColor colour) {
  // A pixel matches when its three channel differences add up to less than 24. For the colour
  // (208, 48, 160) a pixel of (200, 52, 165) differs by 8 + 4 + 5 = 17 and counts, while black
  // differs by 416 and does not.
  const auto near = [&](int x, int y) {
    const QColor pixel = shot.pixelColor(x, y);
    return std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
               std::abs(pixel.blue() - colour.blue()) < 24;
  };
  int width = 0;
  int height = 0;
  // Counts matching pixels along one row and one column, so the picture must lie across the middle
  // of the window and have a single colour. Anything drawn over it on these lines would make the
  // result smaller.
  for (int x = 0; x < shot.width(); ++x) width += near(x, shot.height() / 2) ? 1 : 0;
  for (int y = 0; y < shot.height(); ++y) height += near(shot.width() / 2, y) ? 1 : 0;
  return {width, height};
}

TEST_F(ViewerScreens, ASmallPictureShowsAtItsOwnSizeNeverBlownUp) {
  const QColor colour(0xD0, 0x30, 0xA0);
  QImage small(200, 120, QImage::Format_RGB32);
  small.fill(colour);
  QQuickItem* root = showLayer(true);
  ASSERT_NE(root, nullptr);
  MediaViewerRequest request = requestOfThree();
  // The first item is used so that there is a thumbnail before the picture. Its colours are those
  // of the landscape and not the one measured below.
  request.initial = 0;
  request.open = [bytes = velaro::testing::pngBytes(small)](MediaInfo) -> QCoro::Task<QByteArray> { co_return bytes; };
  velaro::testing::TaskOutcome<void> showing(viewers.showMediaViewer(std::move(request)));
  MediaViewerModel* model = shownViewer();
  ASSERT_NE(model, nullptr);
  // Grabbing the window earlier could catch the placeholder. The wait ends when the model has the
  // picture, and the loop then runs once more so that the items take it over.
  velaro::testing::spinUntil([&] { return model->contentState() == QStringLiteral("picture"); });
  QCoreApplication::processEvents();
  const QImage shot = view.grabWindow();
  ASSERT_TRUE(shot.save(QDir(velaro::testing::screensDir()).filePath(QStringLiteral("media-viewer-small.png"))));
  const QSize shown = extentOf(shot, colour);
  // A picture scaled to fill the 1100 by 720 window would be several times larger than 200 by 120.
  // The two pixels of slack leave room for edge pixels that do not match the colour.
  EXPECT_NEAR(shown.width(), 200, 2);
  EXPECT_NEAR(shown.height(), 120, 2);
  model->close();
  QCoreApplication::processEvents();
  view.setContent(QUrl(), nullptr, nullptr);
}

TEST_F(ViewerScreens, TheKeysStepAndCloseAndAVideoPlaysFromItsFile) {
  QTemporaryDir folder;
  // The clip lies in a subfolder because the viewer deletes the folder that holds a video's file
  // when it closes. That must not be the temporary folder itself.
  const QString clip = folder.filePath(QStringLiteral("clip/clip.mp4"));
  QDir().mkpath(QFileInfo(clip).absolutePath());
  // Creates an empty file. The test checks that the video item appears, not that a frame is
  // decoded.
  QFile(clip).open(QIODevice::WriteOnly);
  QQuickItem* root = showLayer(false);
  ASSERT_NE(root, nullptr);
  velaro::testing::TaskOutcome<void> showing(
      viewers.showMediaViewer(requestOfThree([clip](MediaInfo) -> QCoro::Task<QString> { co_return QString(clip); })));
  MediaViewerModel* model = shownViewer();
  ASSERT_NE(model, nullptr);
  view.requestActivate();
  // The viewer starts at index 1 of three, so one press reaches the video at index 2. The second
  // press has nowhere to go and must leave the index there, and the left key then returns to 1.
  QTest::keyClick(&view, Qt::Key_Right);
  EXPECT_EQ(model->index(), 2) << "the viewer has the keys as soon as it shows";
  QCoreApplication::processEvents();
  EXPECT_NE(find("viewer-video", root), nullptr);
  QTest::keyClick(&view, Qt::Key_Right);
  EXPECT_EQ(model->index(), 2);
  QTest::keyClick(&view, Qt::Key_Left);
  EXPECT_EQ(model->index(), 1);
  QTest::keyClick(&view, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_TRUE(showing.done()) << "Escape closes the viewer";
  view.setContent(QUrl(), nullptr, nullptr);
}

}  // namespace
}  // namespace velaro::app::testing
