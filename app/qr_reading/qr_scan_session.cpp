/*
 * Turns what the scanner does into the state a page shows, cameraOn_ and failed_, with changed()
 * emitted when they move. open() turns the camera on and lets resume() put start() on a zero
 * timer, and start() records whether the scanner came up. Codes pass through only while cameraOn_
 * is set.
 */
#include "qr_reading/qr_scan_session.h"

#include <QPointer>
#include <QVideoSink>

#include "runtime/detached.h"

namespace velaro::app {

QrScanSession::QrScanSession(QrCameraScanner& scanner, Clock& clock, QObject* parent)
    : QObject(parent), scanner_(scanner), clock_(clock) {
  connect(&scanner_, &QrCameraScanner::detected, this, [this](const QString& text) {
    if (cameraOn_) emit detected(text);
  });
  connect(&scanner_, &QrCameraScanner::failed, this, &QrScanSession::brokeOff);
}

QrScanSession::~QrScanSession() {
  scanner_.showPreview(nullptr);
  if (cameraOn_) scanner_.stop();
}

void QrScanSession::open() {
  if (cameraOn_) return;
  cameraOn_ = true;
  emit changed();
  resume();
}

void QrScanSession::close() {
  if (!cameraOn_) return;
  // A start still waiting on the timer would otherwise turn the scanner on after this close.
  nextFrame_.cancel();
  scanner_.stop();
  cameraOn_ = false;
  failed_ = false;
  emit changed();
}

// After the frame that shows the preview.
void QrScanSession::resume() {
  if (!cameraOn_) return;
  nextFrame_ = clock_.startTimer(0, [this] { startDetached(start(), QStringLiteral("QR scanner")); });
}

void QrScanSession::showPreview(QObject* videoSink) { scanner_.showPreview(qobject_cast<QVideoSink*>(videoSink)); }

QCoro::Task<void> QrScanSession::start() {
  const QPointer<QrScanSession> self(this);
  QCoro::Task<bool> starting = scanner_.start();
  const bool started = co_await std::move(starting);
  // Goes on only when the outcome changes failed_: a first failure sets it, and a later start that
  // succeeds clears it.
  if (!self || !cameraOn_ || started == !failed_) co_return;
  failed_ = !started;
  emit changed();
}

void QrScanSession::brokeOff() {
  if (!cameraOn_ || failed_) return;
  failed_ = true;
  emit changed();
}

}  // namespace velaro::app

#include "moc_qr_scan_session.cpp"
