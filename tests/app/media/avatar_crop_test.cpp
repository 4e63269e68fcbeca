/*
 * Checks cropAvatarJpeg with pictures that are part red and part blue, so the colour of a pixel in
 * the result tells where the cut was made. The pictures are drawn and encoded in memory, cropped,
 * and decoded again for the comparison.
 */
#include "media/avatar_crop.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace velaro::app::media {
namespace VELARO_FILE_SCOPE {

// Left part red up to splitX, the rest blue.
QImage twoColours(int width, int height, int splitX) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QPainter paint(&image);
  paint.fillRect(0, 0, splitX, height, Qt::red);
  return image;
}

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, 95);
  return out;
}

// The JPEG with an EXIF block that says "rotate 90 degrees clockwise to show".
QByteArray withOrientation6(QByteArray jpeg) {
  // The lengths are written out because the data contains zero bytes, where a plain C string would
  // end.
  const QByteArray tiff = QByteArray("MM\0*\0\0\0\x08", 8) + QByteArray("\0\x01", 2) +
                          QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12) + QByteArray(4, '\0');
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  // A JPEG segment's length includes its own two bytes but not the marker: 32 bytes of payload
  // give 34.
  const int length = static_cast<int>(payload.size()) + 2;
  QByteArray segment("\xFF\xE1", 2);
  segment.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF)).append(payload);
  // Goes in right behind the two-byte start marker, where the first segment begins.
  return jpeg.insert(2, segment);
}

// The thresholds leave room for the small colour shifts of JPEG compression.
bool isBlue(QRgb pixel) { return qBlue(pixel) > 200 && qRed(pixel) < 60; }
bool isRed(QRgb pixel) { return qRed(pixel) > 200 && qBlue(pixel) < 60; }

// A side of 5,000 does not fit into 4000 x 3000 and shrinks to 3,000. From x = 2,000 it would
// still pass the right edge, so it moves back to 1,000.
TEST(AvatarCrop, ClampsTheSquareIntoThePictureAndScalesItDown) {
  const QByteArray photo = encoded(twoColours(4000, 3000, 1000), "PNG");
  const QImage avatar = QImage::fromData(cropAvatarJpeg({photo, 2000, 0, 5000}));
  ASSERT_EQ(avatar.size(), QSize(320, 320));
  EXPECT_TRUE(isBlue(avatar.pixel(2, 2))) << "cut from x = 1000, past the red strip";
  EXPECT_TRUE(isBlue(avatar.pixel(317, 317)));
}

TEST(AvatarCrop, NeverEnlargesASmallPicture) {
  const QByteArray small = encoded(twoColours(150, 150, 75), "PNG");
  const QByteArray jpeg = cropAvatarJpeg({small, 0, 0, 150});
  EXPECT_LE(jpeg.size(), kMaxAvatarBytes);
  EXPECT_EQ(QImage::fromData(jpeg).size(), QSize(150, 150));
}

TEST(AvatarCrop, CropsInUprightCoordinates) {
  // Stored 200 x 100, red on the left: shown upright it is 100 x 200, red on top.
  const QByteArray turned = withOrientation6(encoded(twoColours(200, 100, 100), "JPEG"));
  // Row 100 exists only in the upright picture, as the stored one has rows 0 to 99.
  const QImage lower = QImage::fromData(cropAvatarJpeg({turned, 0, 100, 100}));
  ASSERT_EQ(lower.size(), QSize(100, 100));
  EXPECT_TRUE(isBlue(lower.pixel(50, 50)));
  const QImage upper = QImage::fromData(cropAvatarJpeg({turned, 0, 0, 100}));
  EXPECT_TRUE(isRed(upper.pixel(50, 50)));
}

TEST(AvatarCrop, RefusesWhatIsNoPicture) {
  try {
    cropAvatarJpeg({QByteArray("not a picture"), 0, 0, 10});
    ADD_FAILURE() << "cropped text";
  } catch (const AvatarFormatError& refusal) {
    EXPECT_STREQ(refusal.what(), "unsupported image");
  }
}

}  // namespace
}  // namespace velaro::app::media
