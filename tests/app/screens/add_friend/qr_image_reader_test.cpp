// Reading QR codes from picture files, with pictures of the app's own codes.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTransform>

#include "qr_reading/zxing_qr_image_reader.h"
#include "screens/add_friend/qr_png.h"
#include "screens/cards/qr_matrix.h"
#include "support/qt_await.h"
#include "support/spin_until.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using velaro::testing::TaskOutcome;

// Draws QR codes for one invite link, both as the app's own PNG and as bare codes, writes them to
// picture files and checks that the reader gives the same text back. The link carries percent
// escapes, a hash, a question mark and a space, so a reader that normalised it would fail the
// comparison. The fixture supplies a temporary folder and the reader, built afresh for each test.
// Reading hands back a task: most tests await it, while the threading test holds it in a
// TaskOutcome to look at it before it is done.
const QString kInvite = QStringLiteral("im://add?t=7Yc9xQ&n=%E5%AE%89%E5%A8%9C#a?b c");

QImage paintedCode(const QString& text, int side) {
  QImage image(side, side, QImage::Format_RGB32);
  // A QImage made from a size has undefined pixels, so the background must be filled before the
  // code is painted.
  image.fill(Qt::white);
  QPainter painter(&image);
  paintQr(painter, QRectF(0, 0, side, side), QrMatrix::encode(text));
  return image;
}

class QrImageReading : public ::testing::Test {
 protected:
  // The format is passed on its own because the name need not have a suffix: the first test uses
  // its case descriptions as file names.
  QString saved(const QImage& image, const char* name, const char* format) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(image.save(path, format));
    return path;
  }

  QTemporaryDir folder;
  ZxingQrImageReader reader;
};

TEST_F(QrImageReading, FindsTheCodesTheAppDrawsInPicturesOfThem) {
  QImage ownCard;
  ASSERT_TRUE(ownCard.loadFromData(
      renderQrPng(kInvite, QStringLiteral("安娜"), chat::AvatarFace{.seed = "S-ann", .label = "安娜"}), "PNG"));
  const QImage plain = paintedCode(kInvite, 400);
  QImage photo(1200, 900, QImage::Format_RGB32);
  photo.fill(QColor(0x80, 0x70, 0x60));
  // The temporary painter is gone at the end of this statement, so painting has ended before the
  // photo is saved. The 360 pixel code covers x 520 to 879 and y 260 to 619, well inside the
  // picture.
  QPainter(&photo).drawImage(QPointF(520, 260), paintedCode(kInvite, 360).transformed(QTransform().rotate(90)));
  const struct {
    const char* what;
    QImage image;
    const char* format;
  } cases[] = {
      {"the saved invite image, avatar over the centre", ownCard, "PNG"},
      {"a bare code as JPEG", plain, "JPG"},
      {"a turned code inside a larger photo", photo, "JPG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(await(reader.firstCode(saved(c.image, c.what, c.format))), std::optional(kInvite));
  }
}

TEST_F(QrImageReading, ALongNameUnderTheCodeStaysOnOneLineWithinTheCode) {
  QImage card;
  ASSERT_TRUE(card.loadFromData(renderQrPng(kInvite, QString(80, QChar(u'宽')), chat::AvatarFace{.seed = "S-w"}), "PNG"));
  // The caption band under the code: nothing is drawn in its side margins.
  const int top = card.height() - 160;
  for (int y = top; y < card.height(); ++y) {
    // The last three columns mirror the first three: in a 1024 wide card they are 933, 983 and
    // 1021. The assertion ends the test at the first stray pixel instead of reporting up to 960 of
    // them.
    for (const int x : {2, 40, 90, card.width() - 91, card.width() - 41, card.width() - 3})
      ASSERT_EQ(card.pixel(x, y), qRgb(255, 255, 255)) << "x " << x << ", y " << y;
  }
}

TEST_F(QrImageReading, TheInviteImageIsLargeWithTheCodeInItsSquare) {
  QImage card;
  ASSERT_TRUE(card.loadFromData(renderQrPng(kInvite, QStringLiteral("安娜"), chat::AvatarFace{.seed = "S-a"}),
                                "PNG"));
  EXPECT_EQ(card.size(), QSize(1024, 1088));
  // The dark modules fill the 832 square at (96, 96), give or take the
  // rounding to whole pixels per module.
  QRect inked;
  // Stops above row 928, where the caption band of a 1088 high card begins, so the name's dark
  // pixels do not widen the box.
  for (int y = 0; y < 928; ++y) {
    for (int x = 0; x < card.width(); ++x) {
      // The null rectangle takes on the first dark pixel and then grows to the bounding box of
      // those found.
      if (qGray(card.pixel(x, y)) < 128) inked |= QRect(x, y, 1, 1);
    }
  }
  EXPECT_GE(inked.left(), 96);
  EXPECT_GE(inked.top(), 96);
  // QRect::right() is the last column inside, so the limit is 96 + 832 - 1 = 927.
  EXPECT_LT(inked.right(), 928);
  EXPECT_LT(inked.bottom(), 928);
  EXPECT_GT(inked.width(), 780) << "the code, not a small one in a wide margin";
}

TEST_F(QrImageReading, APictureIsReadOnAWorkerNotOnTheCallingThread) {
  const QString path = saved(paintedCode(kInvite, 400), "code.png", "PNG");
  // The pool's one thread is held until the reading has been asked for, so a
  // reading on a worker cannot be done yet, however quick the worker would be;
  // done at once, it ran on this thread.
  QThreadPool* pool = QThreadPool::globalInstance();
  const int threads = pool->maxThreadCount();
  pool->setMaxThreadCount(1);
  QSemaphore holding;
  QSemaphore release;
  pool->start([&] {
    holding.release();
    release.acquire();
  });
  // Waits until the blocking job really occupies the thread; otherwise the reading could be
  // started first.
  holding.acquire();
  TaskOutcome<std::optional<QString>> reading(reader.firstCode(path));
  // An EXPECT lets the test go on to release the job, which holds references to the local
  // semaphores.
  EXPECT_FALSE(reading.done()) << "the window's thread goes on while the picture is read";
  release.release();
  velaro::testing::spinUntil([&] { return reading.done(); });
  // The global pool outlives this test, so its size is restored before an assertion can leave the
  // function.
  pool->setMaxThreadCount(threads);
  ASSERT_TRUE(reading.done());
  EXPECT_EQ(reading.take(), std::optional(kInvite));
}

TEST_F(QrImageReading, APictureWithoutACodeHasNoneAndAFileThatIsNoPictureFails) {
  QImage landscape(640, 480, QImage::Format_RGB32);
  QPainter painter(&landscape);
  painter.fillRect(landscape.rect(), QLinearGradient(0, 0, 640, 480));
  painter.setPen(Qt::darkGreen);
  for (int x = 0; x < 640; x += 37) painter.drawLine(x, 0, 640 - x, 480);
  painter.end();
  // A readable picture without a code is an ordinary empty result; the two cases below, unreadable
  // content and a missing file, throw.
  EXPECT_EQ(await(reader.firstCode(saved(landscape, "landscape.png", "PNG"))), std::nullopt);

  const QString notAPicture = folder.filePath(QStringLiteral("notes.png"));
  QFile file(notAPicture);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture at all");
  file.close();
  EXPECT_THROW(await(reader.firstCode(notAPicture)), StateError);
  EXPECT_THROW(await(reader.firstCode(folder.filePath(QStringLiteral("missing.png")))), StateError);
}

}  // namespace
}  // namespace velaro::app::testing
