// The scanner over the camera the calls use, with GStreamer for real: a
// picture of an invite's code stands in front of the camera, and a camera
// that is not there does not open.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QVideoSink>

#include "desktop/cards/qr_matrix.h"
#include "invites/invite_link.h"
#include "qr_reading/gst_qr_frame_source.h"
#include "qr_reading/live_qr_scanner.h"
#include "qr_reading/qr_picture_decoder.h"
#include "runtime/virtual_clock.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// The camera shows one picture file for ever: filesrc ! pngdec ! imagefreeze.
// Without a file it is a camera whose device is not there.
class PictureCamera final : public calls::RtcBackend {
 public:
  explicit PictureCamera(QString path = {}) : path_(std::move(path)) {}
  QCoro::Task<bool> micPermission() override { co_return false; }
  void setSpeakerphoneOn(bool) override {}
  GstElement* makeAudioOutput() override { return nullptr; }

 protected:
  GstElement* makeSource(const QString&) override {
    if (path_.isEmpty()) {
      GstElement* absent = calls::makeRtcElement("v4l2src");
      g_object_set(absent, "device", "/dev/no-such-camera", nullptr);
      return absent;
    }
    GstElement* bin = gst_bin_new(nullptr);
    GstElement* file = calls::makeRtcElement("filesrc");
    g_object_set(file, "location", path_.toUtf8().constData(), nullptr);
    GstElement* decoder = calls::makeRtcElement("pngdec");
    GstElement* freeze = calls::makeRtcElement("imagefreeze");
    g_object_set(freeze, "is-live", TRUE, nullptr);
    gst_bin_add_many(GST_BIN(bin), file, decoder, freeze, nullptr);
    gst_element_link_many(file, decoder, freeze, nullptr);
    GstPad* out = gst_element_get_static_pad(freeze, "src");
    gst_element_add_pad(bin, gst_ghost_pad_new("src", out));
    gst_object_unref(out);
    return bin;
  }

 private:
  QString path_;
};

std::unique_ptr<LiveQrScanner> scannerOver(std::shared_ptr<calls::RtcBackend> camera, Clock& clock) {
  return std::make_unique<LiveQrScanner>(std::make_unique<GstQrFrameSource>(std::move(camera)),
                                         std::make_unique<ZxingFrameDecoder>(), clock);
}

// Events until the condition holds, for at most 10 s of GStreamer's time.
bool arrives(VirtualClock& clock, const std::function<bool()>& condition) {
  QDeadlineTimer deadline(10'000);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    clock.advance(LiveQrScanner::kDecodeGapMs);
  }
  return true;
}

TEST(CameraQrScanning, AnInviteHeldBeforeTheCameraIsReadAndShown) {
  ASSERT_TRUE(calls::startRtcFacility());
  invites::InviteLink link{.h = QStringLiteral("S-ann"), .e = models::timeFromMilliseconds(1'767'000'000'000),
                           .t = QStringLiteral("token")};
  link.n = QStringLiteral("安妮");
  // The code on a desk: smaller than the frame, off centre, grey around it.
  QImage desk(800, 600, QImage::Format_RGB32);
  desk.fill(QColor(0x9a, 0x90, 0x84));
  QPainter painter(&desk);
  paintQr(painter, QRectF(330, 150, 360, 360), QrMatrix::encode(link.toUri()));
  painter.end();
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("invite.png"));
  ASSERT_TRUE(desk.save(path, "PNG"));

  VirtualClock clock;
  auto scanner = scannerOver(std::make_shared<PictureCamera>(path), clock);
  QVideoSink preview;
  int shown = 0;
  QObject::connect(&preview, &QVideoSink::videoFrameChanged, [&shown] { ++shown; });
  scanner->showPreview(&preview);
  QList<QString> codes;
  QObject::connect(scanner.get(), &QrCameraScanner::detected, [&codes](const QString& code) { codes.append(code); });

  ASSERT_TRUE(await(scanner->start()));
  ASSERT_TRUE(arrives(clock, [&] { return !codes.isEmpty() && shown > 0; }))
      << codes.size() << " codes, " << shown << " pictures shown";
  const std::optional<invites::InviteLink> read = invites::InviteLink::tryParse(codes.front());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->h, link.h);
  EXPECT_EQ(read->n, link.n);
  EXPECT_EQ(preview.videoFrame().size(), GstQrFrameSource::kFrameSize);

  scanner->stop();
  codes.clear();
  for (int i = 0; i < 10; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    clock.advance(LiveQrScanner::kDecodeGapMs);
  }
  EXPECT_TRUE(codes.isEmpty()) << "nothing is read once stopped";
  ASSERT_TRUE(await(scanner->start())) << "the camera opens again for a rescan";
  ASSERT_TRUE(arrives(clock, [&] { return !codes.isEmpty(); }));
}

TEST(CameraQrScanning, ACameraThatIsNotThereDoesNotOpen) {
  ASSERT_TRUE(calls::startRtcFacility());
  VirtualClock clock;
  auto scanner = scannerOver(std::make_shared<PictureCamera>(), clock);
  EXPECT_FALSE(await(scanner->start()));
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app
