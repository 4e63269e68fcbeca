#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>

#include "bindings/messaging_records.h"

namespace velaro::app::media {

// Where a PDF or a text file that no application of the system opened is
// shown instead, inside the app, and a single picture on its own; each
// completes when its page is closed.
class InAppFileViewers {
 public:
  virtual ~InAppFileViewers() = default;
  virtual QCoro::Task<void> showPdf(QByteArray bytes, MediaInfo media) = 0;
  virtual QCoro::Task<void> showText(QByteArray bytes, MediaInfo media) = 0;
  virtual QCoro::Task<void> showImage(QByteArray bytes) = 0;
};

}  // namespace velaro::app::media
