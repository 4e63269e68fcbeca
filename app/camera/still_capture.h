#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QSize>
#include <chrono>
#include <memory>

#include "services/calls/rtc_backend.h"

// One still picture from the capture device the calls use: the call media's
// device seam opens the camera, one frame is encoded as JPEG.
namespace velaro::app::camera {

class StillCapture {
 public:
  virtual ~StillCapture() = default;
  // A JPEG of exactly that size; throws StateError with the text the user
  // sees when no picture can be taken.
  virtual QCoro::Task<QByteArray> captureJpeg(QSize size) = 0;
};

// GStreamer behind the devices' backend: its video source, scaled to the
// size, a few frames let pass while the exposure settles, then one encoded.
// A camera that opens but sends nothing is given up after a time limit.
class GstStillCapture final : public StillCapture {
 public:
  // How long a camera may take to send the picture kept.
  static constexpr std::chrono::milliseconds kPictureLimit{10'000};
  // Frames dropped before the one kept.
  static constexpr int kSettlingFrames = 8;

  explicit GstStillCapture(std::shared_ptr<calls::RtcBackend> devices,
                           std::chrono::milliseconds pictureLimit = kPictureLimit)
      : devices_(std::move(devices)), pictureLimit_(pictureLimit) {}
  QCoro::Task<QByteArray> captureJpeg(QSize size) override;

 private:
  std::shared_ptr<calls::RtcBackend> devices_;
  std::chrono::milliseconds pictureLimit_;
};

}  // namespace velaro::app::camera
