#include "media/image_size.h"

#include <QBuffer>
#include <QImageReader>

namespace velaro::app {

QSize imageSize(const QByteArray& bytes) {
  QByteArray data = bytes;
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return {0, 0};
  QImageReader reader(&buffer);
  // The header gives the size without decoding; a reader that cannot tell
  // it decodes the first frame.
  QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) {
    const QImage frame = reader.read();
    size = frame.isNull() ? QSize(0, 0) : frame.size();
  }
  return size.isValid() ? size : QSize(0, 0);
}

}  // namespace velaro::app
