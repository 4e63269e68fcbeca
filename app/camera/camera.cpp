/*
 * Turns a captured JPEG into a picked media item: the picture is taken first, then named by the
 * clock, written to the temporary folder and returned with its path and bytes. Failures to write
 * reach the caller as StateError.
 */
#include "camera/camera.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "l10n/localisation.h"
#include "runtime/errors.h"
#include "services/calls/capture_devices.h"
#include "store/file_error.h"
#include "store/private_temp.h"

namespace velaro::app::camera {
namespace {

const QString kFolder = QStringLiteral("camera");

// A name no earlier photo of this run has: a second photo within the same
// second gets a counter.
QString freshPath(const QString& folder, const QString& stamp) {
  // The first photo of a second is IMG_20300102_030405.jpg, the next IMG_20300102_030405_2.jpg,
  // then _3, until a name is free.
  QString name = QStringLiteral("IMG_") + stamp + QStringLiteral(".jpg");
  for (int n = 2; QFile::exists(folder + QLatin1Char('/') + name); ++n) {
    name = QStringLiteral("IMG_%1_%2.jpg").arg(stamp).arg(n);
  }
  return folder + QLatin1Char('/') + name;
}

}  // namespace

QCoro::Task<media::PickedMedia> DeviceCamera::takePhoto() {
  const QByteArray jpeg = co_await capture_->captureJpeg(kPhotoSize);
  const QString folder = co_await appTempFolder(kFolder);
  const QString stamp = QDateTime::fromMSecsSinceEpoch(clock_.nowMs()).toString(QStringLiteral("yyyyMMdd_HHmmss"));
  const QString path = freshPath(folder, stamp);
  try {
    writePrivateFile(path, jpeg);
  } catch (const FileError& failure) {
    throw StateError(t(QStringLiteral("照片保存失败：{p0}"), {{QStringLiteral("p0"), failure.reason()}}));
  }
  // The read function answers from the bytes it captured, not from the file, so it does not depend
  // on the file staying there.
  co_return media::PickedMedia{.name = QFileInfo(path).fileName(),
                               .mime = QStringLiteral("image/jpeg"),
                               .size = jpeg.size(),
                               .path = path,
                               .read = [jpeg]() -> QCoro::Task<QByteArray> { co_return jpeg; }};
}

QCoro::Task<media::PickedMedia> DeviceCamera::recordVideo() {
  throw StateError(t(QStringLiteral("这台设备不能录视频")));
  // Never reached, but it makes this function a coroutine, so the exception comes out when the
  // task is awaited.
  co_return {};
}

std::unique_ptr<Camera> machineCamera(Clock& clock) {
  auto devices = std::make_shared<calls::DeviceRtcBackend>(&calls::desktopMicPermission);
  return std::make_unique<DeviceCamera>(std::make_shared<GstStillCapture>(std::move(devices)), clock);
}

}  // namespace velaro::app::camera
