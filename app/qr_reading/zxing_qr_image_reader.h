#pragma once

#include "qr_reading/qr_image_reader.h"

namespace velaro::app {

// Reads QR codes out of picture files with ZXing, the picture turned upright
// by its orientation tag first. Runs on the calling thread.
class ZxingQrImageReader final : public QrImageReader {
 public:
  std::optional<QString> firstCode(const QString& path) override;
};

}  // namespace velaro::app
