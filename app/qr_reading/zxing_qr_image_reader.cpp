/*
 * Loads a picture file and searches it for a QR code on a pool thread while the caller's coroutine
 * waits. The outcome travels back as a pair of text and exception, and firstCode() rethrows the
 * one or returns the other.
 */
#include "qr_reading/zxing_qr_image_reader.h"

#include <qcoro/qcorofuture.h>

#include <QImage>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <utility>

#include "qr_reading/qr_picture_decoder.h"

namespace velaro::app {
namespace {

std::optional<QString> readFirstCode(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QImage picture = reader.read();
  // Thrown here so that an empty result can only mean a picture without a code.
  if (picture.isNull()) throw StateError(QStringLiteral("picture does not read: ") + reader.errorString());
  return decodeQrPicture(picture);
}

}  // namespace

QCoro::Task<std::optional<QString>> ZxingQrImageReader::firstCode(QString path) {
  using Outcome = std::pair<std::optional<QString>, std::exception_ptr>;
  // The failure comes back as it was thrown, on the calling thread.
  QFuture<Outcome> reading = QtConcurrent::run([path = std::move(path)]() -> Outcome {
    try {
      return {readFirstCode(path), nullptr};
    } catch (...) {
      // Left to the future, an exception not derived from QException would arrive as
      // QUnhandledException and lose its type.
      return {std::nullopt, std::current_exception()};
    }
  });
  Outcome outcome = co_await std::move(reading);
  if (outcome.second) std::rethrow_exception(outcome.second);
  co_return std::move(outcome.first);
}

}  // namespace velaro::app
