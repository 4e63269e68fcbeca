#pragma once

#include <QSize>
#include <memory>

#include "qr_reading/qr_camera_scanner.h"
#include "qr_reading/qr_frame_source.h"
#include "runtime/clock.h"
#include "services/calls/rtc_backend.h"
#include "services/calls/video_frame_slot.h"

typedef struct _GstElement GstElement;

namespace velaro::app {

class FrameHandOver;

// The camera the calls use (the devices' backend) split in two: the preview
// to the video sink, and grey pictures to the scanner.
class GstQrFrameSource final : public QrFrameSource {
 public:
  explicit GstQrFrameSource(std::shared_ptr<calls::RtcBackend> devices, QObject* parent = nullptr);
  ~GstQrFrameSource() override;

  QCoro::Task<bool> present() override;
  QCoro::Task<bool> open() override;
  void close() override;
  void showPreview(QVideoSink* sink) override { preview_->show(sink); }

  static constexpr QSize kFrameSize{640, 480};
  static constexpr int kFrameRate = 15;

 private:
  std::shared_ptr<calls::RtcBackend> devices_;
  std::shared_ptr<calls::VideoFrameSlot> preview_ = std::make_shared<calls::VideoFrameSlot>();
  std::shared_ptr<calls::RtcTrack> camera_;
  std::shared_ptr<FrameHandOver> handOver_;
  GstElement* pipeline_ = nullptr;
  bool opening_ = false;
};

// The machine's camera through the call media's devices, read with ZXing.
std::unique_ptr<QrCameraScanner> machineQrScanner(Clock& clock);

}  // namespace velaro::app
