#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QObject>
#include <optional>

class QVideoSink;

// What the live scanner reads from and with: a camera that hands grey
// pictures to the main thread while it is open, and a decoder of pictures.
namespace velaro::app {

class QrFrameSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // Whether a camera is there to be opened.
  virtual QCoro::Task<bool> present() = 0;
  // False when the camera cannot be opened. Not called while open.
  virtual QCoro::Task<bool> open() = 0;
  virtual void close() = 0;
  virtual void showPreview(QVideoSink* sink) = 0;

 signals:
  // The newest picture; pictures the receiver was too slow for are skipped.
  void frame(const QImage& picture);
  // The camera broke off while open; it stays open until closed.
  void failed();
};

class QrFrameDecoder {
 public:
  virtual ~QrFrameDecoder() = default;
  // The raw text of the first QR code in the picture, none without one.
  virtual QCoro::Task<std::optional<QString>> decode(QImage picture) = 0;
};

}  // namespace velaro::app
