#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include "bindings/secret_bytes.h"
#include "models/message_records.h"

namespace velaro::app::models {

// A record of a thread's log with the place of its line there.
struct PlacedRecord {
  qint64 at = 0;
  QByteArray text;
};

// The part of a thread's log that the thread has not read yet: everything
// before the records it read, newest first. Each call takes the log's key.
class OlderRecords {
 public:
  virtual ~OlderRecords() = default;
  // The records just before those read so far, in log order: at least
  // `count` of them, fewer only when none are left.
  virtual MessageRecords read(const SecretBytes& key, qsizetype count) = 0;
  // Where the unread part ends in the log: records placed before it are unread.
  virtual qint64 end() const = 0;
  virtual bool done() const = 0;
  // The records not read yet, as counted when the log was last summed up.
  virtual qsizetype left() const = 0;
  // False only when no unread record has the message id.
  virtual bool mayHold(const SecretBytes& key, const QString& id) = 0;
  // False only when no unread record names the media address.
  virtual bool mayName(const SecretBytes& key, const QString& url) = 0;
};

}  // namespace velaro::app::models
