/*
 * Decodes the chosen picture, cuts out a square that lies within it and returns the first JPEG
 * that fits kMaxAvatarBytes. The search lowers the quality first and the size only when no quality
 * fits.
 */
#include "media/avatar_crop.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace velaro::app::media {
namespace {

constexpr int kSizes[] = {320, 256, 200};
constexpr int kQualities[] = {85, 75, 65, 55, 45};

QImage uprightImage(const QByteArray& bytes) {
  QBuffer source;
  source.setData(bytes);
  source.open(QIODevice::ReadOnly);
  QImageReader reader(&source);
  // Must be set before read(), because the crop is given in pixels of the upright picture.
  reader.setAutoTransform(true);  // EXIF orientation
  QImage image = reader.read();
  if (image.isNull() || image.width() < 1 || image.height() < 1) throw AvatarFormatError("unsupported image");
  return image;
}

QByteArray jpegOf(const QImage& image, int quality) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", quality);
  return out;
}

}  // namespace

QByteArray cropAvatarJpeg(const AvatarCrop& crop) {
  const QImage image = uprightImage(crop.bytes);
  const int shorter = std::min(image.width(), image.height());
  // The side is limited first, so the upper bounds below cannot be negative. For a 400 x 300
  // picture with side 500 and left 150, side becomes 300 and x becomes 100.
  const int side = static_cast<int>(std::lround(std::clamp(crop.side, 1.0, static_cast<double>(shorter))));
  const int x = std::clamp(static_cast<int>(std::lround(crop.left)), 0, image.width() - side);
  const int y = std::clamp(static_cast<int>(std::lround(crop.top)), 0, image.height() - side);
  const QImage square = image.copy(x, y, side, side);
  for (const int size : kSizes) {
    const QImage sized =
        size < side ? square.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : square;
    for (const int quality : kQualities) {
      QByteArray jpeg = jpegOf(sized, quality);
      // An empty result means the encoding failed; by size alone it would pass as fitting.
      if (!jpeg.isEmpty() && jpeg.size() <= kMaxAvatarBytes) return jpeg;
    }
  }
  throw AvatarFormatError("avatar too large after compression");
}

}  // namespace velaro::app::media
