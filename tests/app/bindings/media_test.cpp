/*
 * Makes a thumbnail of a tiny picture held in memory and checks that bytes of no image format
 * raise a CoreException.
 */
#include "bindings/media.h"

#include <gtest/gtest.h>

#include "core_test_support.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using testing::await;

TEST(MediaBindings, AThumbnailOfAPicture) {
  // A 4 x 3 RGB PNG.
  const QByteArray png = QByteArray::fromHex(
      "89504e470d0a1a0a0000000d49484452000000040000000308020000003b9639910000001049444154789c6338212707470c38"
      "3900f5c70c3107ebad990000000049454e44ae426082");
  const Thumbnail thumbnail = await(makeThumbnail({.image = png}));
  // A picture this small keeps its 4 x 3 size; the output is JPEG, which starts with the bytes
  // ffd8.
  EXPECT_EQ(thumbnail.width, 4u);
  EXPECT_EQ(thumbnail.height, 3u);
  EXPECT_TRUE(thumbnail.jpeg.startsWith(QByteArray::fromHex("ffd8")))
      << thumbnail.jpeg.left(4).toHex().toStdString();
  EXPECT_THROW(await(makeThumbnail({.image = "not a picture"})), CoreException);
}

}  // namespace
}  // namespace velaro::app
