#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>

class QVideoSink;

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
  // Where the camera's pictures show while it reads (a QML VideoOutput's
  // sink, which may go away while set); none: nowhere.
  virtual void showPreview(QVideoSink* sink) = 0;

 signals:
  // The raw text of the first code in a frame.
  void detected(const QString& text);
  // The camera stopped giving pictures while reading.
  void failed();
};

}  // namespace velaro::app
