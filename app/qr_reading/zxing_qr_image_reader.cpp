#include "qr_reading/zxing_qr_image_reader.h"

#include <QImage>
#include <QImageReader>

#include "qr_reading/qr_picture_decoder.h"

namespace velaro::app {

std::optional<QString> ZxingQrImageReader::firstCode(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QImage picture = reader.read();
  if (picture.isNull()) throw StateError(QStringLiteral("picture does not read: ") + reader.errorString());
  return decodeQrPicture(picture);
}

}  // namespace velaro::app
