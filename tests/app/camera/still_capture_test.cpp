// Still capture over the call media's device seam: the test pattern in place
// of the camera, a missing, broken or silent device told as such, and the
// photo files.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>

#include "camera/camera.h"
#include "runtime/errors.h"
#include "runtime/virtual_clock.h"
#include "services/calls/capture_devices.h"
#include "store/private_temp.h"
#include "support/qt_await.h"
#include "support/test_capture_devices.h"
#include "support/test_source_backend.h"

namespace velaro::app::camera {
namespace {

using velaro::testing::await;

TEST(StillCapture, TheTestPatternGivesADecodableJpegOfTheAskedSize) {
  GstStillCapture capture(std::make_shared<testing::TestSourceBackend>());
  for (const QSize size : {QSize(320, 240), QSize(1280, 720)}) {
    const QByteArray jpeg = await(capture.captureJpeg(size));
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8")) << "a JPEG stream";
    const QImage picture = QImage::fromData(jpeg, "JPEG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), size);
  }
}

// The machine's device backend over the test's devices: a camera that is
// missing, one that does not open and one that opens and sends nothing are
// each told as such, the last within the picture limit.
TEST(StillCapture, ACameraThatIsMissingBrokenOrSilentIsToldNotWaitedFor) {
  velaro::testing::useTestCaptureDevices();
  struct Case {
    velaro::testing::TestDevice camera;
    QString told;
  };
  const Case cases[] = {
      {velaro::testing::TestDevice::none, QStringLiteral("没有找到摄像头")},
      {velaro::testing::TestDevice::broken, QStringLiteral("无法打开摄像头")},
      {velaro::testing::TestDevice::silent, QStringLiteral("摄像头无法拍照：摄像头没有画面")},
  };
  GstStillCapture capture(std::make_shared<calls::DeviceRtcBackend>(calls::desktopMicPermission),
                          std::chrono::milliseconds(300));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told.toStdString());
    velaro::testing::setTestCamera(c.camera);
    try {
      await(capture.captureJpeg(QSize(320, 240)));
      ADD_FAILURE() << "a picture from that camera";
    } catch (const StateError& refusal) {
      EXPECT_EQ(refusal.message(), c.told);
    }
  }
  velaro::testing::setTestCamera(velaro::testing::TestDevice::none);
}

class DeviceCameraTest : public ::testing::Test {
 protected:
  VirtualClock clock_{1'766'000'000'000};
  DeviceCamera camera_{std::make_shared<GstStillCapture>(std::make_shared<testing::TestSourceBackend>()), clock_};
};

TEST_F(DeviceCameraTest, APhotoIsAJpegFilePickedLikeAGalleryPicture) {
  const media::PickedMedia first = await(camera_.takePhoto());
  EXPECT_TRUE(first.name.startsWith(QStringLiteral("IMG_")) && first.name.endsWith(QStringLiteral(".jpg")))
      << first.name.toStdString();
  EXPECT_EQ(first.mime, QStringLiteral("image/jpeg"));
  EXPECT_EQ(QFileInfo(first.path).size(), first.size);
  const QByteArray bytes = await(first.read());
  EXPECT_EQ(bytes.size(), first.size);
  EXPECT_EQ(QImage::fromData(bytes).size(), DeviceCamera::kPhotoSize);

  const media::PickedMedia second = await(camera_.takePhoto());
  EXPECT_NE(second.path, first.path) << "a second photo in the same second keeps the first";
  EXPECT_TRUE(QFileInfo::exists(first.path));
  // A photo is plaintext: the user's own, in the private temporary folder.
  EXPECT_EQ(QFileInfo(first.path).absolutePath(), appTempDirectoryPath() + QStringLiteral("/camera"));
  EXPECT_EQ(QFileInfo(first.path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(DeviceCameraTest, ThisCameraRecordsNoVideoAndSaysSo) {
  try {
    await(camera_.recordVideo());
    FAIL() << "a video from a still camera";
  } catch (const StateError& refusal) {
    EXPECT_EQ(refusal.message(), QStringLiteral("这台设备不能录视频"));
  }
}

}  // namespace
}  // namespace velaro::app::camera
