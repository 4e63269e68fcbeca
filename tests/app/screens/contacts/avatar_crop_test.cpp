// Cropping an avatar: the square the frame covers at each pan and zoom, the
// crop off the UI thread, the own account's picture tile, and the page light
// and dark.
#include <gtest/gtest.h>

#include <qcoro/qcorosignal.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQuickView>

#include "app/screens/dialog_layer_view.h"
#include "contacts_fixture.h"
#include "runtime/virtual_clock.h"
#include "screens/contacts/avatar_crop_model.h"
#include "screens/contacts/avatar_picker_model.h"
#include "support/build_paths.h"
#include "support/qt_await.h"
#include "support/quick_find.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Encodes a PNG whose top-left quarter is orange and the rest blue, so the colour of a crop tells
// which part of the picture it came from.
QByteArray pictureBytes(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0x30, 0x80, 0xC0));
  QPainter painter(&image);
  painter.fillRect(0, 0, width / 2, height / 2, QColor(0xE0, 0x60, 0x20));
  // Painting has to end before the image is encoded.
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TEST(AvatarCropSquare, IsTheSquareTheFrameCoversInThePicturesPixels) {
  // Offsets are in shown units after zooming. At 4000 by 3000 shown as 400 by 300, one shown unit
  // is 10 picture pixels: an offset of 50 gives left 500, and the 300 frame covers 3000. At zoom 2
  // an offset of 500 gives 500 / 2 x 10 = 2500 and the side 300 / 2 x 10 = 1500. A zoom of 9
  // counts as 6: 300 / 6 x 4 = 200.
  const struct {
    const char* what;
    QSizeF picture, shown;
    double zoom, offsetX, offsetY;
    double left, top, side;
  } cases[] = {
      {"a square picture untouched", {1000, 1000}, {300, 300}, 1, 0, 0, 0, 0, 1000},
      {"4000 by 3000 untouched, centred", {4000, 3000}, {400, 300}, 1, 50, 0, 500, 0, 3000},
      {"zoomed to 2 at the top-left corner", {4000, 3000}, {400, 300}, 2, 0, 0, 0, 0, 1500},
      {"zoomed to 2 at the bottom-right corner", {4000, 3000}, {400, 300}, 2, 500, 300, 2500, 1500, 1500},
      {"no zoom below 1 or beyond 6", {1000, 1000}, {300, 300}, 0.5, 0, 0, 0, 0, 1000},
      {"no zoom beyond 6", {1200, 1200}, {300, 300}, 9, 0, 0, 0, 0, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const media::AvatarCrop crop = avatarCropSquare({}, c.picture, c.shown, 300, c.zoom, c.offsetX, c.offsetY);
    EXPECT_DOUBLE_EQ(crop.left, c.left);
    EXPECT_DOUBLE_EQ(crop.top, c.top);
    EXPECT_DOUBLE_EQ(crop.side, c.side);
  }
}

class AvatarCrop : public ::testing::Test {
 protected:
  VirtualClock clock;
  WindowUiHost ui{clock};
  // Lets queued events run first, then takes the last row, the newest dialog. Null when no dialog
  // is open or the newest is of another type, so callers assert on it before use.
  AvatarCropModel* shown() {
    QCoreApplication::processEvents();
    const int rows = ui.dialogList()->rowCount();
    return rows == 0 ? nullptr : qobject_cast<AvatarCropModel*>(ui.dialogList()->at(rows - 1));
  }
};

TEST_F(AvatarCrop, TheShorterEdgeFitsTheSquareAndANewSideCentresAgain) {
  AvatarCropModel crop(pictureBytes(400, 300), ui);
  EXPECT_FALSE(crop.failed());
  EXPECT_TRUE(crop.canFinish());
  // The side is the shorter edge less 32: 432 gives 400 here, and 332 gives 300 below. The picture
  // is scaled until its shorter edge equals that side, so 400 by 300 becomes 533.3 by 400.
  crop.layOut(432, 500);
  EXPECT_DOUBLE_EQ(crop.side(), 400);
  EXPECT_EQ(crop.shownSize(), QSizeF(400 * 400 / 300.0, 400));
  crop.layOut(332, 332);
  EXPECT_DOUBLE_EQ(crop.side(), 300);
  EXPECT_EQ(crop.shownSize(), QSizeF(400, 300));

  AvatarCropModel notAPicture(QByteArray("not a picture"), ui);
  EXPECT_TRUE(notAPicture.failed());
  EXPECT_FALSE(notAPicture.canFinish());
  EXPECT_EQ(notAPicture.failedText(), "这张图片无法使用，请换一张");
}

TEST_F(AvatarCrop, DoneClosesWithTheCroppedJpegMadeOffTheUiThread) {
  QCoro::Task<std::optional<QByteArray>> cropping = showAvatarCrop(ui, pictureBytes(1600, 1200));
  AvatarCropModel* dialog = shown();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->kind(), "avatar-crop");
  // No page is drawn in this test, so the frame gets its size by hand, and before finishCrop(),
  // which needs it to map the frame onto the picture.
  dialog->layOut(332, 332);
  // Zoomed to 2 at the top-left corner: the orange quarter.
  dialog->finishCrop(2, 0, 0);
  // The crop is still under way when finishCrop() returns, and canFinish() is false meanwhile,
  // which keeps a second one from being started.
  EXPECT_TRUE(dialog->busy());
  EXPECT_FALSE(dialog->canFinish());
  const std::optional<QByteArray> jpeg = velaro::testing::await(std::move(cropping));
  ASSERT_TRUE(jpeg.has_value());
  EXPECT_LE(jpeg->size(), media::kMaxAvatarBytes);
  const QImage avatar = QImage::fromData(*jpeg);
  EXPECT_EQ(avatar.size(), QSize(320, 320));
  const QColor centre = avatar.pixelColor(160, 160);
  // With a side of 300, one shown unit is 4 pixels, so zoom 2 covers 600 by 600, wholly inside the
  // 800 by 600 orange quarter. JPEG shifts colours a little, hence bounds: orange has red 224 and
  // blue 32, the rest of the picture red 48 and blue 192.
  EXPECT_GT(centre.red(), 180) << "the top-left quarter of the picture";
  EXPECT_LT(centre.blue(), 80);
}

// Picks one scripted picture file.
class OnePicture final : public FilePicker {
 public:
  explicit OnePicture(QByteArray bytes) : bytes_(std::move(bytes)) {}
  QCoro::Task<QList<media::PickedMedia>> pick(PickKind, bool) override {
    ++picks;
    // A local copy for the read closure to capture, so reading the file later does not depend on
    // this picker.
    const QByteArray bytes = bytes_;
    co_return QList<media::PickedMedia>{{.name = "photo.png",
                                         .mime = "image/png",
                                         .size = bytes.size(),
                                         .path = "/pictures/photo.png",
                                         .read = [bytes]() -> QCoro::Task<QByteArray> { co_return bytes; }}};
  }
  int picks = 0;

 private:
  QByteArray bytes_;
};

using OwnAvatar = ContactsTest;

TEST_F(OwnAvatar, ThePictureTilePicksCropsAndSavesThePicture) {
  VirtualClock clock;
  WindowUiHost ui(clock);
  OnePicture picker(pictureBytes(600, 600));
  MyAvatarEditor editor(state(), ui, picker);
  editor.editAvatar(account_);
  QCoreApplication::processEvents();
  auto* picking = qobject_cast<AvatarPickerModel*>(ui.dialogList()->at(0));
  ASSERT_NE(picking, nullptr);
  // The picture tile selects nothing by itself: the editor answers it by asking the file picker,
  // then opens the crop dialog on the bytes it read.
  picking->pick(pictureAvatarValue());
  QCoreApplication::processEvents();
  EXPECT_EQ(picker.picks, 1);
  // The crop dialog opens on top of the avatar picker, which stays open in row 0 to receive the
  // result.
  ASSERT_EQ(ui.dialogList()->rowCount(), 2);
  auto* crop = qobject_cast<AvatarCropModel*>(ui.dialogList()->at(1));
  ASSERT_NE(crop, nullptr);
  crop->layOut(332, 332);
  crop->finishCrop(1, 0, 0);
  // The cropped picture arrives after finishCrop() has returned, so saving has to wait for the
  // picker to report its new choice.
  velaro::testing::await(qCoro(picking, &AvatarPickerModel::pickedChanged));
  EXPECT_TRUE(picking->canSave());
  picking->save();
  ASSERT_TRUE(account_->avatarImage().has_value());
  EXPECT_EQ(QImage::fromData(*account_->avatarImage()).size(), QSize(320, 320));
}

TEST_F(AvatarCrop, ThePageIsDrawnLightAndDark) {
  QQmlEngine engine;
  engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
  // The engine has to know the host before the dialog layer is loaded, as the layer draws that
  // host's dialogs.
  WindowUiHost::install(engine, ui);
  QQuickView view(&engine, nullptr);
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.resize(900, 700);
  // QImage::save() does not create folders, so a missing one would fail the assertion on the saved
  // picture.
  QDir().mkpath(velaro::testing::screensDir());
  for (const bool dark : {false, true}) {
    QQuickItem* layer = showDialogLayer(engine, view, dark);
    ASSERT_NE(layer, nullptr);
    QCoro::Task<std::optional<QByteArray>> cropping = showAvatarCrop(ui, pictureBytes(800, 600));
    AvatarCropModel* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    QCoreApplication::processEvents();
    QQuickItem* square = velaro::testing::findItem(layer, QStringLiteral("avatar-crop-square"));
    ASSERT_NE(square, nullptr);
    // The test never calls layOut() here, so a side above 0 shows that the page itself passed its
    // size to the model.
    EXPECT_GT(dialog->side(), 0) << "the frame laid itself out";
    EXPECT_TRUE(velaro::testing::findItem(layer, QStringLiteral("avatar-crop-done"))->isEnabled());
    const QImage image = view.grabWindow();
    ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir())
                               .filePath(dark ? QStringLiteral("avatar-crop-dark.png")
                                              : QStringLiteral("avatar-crop-light.png"))));
    // Each round closes its dialog and awaits the empty answer, so no crop is left pending when
    // the layer is shown again in the other theme.
    dialog->dismiss();
    EXPECT_EQ(velaro::testing::await(std::move(cropping)), std::nullopt);
  }
}

}  // namespace
}  // namespace velaro::app::testing
