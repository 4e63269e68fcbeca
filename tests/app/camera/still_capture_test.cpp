// Still capture over the call media's device seam: the test pattern in place
// of the camera, a missing device told as such, and the photo files.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>

#include "camera/camera.h"
#include "runtime/errors.h"
#include "runtime/virtual_clock.h"
#include "store/private_temp.h"
#include "support/qt_await.h"
#include "support/test_source_backend.h"

namespace velaro::app::camera {
namespace {

using velaro::testing::await;

// The device backend's source with a device node nobody has.
class AbsentCameraBackend final : public calls::RtcBackend {
 public:
  QCoro::Task<bool> micPermission() override { co_return false; }
  void setSpeakerphoneOn(bool) override {}
  GstElement* makeAudioOutput() override { return nullptr; }

 protected:
  GstElement* makeSource(const QString&) override {
    GstElement* source = gst_element_factory_make("v4l2src", nullptr);
    if (source) g_object_set(source, "device", "/dev/no-such-camera", nullptr);
    return source;
  }
};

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

TEST(StillCapture, AMissingCameraIsToldNotStoodInFor) {
  GstStillCapture capture(std::make_shared<AbsentCameraBackend>());
  try {
    await(capture.captureJpeg(QSize(320, 240)));
    FAIL() << "a picture from no camera";
  } catch (const StateError& refusal) {
    // Which of the two depends on whether this machine has a camera at all.
    const QString text = refusal.message();
    EXPECT_TRUE(text == QStringLiteral("没有找到摄像头") || text.startsWith(QStringLiteral("摄像头无法拍照："))) << text.toStdString();
  }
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
