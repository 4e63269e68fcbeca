#pragma once

#include <QString>
#include <optional>

#include "runtime/errors.h"

namespace velaro::app {

// Finds the QR codes in an image file: the raw text of the first, none
// when the image holds no code. Throws when the image cannot be read.
class QrImageReader {
 public:
  virtual ~QrImageReader() = default;
  virtual std::optional<QString> firstCode(const QString& path) = 0;
};

// The desktop has no QR decoder for images: every image is unreadable, and
// pasting the link is the way in.
class NoQrImageReader final : public QrImageReader {
 public:
  std::optional<QString> firstCode(const QString&) override {
    throw StateError(QStringLiteral("no QR decoder for images"));
  }
};

}  // namespace velaro::app
