#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>

namespace velaro::app {

// The live camera that reads QR codes for the phone's add-friend page.
class QrCameraScanner : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // Whether the camera may be opened without asking first.
  virtual QCoro::Task<bool> authorized() = 0;
  // Starts reading; false when the camera cannot be opened.
  virtual QCoro::Task<bool> start() = 0;
  virtual void stop() = 0;

 signals:
  // The raw text of the first code in a frame.
  void detected(const QString& text);
};

// This host has no camera scanner: the camera is never opened on its own,
// and opening it ends in the page's failure text.
class NoQrCameraScanner final : public QrCameraScanner {
 public:
  using QrCameraScanner::QrCameraScanner;
  QCoro::Task<bool> authorized() override { co_return false; }
  QCoro::Task<bool> start() override { co_return false; }
  void stop() override {}
};

}  // namespace velaro::app
