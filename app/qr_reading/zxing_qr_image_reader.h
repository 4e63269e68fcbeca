#pragma once

#include "qr_reading/qr_image_reader.h"

namespace velaro::app {

// Reads QR codes out of picture files with ZXing, the picture turned upright
// by its orientation tag first, on a worker thread: a large photo takes long
// to read and decode.
class ZxingQrImageReader final : public QrImageReader {
 public:
  QCoro::Task<std::optional<QString>> firstCode(QString path) override;
};

}  // namespace velaro::app
