#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include "media/outbox_entry.h"

namespace velaro::app {

// The questions asked before files given by path or a pasted picture go,
// showing what is about to be sent; true only when confirmed.
class SendConfirmSheet {
 public:
  virtual ~SendConfirmSheet() = default;
  virtual QCoro::Task<bool> confirmFiles(QString title, QList<media::PickedMedia> files) = 0;
  virtual QCoro::Task<bool> confirmImage(QString title, QByteArray image) = 0;
};

}  // namespace velaro::app
