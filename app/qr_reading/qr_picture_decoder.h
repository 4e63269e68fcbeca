#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "qr_reading/qr_frame_source.h"

namespace velaro::app {

// The raw text of the first QR code in a picture, none when it holds none.
// Blocking; any thread.
std::optional<QString> decodeQrPicture(const QImage& picture);

// The same on a worker thread, for the camera's pictures.
class ZxingFrameDecoder final : public QrFrameDecoder {
 public:
  QCoro::Task<std::optional<QString>> decode(QImage picture) override;
};

}  // namespace velaro::app
