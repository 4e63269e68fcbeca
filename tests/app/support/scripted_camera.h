#pragma once

#include "camera/camera.h"
#include "runtime/errors.h"

namespace velaro::app::testing {

// Takes photos from memory, records no videos, and counts what it was asked;
// broken, it says there is no camera.
class ScriptedCamera final : public camera::Camera {
 public:
  QCoro::Task<media::PickedMedia> takePhoto() override {
    ++photos;
    if (broken) throw StateError(QStringLiteral("没有找到摄像头"));
    co_return media::PickedMedia{.name = QStringLiteral("IMG_%1.jpg").arg(photos),
                                 .mime = QStringLiteral("image/jpeg"),
                                 .size = photo.size(),
                                 .path = {},
                                 .read = [bytes = photo]() -> QCoro::Task<QByteArray> { co_return bytes; }};
  }
  QCoro::Task<media::PickedMedia> recordVideo() override {
    ++videos;
    throw StateError(QStringLiteral("这台设备不能录视频"));
    co_return {};
  }
  // What each photo's file holds; a real picture where its thumbnail is made.
  QByteArray photo = "jpg";
  int photos = 0;
  int videos = 0;
  bool broken = false;
};

}  // namespace velaro::app::testing
