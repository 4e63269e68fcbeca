#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <optional>

#include "bindings/core_exceptions.h"
#include "bindings/messaging_records.h"
#include "models/accounts.h"

// Encrypts, uploads, downloads and opens attachment blobs. Owned by AppState
// for the life of the process, main thread only.
namespace velaro::app::media {

// A failed transfer; the message is the text the user sees.
class FileTransferException : public BindingsFailure {
 public:
  explicit FileTransferException(QString message) : BindingsFailure("FileTransferException", std::move(message)) {}
};

struct UploadOptions {
  qint64 durationMs = 0;
  bool thumbnail = true;
};

class FileTransfer {
 public:
  virtual ~FileTransfer() = default;
  // Encrypts the bytes with a new file key and uploads them for the account.
  virtual QCoro::Task<MediaInfo> upload(const models::SubAccount& account, QByteArray bytes, QString mime,
                                        QString name, UploadOptions options) = 0;
  // Deletes the blob behind the download URL on the relay; one already gone counts as deleted.
  virtual QCoro::Task<void> deleteBlob(const models::SubAccount& account, QString downloadUrl) = 0;
  // The plaintext of the attachment; the ciphertext is downloaded unless given.
  virtual QCoro::Task<QByteArray> open(MediaInfo media, std::optional<QByteArray> cachedCt) = 0;
  // Whether the file's SHA-256 is the attachment's ciphertext digest.
  virtual QCoro::Task<bool> checkCtFile(MediaInfo media, QString path) = 0;
};

// Until the attachment service exists: nothing can be uploaded or opened,
// so there is no blob to delete either.
class NoFileTransfer final : public FileTransfer {
 public:
  QCoro::Task<MediaInfo> upload(const models::SubAccount& account, QByteArray bytes, QString mime, QString name,
                                UploadOptions options) override;
  QCoro::Task<void> deleteBlob(const models::SubAccount& account, QString downloadUrl) override;
  QCoro::Task<QByteArray> open(MediaInfo media, std::optional<QByteArray> cachedCt) override;
  QCoro::Task<bool> checkCtFile(MediaInfo media, QString path) override;
};

}  // namespace velaro::app::media
