#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>

#include "qr_reading/qr_camera_scanner.h"
#include "runtime/clock.h"

namespace velaro::app {

// One page's use of the camera scanner: the camera shown on the page, its
// reading started after the frame that shows its preview, a camera that
// does not open or breaks off shown as failed, and the camera stopped when
// the page closes it or goes. Codes read while it is shown are handed on.
class QrScanSession : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool cameraOn READ cameraOn NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)

 public:
  // The scanner outlives the session.
  QrScanSession(QrCameraScanner& scanner, Clock& clock, QObject* parent = nullptr);
  ~QrScanSession() override;

  bool cameraOn() const { return cameraOn_; }
  bool failed() const { return failed_; }

  // Whether the camera may be opened without asking first.
  QCoro::Task<bool> authorized() { return scanner_.authorized(); }
  Q_INVOKABLE void open();
  // The camera goes off the page, its failure with it.
  Q_INVOKABLE void close();
  // Rests the camera while it stays shown.
  void pause() { scanner_.stop(); }
  // Reads again after a pause, from the next frame on.
  void resume();
  // The page's video output (its videoSink), where the camera's pictures show.
  Q_INVOKABLE void showPreview(QObject* videoSink);

 signals:
  void changed();
  // The raw text of a code read while the camera is shown.
  void detected(const QString& text);

 private:
  QCoro::Task<void> start();
  void brokeOff();

  QrCameraScanner& scanner_;
  Clock& clock_;
  bool cameraOn_ = false;
  bool failed_ = false;
  Timer nextFrame_;
};

}  // namespace velaro::app
