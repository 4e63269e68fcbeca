#pragma once

#include <QSet>
#include <QString>
#include <memory>

#include "models/older_records.h"
#include "store/file_io.h"
#include "store/local_cipher.h"
#include "store/log_names.h"

namespace velaro::app {

// The unread part of a message log, read from its end a page at a time
// through the store's file seam. A log that cannot be read ends the reading
// with what was read and is marked, so that the next rewrite keeps the file
// aside instead of replacing it. Held by the thread whose log it is; the
// store's marks may go before it.
class LogPages final : public models::OlderRecords {
 public:
  // The records before `end`, `count` of them as last summed up.
  LogPages(FileIo& files, QString path, QString label, qint64 end, qsizetype count,
           std::weak_ptr<QSet<QString>> unreadable, std::shared_ptr<LogNames> names);

  models::MessageRecords read(const SecretBytes& key, qsizetype count) override;
  qint64 end() const override { return end_; }
  bool done() const override { return end_ == 0; }
  qsizetype left() const override { return left_; }
  bool mayHold(const SecretBytes& key, const QString& id) override;
  bool mayName(const SecretBytes& key, const QString& url) override;

 private:
  // The records of the whole lines in the bytes read from `start` to the
  // unread part's end; none when no line starts in them after `start`.
  std::optional<models::MessageRecords> page(const SecretBytes& key, qint64 start);
  void stop(const QString& why);

  FileIo& files_;
  QString path_;
  QString label_;
  qint64 end_;
  qsizetype left_;
  qint64 lineLength_;
  std::weak_ptr<QSet<QString>> unreadable_;
  std::shared_ptr<LogNames> names_;
  CoreLocalCipher cipher_;
};

}  // namespace velaro::app
