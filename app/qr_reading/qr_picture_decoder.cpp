#include "qr_reading/qr_picture_decoder.h"

#include <ZXing/ReadBarcode.h>
#include <qcoro/qcorofuture.h>

#include <QtConcurrent/QtConcurrentRun>

namespace velaro::app {

std::optional<QString> decodeQrPicture(const QImage& picture) {
  const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                              static_cast<int>(grey.bytesPerLine()));
  // The local threshold suits photos; it loses codes whose modules are large
  // against its window (a saved code at full size), which the global one reads.
  for (const ZXing::Binarizer binarizer : {ZXing::Binarizer::LocalAverage, ZXing::Binarizer::GlobalHistogram}) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setBinarizer(binarizer);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) continue;
    // The code's own bytes: the app's codes hold UTF-8 without a charset mark.
    const ZXing::ByteArray& bytes = result.bytes();
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  }
  return std::nullopt;
}

QCoro::Task<std::optional<QString>> ZxingFrameDecoder::decode(QImage picture) {
  QFuture<std::optional<QString>> decoding =
      QtConcurrent::run([picture = std::move(picture)] { return decodeQrPicture(picture); });
  co_return co_await decoding;
}

}  // namespace velaro::app
