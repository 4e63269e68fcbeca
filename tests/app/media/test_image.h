#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace velaro::app::testing {

// A picture of one colour in the format ("PNG", "JPG").
inline QByteArray imageOf(int width, int height, const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return out;
}

inline QByteArray pngOf(int width, int height) { return imageOf(width, height, "PNG"); }

}  // namespace velaro::app::testing
