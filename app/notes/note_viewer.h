#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "bindings/messaging_records.h"
#include "models/accounts.h"

namespace velaro::app::notes {

// Shows a note someone sent in a message, read-only, with "收藏".
class NoteViewer {
 public:
  virtual ~NoteViewer() = default;
  // Completes once the note shows, or once the failure was told while the
  // screen it was opened from is still there.
  virtual QCoro::Task<void> showNote(std::shared_ptr<models::SubAccount> account, QString messageId, MediaInfo media,
                                     QPointer<QObject> screen) = 0;
};

}  // namespace velaro::app::notes
