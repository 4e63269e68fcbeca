// The phone's add-friend page scanning with the live scanner for real: a
// picture of an invite's code in front of the camera (GStreamer), the
// preview drawn by OpenGL on the test run's X server, then the result card.
// The PNGs land in the build folder's screens/.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QVideoSink>

#include "invites/invite_link.h"
#include "mobile_contact_screens.h"
#include "picture_camera.h"
#include "qr_reading/gst_qr_frame_source.h"
#include "qr_reading/live_qr_scanner.h"
#include "qr_reading/qr_picture_decoder.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// ZXing, once the shot of the scanning square is taken.
class DecoderAfterTheShot final : public QrFrameDecoder {
 public:
  QCoro::Task<std::optional<QString>> decode(QImage picture) override {
    if (!shot) co_return std::nullopt;
    co_return co_await zxing_.decode(std::move(picture));
  }
  bool shot = false;

 private:
  ZxingFrameDecoder zxing_;
};

TEST_F(MobileContactScreens, TheAddFriendPageReadsTheCodeTheCameraSees) {
  ASSERT_TRUE(calls::startRtcFacility());
  invites::InviteLink link{.h = QStringLiteral("S-ann"),
                           .e = models::timeFromMilliseconds(clock_.nowMs() + 26 * 3'600'000),
                           .t = "token"};
  link.n = QStringLiteral("安妮");
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("invite.png"));
  ASSERT_TRUE(saveCodeOnDesk(link.toUri(), path));
  auto camera = std::make_unique<GstQrFrameSource>(std::make_shared<PictureCamera>(path));
  GstQrFrameSource& source = *camera;
  auto decoder = std::make_unique<DecoderAfterTheShot>();
  DecoderAfterTheShot& zxing = *decoder;
  qrCamera = std::make_unique<LiveQrScanner>(std::move(camera), std::move(decoder), clock_);
  int pictures = 0;
  QObject::connect(&source, &QrFrameSource::frame, [&pictures] { ++pictures; });

  for (const bool dark : {false, true}) {
    zxing.shot = false;
    ASSERT_TRUE(showMobile(dark, {"new", "1"}));
    ASSERT_NE(find("mobile-add-friend-page"), nullptr);
    tap("add-friend-square");
    clock_.advance(0);  // the frame after the preview shows
    QQuickItem* preview = find("add-friend-preview");
    ASSERT_TRUE(until([&] {
      auto* sink = preview->property("videoSink").value<QVideoSink*>();
      return sink && sink->videoFrame().isValid() && pictures > 0;
    }));
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(find("add-friend-scan-frame")->isVisible());
    EXPECT_TRUE(find("add-friend-hint")->isVisible());
    save(QStringLiteral("mobile-add-friend-scanning"), dark);

    zxing.shot = true;
    ASSERT_TRUE(until([&] {
      clock_.advance(LiveQrScanner::kDecodeGapMs);
      return find("add-friend-result")->isVisible();
    }));
    EXPECT_FALSE(preview->isVisible()) << "the result stops the camera";
    EXPECT_EQ(find("add-friend-square-text")->property("text").toString(), QStringLiteral("已识别二维码"));
    ASSERT_TRUE(until([&] { return find("add-friend-headline")->property("text").toString() != "正在校验…"; }));
    save(QStringLiteral("mobile-add-friend-camera-result"), dark);
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
