// The live scanner's rules over a scripted camera and decoder: which
// pictures are decoded, which codes are handed on, and how the camera is
// opened, closed and lost.
#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

#include <QCoreApplication>
#include <QPromise>
#include <map>
#include <stdexcept>

#include "qr_reading/live_qr_scanner.h"
#include "runtime/virtual_clock.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using velaro::testing::TaskOutcome;

// A picture told apart by its one grey pixel.
QImage picture(int tag) {
  QImage image(1, 1, QImage::Format_Grayscale8);
  image.fill(tag);
  return image;
}
int tagOf(const QImage& image) { return qGray(image.pixel(0, 0)); }

// Holds the coroutines that pass it while closed, until it opens.
class Gate {
 public:
  QCoro::Task<void> pass() {
    if (!promise_) co_return;
    QFuture<void> opening = promise_->future();
    co_await opening;
  }
  void close() {
    promise_.emplace();
    promise_->start();
  }
  void open() {
    if (promise_) promise_->finish();
    promise_.reset();
  }

 private:
  std::optional<QPromise<void>> promise_;
};

class ScriptedFrames final : public QrFrameSource {
 public:
  QCoro::Task<bool> present() override { co_return cameraThere; }
  QCoro::Task<bool> open() override {
    ++opens;
    co_await opening.pass();
    isOpen = openable;
    co_return openable;
  }
  void close() override {
    isOpen = false;
    ++closes;
  }
  void showPreview(QVideoSink*) override {}

  void show(int tag) { emit frame(picture(tag)); }
  void breakOff() { emit failed(); }

  Gate opening;
  bool cameraThere = true;
  bool openable = true;
  bool isOpen = false;
  int opens = 0;
  int closes = 0;
};

// Codes by picture; a picture without one has none.
class ScriptedDecoder final : public QrFrameDecoder {
 public:
  QCoro::Task<std::optional<QString>> decode(QImage image) override {
    const int tag = tagOf(image);
    decoded.push_back(tag);
    co_await slow.pass();
    if (tag == kFailing) throw std::runtime_error("broken picture");
    const auto code = codes.find(tag);
    co_return code == codes.end() ? std::nullopt : std::optional(code->second);
  }

  static constexpr int kFailing = 99;
  Gate slow;
  std::map<int, QString> codes;
  std::vector<int> decoded;
};

class LiveQrScanning : public ::testing::Test {
 protected:
  LiveQrScanning() {
    auto source = std::make_unique<ScriptedFrames>();
    auto decoder = std::make_unique<ScriptedDecoder>();
    frames = source.get();
    decoder_ = decoder.get();
    scanner = std::make_unique<LiveQrScanner>(std::move(source), std::move(decoder), clock);
    QObject::connect(scanner.get(), &QrCameraScanner::detected, [this](const QString& code) { codes.append(code); });
    QObject::connect(scanner.get(), &QrCameraScanner::failed, [this] { ++failures; });
  }
  // Lets the decodes finish.
  void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  void at(qint64 ms, int tag) {
    clock.setNow(kStart + ms);
    frames->show(tag);
    settle();
  }

  static constexpr qint64 kStart = 1'766'000'000'000;
  VirtualClock clock{kStart};
  ScriptedFrames* frames;
  ScriptedDecoder* decoder_;
  std::unique_ptr<LiveQrScanner> scanner;
  QList<QString> codes;
  int failures = 0;
};

TEST_F(LiveQrScanning, OnePictureIsDecodedPerGapAndNoneWhileADecodeRuns) {
  const qint64 gap = LiveQrScanner::kDecodeGapMs;
  struct Step {
    qint64 ms;  // after the start
    int tag;
    bool decoded;
  };
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"the first picture at once, then one per gap",
       {{0, 1, true}, {gap / 4, 2, false}, {gap - 1, 3, false}, {gap, 4, true}, {gap + 1, 5, false}, {3 * gap, 6, true}}},
      {"a picture after a long pause at once", {{0, 1, true}, {10 * gap, 2, true}, {10 * gap + 10, 3, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(await(scanner->start()));
    decoder_->decoded.clear();
    std::vector<int> expected;
    for (const Step& step : c.steps) {
      at(step.ms, step.tag);
      if (step.decoded) expected.push_back(step.tag);
    }
    EXPECT_EQ(decoder_->decoded, expected);
    scanner->stop();
  }

  // A slow decode: pictures past the gap wait for it, the next one after it is taken.
  ASSERT_TRUE(await(scanner->start()));
  decoder_->decoded.clear();
  decoder_->slow.close();
  at(0, 1);
  at(3 * gap, 2);
  EXPECT_EQ(decoder_->decoded, std::vector<int>{1});
  decoder_->slow.open();
  settle();
  at(3 * gap + 1, 3);
  EXPECT_EQ(decoder_->decoded, (std::vector<int>{1, 3}));
}

TEST_F(LiveQrScanning, CodesReadWhileReadingAreHandedOnAndNoOthers) {
  decoder_->codes = {{1, QStringLiteral("im://add?t=a")}, {2, QStringLiteral("  ")}, {3, QStringLiteral("hello")}};
  const qint64 gap = LiveQrScanner::kDecodeGapMs;
  ASSERT_TRUE(await(scanner->start()));
  at(0, 7);                                // no code
  at(gap, ScriptedDecoder::kFailing);      // a picture the decoder fails on
  at(2 * gap, 2);                          // a blank code
  at(3 * gap, 1);
  at(4 * gap, 1);                          // the same code again: the page decides
  at(5 * gap, 3);                          // any text: the page's checks refuse it
  EXPECT_EQ(codes, (QList<QString>{"im://add?t=a", "im://add?t=a", "hello"}));

  codes.clear();
  decoder_->slow.close();
  at(6 * gap, 1);
  scanner->stop();
  decoder_->slow.open();
  settle();
  EXPECT_TRUE(codes.isEmpty()) << "a decode that ends after stop is dropped";

  at(7 * gap, 1);
  EXPECT_TRUE(codes.isEmpty()) << "pictures while stopped are not read";

  decoder_->slow.close();
  ASSERT_TRUE(await(scanner->start()));
  at(8 * gap, 1);
  scanner->stop();
  ASSERT_TRUE(await(scanner->start()));
  decoder_->slow.open();
  settle();
  EXPECT_TRUE(codes.isEmpty()) << "nor one of an earlier reading";
  at(8 * gap + 1, 1);
  EXPECT_EQ(codes, QList<QString>{"im://add?t=a"}) << "a new reading decodes at once";
}

TEST_F(LiveQrScanning, TheCameraOpensOnceAndIsClosedWhenStoppedOrLost) {
  frames->cameraThere = false;
  EXPECT_FALSE(await(scanner->authorized())) << "no permission here: a missing camera is the only refusal";
  frames->cameraThere = true;
  EXPECT_TRUE(await(scanner->authorized()));

  frames->openable = false;
  EXPECT_FALSE(await(scanner->start()));
  at(0, 1);
  EXPECT_TRUE(decoder_->decoded.empty()) << "a camera that did not open is not read";

  frames->openable = true;
  ASSERT_TRUE(await(scanner->start()));
  ASSERT_TRUE(await(scanner->start()));
  EXPECT_EQ(frames->opens, 2) << "a second start reads on";
  scanner->stop();
  EXPECT_FALSE(frames->isOpen);
  scanner->stop();
  EXPECT_EQ(frames->closes, 1);

  // Stopped while the camera opens: it is closed as soon as it is open.
  frames->opening.close();
  TaskOutcome<bool> opening(scanner->start());
  scanner->stop();
  frames->opening.open();
  settle();
  ASSERT_TRUE(opening.done());
  EXPECT_FALSE(opening.take());
  EXPECT_FALSE(frames->isOpen);

  // Stopped and started again while it opens: it reads.
  frames->opening.close();
  TaskOutcome<bool> reopening(scanner->start());
  scanner->stop();
  EXPECT_TRUE(await(scanner->start())) << "the start shares the opening";
  frames->opening.open();
  settle();
  ASSERT_TRUE(reopening.done());
  EXPECT_TRUE(reopening.take());
  EXPECT_TRUE(frames->isOpen);

  // The camera breaks off: closed, told once, not read any more.
  frames->breakOff();
  frames->breakOff();
  EXPECT_FALSE(frames->isOpen);
  EXPECT_EQ(failures, 1);
  decoder_->decoded.clear();
  at(10'000, 1);
  EXPECT_TRUE(decoder_->decoded.empty());
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app
