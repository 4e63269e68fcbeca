// The scanner over the camera the calls use, with GStreamer for real: a
// picture of an invite's code stands in front of the camera, and a camera
// that is not there does not open.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QVideoSink>

#include "invites/invite_link.h"
#include "picture_camera.h"
#include "qr_reading/gst_qr_frame_source.h"
#include "qr_reading/live_qr_scanner.h"
#include "qr_reading/qr_picture_decoder.h"
#include "runtime/virtual_clock.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using testing::PictureCamera;
using velaro::testing::await;

// Puts the real frame source and the ZXing decoder under the scanner, which owns both. Only the
// clock is virtual, so a test decides when the next decode is due.
std::unique_ptr<LiveQrScanner> scannerOver(std::shared_ptr<calls::RtcBackend> camera, Clock& clock) {
  return std::make_unique<LiveQrScanner>(std::make_unique<GstQrFrameSource>(std::move(camera)),
                                         std::make_unique<ZxingFrameDecoder>(), clock);
}

// Events until the condition holds, for at most 10 s of GStreamer's time.
bool arrives(VirtualClock& clock, const std::function<bool()>& condition) {
  // The limit is in real time because GStreamer runs in real time; the virtual clock moves only by
  // the steps below.
  QDeadlineTimer deadline(10'000);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // One whole decode gap per round, so the gap never keeps the next picture from being decoded.
    clock.advance(LiveQrScanner::kDecodeGapMs);
  }
  return true;
}

TEST(CameraQrScanning, AnInviteHeldBeforeTheCameraIsReadAndShown) {
  ASSERT_TRUE(calls::startRtcFacility());
  invites::InviteLink link{.h = QStringLiteral("S-ann"), .e = models::timeFromMilliseconds(1'767'000'000'000),
                           .t = QStringLiteral("token")};
  // A name outside ASCII shows that the text survives the link, the code and the decoding.
  link.n = QStringLiteral("安妮");
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("invite.png"));
  ASSERT_TRUE(testing::saveCodeOnDesk(link.toUri(), path));

  VirtualClock clock;
  auto scanner = scannerOver(std::make_shared<PictureCamera>(path), clock);
  QVideoSink preview;
  int shown = 0;
  // Connected before the start so that the first picture and code cannot be missed.
  QObject::connect(&preview, &QVideoSink::videoFrameChanged, [&shown] { ++shown; });
  scanner->showPreview(&preview);
  QList<QString> codes;
  QObject::connect(scanner.get(), &QrCameraScanner::detected, [&codes](const QString& code) { codes.append(code); });

  ASSERT_TRUE(await(scanner->start()));
  // Waits for both, since a code can be read before the preview has shown a picture, or the other
  // way round.
  ASSERT_TRUE(arrives(clock, [&] { return !codes.isEmpty() && shown > 0; }))
      << codes.size() << " codes, " << shown << " pictures shown";
  // The same picture stays before the camera and may be read repeatedly; the first code is enough.
  const std::optional<invites::InviteLink> read = invites::InviteLink::tryParse(codes.front());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->h, link.h);
  EXPECT_EQ(read->n, link.n);
  EXPECT_EQ(preview.videoFrame().size(), GstQrFrameSource::kFrameSize);

  scanner->stop();
  codes.clear();
  // Ten gaps go by, time enough for further decodes if the scanner were still reading.
  for (int i = 0; i < 10; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    clock.advance(LiveQrScanner::kDecodeGapMs);
  }
  EXPECT_TRUE(codes.isEmpty()) << "nothing is read once stopped";
  ASSERT_TRUE(await(scanner->start())) << "the camera opens again for a rescan";
  // The list was cleared after the stop, so a code here comes from the second opening.
  ASSERT_TRUE(arrives(clock, [&] { return !codes.isEmpty(); }));
}

TEST(CameraQrScanning, ACameraThatIsNotThereDoesNotOpen) {
  ASSERT_TRUE(calls::startRtcFacility());
  VirtualClock clock;
  // Without a path the camera names a device that does not exist. The start has to answer false,
  // not throw.
  auto scanner = scannerOver(std::make_shared<PictureCamera>(), clock);
  EXPECT_FALSE(await(scanner->start()));
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app
