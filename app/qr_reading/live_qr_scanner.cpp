/*
 * Feeds pictures from the source through take() into a detached decode() and hands the codes found
 * on as detected(). The flags tie the parts together: start() sets reading_ once the camera is
 * open and still wanted, and without it take() drops pictures and decode() emits nothing. Each
 * coroutine checks after its wait that the scanner still exists before it touches a member.
 */
#include "qr_reading/live_qr_scanner.h"

#include <QPointer>

#include "runtime/detached.h"

namespace velaro::app {

LiveQrScanner::LiveQrScanner(std::unique_ptr<QrFrameSource> source, std::unique_ptr<QrFrameDecoder> decoder,
                             Clock& clock, QObject* parent)
    : QrCameraScanner(parent), source_(std::move(source)), decoder_(std::move(decoder)), clock_(clock) {
  connect(source_.get(), &QrFrameSource::frame, this, &LiveQrScanner::take);
  connect(source_.get(), &QrFrameSource::failed, this, &LiveQrScanner::brokeOff);
}

LiveQrScanner::~LiveQrScanner() { stop(); }

QCoro::Task<bool> LiveQrScanner::authorized() { return source_->present(); }

QCoro::Task<bool> LiveQrScanner::start() {
  wanted_ = true;
  // A second start while the camera opens shares that opening.
  if (reading_ || opening_) co_return true;
  const QPointer<LiveQrScanner> self(this);
  opening_ = true;
  QCoro::Task<bool> opening = source_->open();
  const bool opened = co_await std::move(opening);
  if (!self) co_return false;
  opening_ = false;
  if (!opened) co_return false;
  // Stopped while the camera opened.
  if (!wanted_) {
    // stop() leaves a camera that is still opening alone, as reading_ is not yet set, so the
    // closing falls to this place. A start() after that stop() sets wanted_ again and keeps the
    // camera.
    source_->close();
    co_return false;
  }
  reading_ = true;
  ++readings_;
  lastDecodeMs_.reset();
  co_return true;
}

void LiveQrScanner::stop() {
  wanted_ = false;
  if (!reading_) return;
  reading_ = false;
  source_->close();
}

void LiveQrScanner::showPreview(QVideoSink* sink) { source_->showPreview(sink); }

void LiveQrScanner::take(const QImage& picture) {
  if (!reading_ || decoding_ || picture.isNull()) return;
  const qint64 now = clock_.nowMs();
  // With a gap of 200, after a picture taken at 1000 one at 1150 is dropped and one at 1200
  // decoded.
  if (lastDecodeMs_ && now - *lastDecodeMs_ < kDecodeGapMs) return;
  lastDecodeMs_ = now;
  decoding_ = true;
  startDetached(decode(picture, readings_), QStringLiteral("QR frame decode"));
}

QCoro::Task<void> LiveQrScanner::decode(QImage picture, quint64 reading) {
  const QPointer<LiveQrScanner> self(this);
  std::optional<QString> code;
  try {
    QCoro::Task<std::optional<QString>> decoding = decoder_->decode(std::move(picture));
    code = co_await std::move(decoding);
  } catch (...) {
    // A picture that does not decode is one without a code; the next may.
  }
  if (!self) co_return;
  // Cleared before the checks below, since a stale decode that left it set would block take() for
  // good.
  decoding_ = false;
  if (!reading_ || reading != readings_ || !code || code->trimmed().isEmpty()) co_return;
  emit detected(*code);
}

void LiveQrScanner::brokeOff() {
  if (!reading_) return;
  // Stopping first leaves reading_ false, so a receiver of failed() can call start() again at
  // once.
  stop();
  emit failed();
}

}  // namespace velaro::app
