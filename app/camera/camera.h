#pragma once

#include <qcoro/qcorotask.h>

#include <QSize>
#include <memory>

#include "camera/still_capture.h"
#include "media/outbox_entry.h"
#include "runtime/clock.h"

// What the composers take pictures with: a photo taken now, ready to be
// picked like a file from the gallery.
namespace velaro::app::camera {

class Camera {
 public:
  virtual ~Camera() = default;
  // Throws StateError with the text the user sees when none can be taken.
  virtual QCoro::Task<media::PickedMedia> takePhoto() = 0;
  virtual QCoro::Task<media::PickedMedia> recordVideo() = 0;
};

// Photos from the still capture, kept as "IMG_<date>_<time>.jpg" in the
// folder "camera" below the app's temporary folder (emptied at start-up)
// so the composers can show them. This camera records no videos.
class DeviceCamera final : public Camera {
 public:
  DeviceCamera(std::shared_ptr<StillCapture> capture, Clock& clock) : capture_(std::move(capture)), clock_(clock) {}
  QCoro::Task<media::PickedMedia> takePhoto() override;
  QCoro::Task<media::PickedMedia> recordVideo() override;

  static constexpr QSize kPhotoSize{1280, 720};

 private:
  std::shared_ptr<StillCapture> capture_;
  Clock& clock_;
};

// The machine's camera through the call media's devices.
std::unique_ptr<Camera> machineCamera(Clock& clock);

}  // namespace velaro::app::camera
