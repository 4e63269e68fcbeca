#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace velaro::app::testing {

// A PNG of one colour.
inline QByteArray pngOf(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

}  // namespace velaro::app::testing
