#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <optional>

#include "bindings/core_exceptions.h"
#include "bindings/messaging_records.h"

// Encrypts, uploads, downloads and opens attachment blobs. Owned by AppState
// for the life of the process, main thread only.
namespace velaro::app::media {

// A failed transfer; the message is the text the user sees.
class FileTransferException : public BindingsFailure {
 public:
  explicit FileTransferException(QString message) : BindingsFailure("FileTransferException", std::move(message)) {}
};

class FileTransfer {
 public:
  virtual ~FileTransfer() = default;
  // The plaintext of the attachment; the ciphertext is downloaded unless given.
  virtual QCoro::Task<QByteArray> open(MediaInfo media, std::optional<QByteArray> cachedCt) = 0;
  // Whether the file's SHA-256 is the attachment's ciphertext digest.
  virtual QCoro::Task<bool> checkCtFile(MediaInfo media, QString path) = 0;
};

// Until the attachment service exists: nothing can be opened.
class NoFileTransfer final : public FileTransfer {
 public:
  QCoro::Task<QByteArray> open(MediaInfo media, std::optional<QByteArray> cachedCt) override;
  QCoro::Task<bool> checkCtFile(MediaInfo media, QString path) override;
};

}  // namespace velaro::app::media
