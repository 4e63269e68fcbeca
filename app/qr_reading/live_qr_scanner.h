#pragma once

#include <memory>
#include <optional>

#include "qr_reading/qr_camera_scanner.h"
#include "qr_reading/qr_frame_source.h"
#include "runtime/clock.h"

namespace velaro::app {

// The camera scanner over a frame source: one picture decoded at a time, at
// most one per kDecodeGapMs of the clock, the pictures between them dropped.
// Every code read is handed on while reading; a decode that ends after
// stop() or in an earlier reading is dropped. A camera that breaks off is
// closed and reported.
class LiveQrScanner final : public QrCameraScanner {
 public:
  LiveQrScanner(std::unique_ptr<QrFrameSource> source, std::unique_ptr<QrFrameDecoder> decoder, Clock& clock,
                QObject* parent = nullptr);
  ~LiveQrScanner() override;

  // There is no camera permission on this desktop: a camera that is there may be used.
  QCoro::Task<bool> authorized() override;
  QCoro::Task<bool> start() override;
  void stop() override;
  void showPreview(QVideoSink* sink) override;

  static constexpr qint64 kDecodeGapMs = 200;

 private:
  void take(const QImage& picture);
  QCoro::Task<void> decode(QImage picture, quint64 reading);
  void brokeOff();

  std::unique_ptr<QrFrameSource> source_;
  std::unique_ptr<QrFrameDecoder> decoder_;
  Clock& clock_;
  // Asked to read: start() until stop().
  bool wanted_ = false;
  bool opening_ = false;
  bool reading_ = false;
  bool decoding_ = false;
  // Counts the readings, so that a late decode knows its own.
  quint64 readings_ = 0;
  std::optional<qint64> lastDecodeMs_;
};

}  // namespace velaro::app
