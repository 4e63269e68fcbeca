/*
 * Measures a picture, fits it to the crop square and turns the view's pan and zoom into a square
 * in picture pixels, which a worker thread crops. layOut has to give a positive side before
 * finishCrop does anything. Success closes the dialog with the JPEG; failure leaves it open for
 * another try.
 */
#include "screens/contacts/avatar_crop_model.h"

#include <qcoro/qcorofuture.h>

#include <QBuffer>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

constexpr double kMaxZoom = 6;

// Decodes the whole picture, because the rotation is applied to the image that read returns: a
// 4000x3000 photo stored with a quarter turn counts as 3000x4000.
std::optional<QSizeF> uprightPictureSize(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QImage frame = reader.read();
  if (frame.isNull()) return std::nullopt;
  return QSizeF(frame.size());
}

}  // namespace

// One factor serves both axes, as the picture is scaled evenly. A 3000x2000 picture shown at
// 450x300 in a 300 square, zoom 2, offset (90, 30), gives left 300, top 100, side 1000.
media::AvatarCrop avatarCropSquare(QByteArray bytes, QSizeF pictureSize, QSizeF shownSize, double squareSide,
                                  double zoom, double offsetX, double offsetY) {
  const double scale = std::clamp(zoom, 1.0, kMaxZoom);
  const double pixelsPerPoint = pictureSize.width() / shownSize.width();
  return {.bytes = std::move(bytes),
          .left = offsetX / scale * pixelsPerPoint,
          .top = offsetY / scale * pixelsPerPoint,
          .side = squareSide / scale * pixelsPerPoint};
}

// The size is read from bytes_, which is declared and so filled first; the parameter is already
// moved from.
AvatarCropModel::AvatarCropModel(QByteArray bytes, UiHost& ui, QObject* parent)
    : DialogModel(parent), bytes_(std::move(bytes)), ui_(ui), pictureSize_(uprightPictureSize(bytes_)) {}

QString AvatarCropModel::title() { return t(QStringLiteral("裁剪头像")); }
QString AvatarCropModel::doneLabel() { return t(QStringLiteral("完成")); }
QString AvatarCropModel::failedText() { return t(QStringLiteral("这张图片无法使用，请换一张")); }

void AvatarCropModel::layOut(double width, double height) {
  // Room of 332x500 gives a side of 300; room under 32 gives 0.
  const double side = std::max(0.0, std::min(width, height) - 32);
  if (!pictureSize_ || side == side_) return;
  side_ = side;
  const double cover = side / std::min(pictureSize_->width(), pictureSize_->height());
  shownSize_ = *pictureSize_ * cover;
  emit layoutChanged();
}

void AvatarCropModel::finishCrop(double zoom, double offsetX, double offsetY) {
  if (!canFinish() || side_ <= 0) return;
  startDetached(crop(avatarCropSquare(bytes_, *pictureSize_, shownSize_, side_, zoom, offsetX, offsetY)),
                QStringLiteral("avatar crop"));
}

void AvatarCropModel::setBusy(bool busy) {
  busy_ = busy;
  emit busyChanged();
}

QCoro::Task<void> AvatarCropModel::crop(media::AvatarCrop square) {
  QPointer<AvatarCropModel> self(this);
  setBusy(true);
  std::optional<QByteArray> jpeg;
  try {
    // The worker has its own copy of the bytes and the square.
    QFuture<QByteArray> cropping = QtConcurrent::run([square] { return media::cropAvatarJpeg(square); });
    jpeg = co_await std::move(cropping);
  } catch (...) {
    jpeg.reset();
  }
  // The dialog may have been destroyed or closed during the crop, so self is tested before any
  // member is used.
  if (!self || !isOpen()) co_return;
  if (jpeg) {
    finish(*jpeg);
    co_return;
  }
  setBusy(false);
  ui_.showSnack(failedText(), kSnackDefaultMs);
}

QCoro::Task<std::optional<QByteArray>> showAvatarCrop(WindowUiHost& ui, QByteArray bytes, bool asPage) {
  auto* crop = new AvatarCropModel(std::move(bytes), ui);
  if (asPage) crop->showAsSheet();
  QCoro::Task<std::optional<QVariant>> showing = ui.show(crop);
  const std::optional<QVariant> result = co_await std::move(showing);
  if (!result) co_return std::nullopt;
  co_return result->toByteArray();
}

}  // namespace velaro::app

#include "moc_avatar_crop_model.cpp"
