#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>

#include "runtime/errors.h"

namespace velaro::app {

// Finds the QR codes in an image file: the raw text of the first, none
// when the image holds no code. Throws when the image cannot be read.
class QrImageReader {
 public:
  virtual ~QrImageReader() = default;
  virtual QCoro::Task<std::optional<QString>> firstCode(QString path) = 0;
};

}  // namespace velaro::app
