#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace velaro::testing {

// The picture as a PNG file's bytes.
inline QByteArray pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace velaro::testing
